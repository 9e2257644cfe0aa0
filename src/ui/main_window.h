// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/photo_list.h"
#include "app/settings_store.h"
#include "compose/photo_look.h"
#include "export/preview_pipeline.h"
#include "export/random_assignment.h"
#include "library/frame_catalogue.h"
#include "library/frame_skin.h"
#include "platform/collation.h"
#include "platform/version.h"

class QAction;
class QFileSystemWatcher;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTreeWidgetItem;

namespace ornalume {

class FrameTreeWidget;
class PhotoListWidget;
class PreviewView;
class ThumbnailLoader;

inline constexpr const char* kApplicationTitle = "VeltOrnalume v" ORNALUME_VERSION;

// The program's working window: the photo list above, the frame tree, logo and rotation controls
// and the preview below. It wires controls to the engine it is given and keeps the window-side
// state (which photo is loaded, whether the controls may act, the frame last chosen).
class TFrmOrnalume_Main : public QMainWindow {
  Q_OBJECT
 public:
  // settings and catalogue must outlive the window. The catalogue is the program's one frame
  // catalogue: the tree shows it, favourites and renames change it, and the preview and the run
  // read it. pipeline may be null while no engine is attached, and then every photo counts as
  // unreadable. libraryFolder holds Skin/ and Logo/ (the program's folder in portable use); the
  // add dialog starts there until the user picks another.
  TFrmOrnalume_Main(TZTRegistryControl& settings, FrameCatalogue& catalogue,
                    std::unique_ptr<PreviewPipeline> pipeline, std::string libraryFolder,
                    std::vector<std::string> logoNames, QWidget* parent = nullptr);
  ~TFrmOrnalume_Main() override;

  // Start-up steps run by the entry after the window exists.
  void FillFrameTree();
  const PhotoRow& AddPhotoRow(const std::string& path);

  // Window-side state, read by tests and the benchmark.
  PhotoList& Photos() { return photos_; }
  const FrameCatalogue& Catalogue() const { return catalogue_; }
  bool PhotoLoaded() const { return photo_loaded_; }
  bool ControlsReady() const { return controls_ready_; }
  FrameRef CurrentFrameRef() const { return current_frame_ref_; }
  int SelectedRow() const;
  std::vector<int> SelectedRows() const;
  // The photo and frame thumbnails (read by tests).
  const ThumbnailLoader& Thumbnails() const { return *thumbnails_; }
  std::mt19937& Random() { return random_; }
  int WorkAreaHeight() const;

  // Handlers, in the names of the controls and events they serve.
  void FormShow();
  void FormResize();
  void SplitterPanel_MainSplitChange();  // every step of a drag
  void SplitterPanel_MainSplitEnd();     // the drag ended
  void SetPhotoControlsEnabled(bool on);
  void AppendFiles(const QStringList& paths);  // the add dialog's result
  // Photos another start handed over: added as the add dialog adds them, without its folder.
  void AddHandedPhotos(const QStringList& paths);
  void Button_AppendFileClick();
  void Button_RemoveFileClick();
  void Button_CompactFileListClick();
  void Button_ClearFileListClick();
  void ListView_FileListClick();
  // The Delete key in the list: the same as the remove button.
  void ListView_FileListDelete();
  void SelectPhoto(int row);
  void SelectRow(int row);  // selects and focuses a row as a user click would
  void Button_NextPicClick();
  int LoadPreviewPhoto(int32_t rotation);
  void FitPreviewZoom();
  void TreeView_FrameEffectChange(QTreeWidgetItem* node);
  void ShowFrameName();
  void PopupMenu_FramePopup();
  void PopupMenu_Frame_LoveClick();
  void PopupMenu_Frame_RenameClick();
  void ComboBox_CurrentLogoNameChange();
  void ComboBox_CurrentLogoPosChange();
  void CheckBox_CurrentLogoInPicClick();
  void ComboBox_DefaultLogoNameChange();
  void ComboBox_DefaultLogoPosChange();
  void CheckBox_DefaultLogoInPicClick();
  void ComboBox_RotateIndexChange();
  void CheckBox_AutoOrientClick();
  void ComboBox_LogoScaleChange();
  void CheckBox_TruePreviewClick();
  // The 文字 group: any of its controls changed; the colour button; the field texts button.
  void TextControlsChange();
  void Button_TextColourClick();
  void Button_TextFieldsClick();
  // Takes new fixed field texts as the field texts dialog gives them.
  void SetFieldOverrides(const FieldOverrides& overrides);
  void Button_AboutClick();
  void Button_RandomClick();
  void Button_StartOperateClick();

  // The batch run and its dialogs live beside the window; the run's owner installs itself here.
  // Without a handler the start button does nothing.
  void SetStartOperateHandler(std::function<void()> handler);
  // What a run reads from and does to the window.
  LogoChoice DefaultLogo() const;
  void MarkPhotoNotLoaded() { photo_loaded_ = false; }
  void SetPreviewShown(bool shown);
  void ShowListRows();        // all rows' texts again from the photo list, as one update
  void ShowListRow(int row);  // one row's frame and result texts again
  void SetPreviewResampleFilter(ResizeFilter filter);
  // Camera orientation, logo size, text watermark and field texts as the window shows them.
  PhotoLook Look() const;

  // Job files and presets (main_window_jobs.cpp). The actions ask for a file or a name and then
  // do what the functions below do; those take what the dialogs would have given.
  void Action_SaveJobClick();
  void Action_OpenJobClick();
  void ComboBox_PresetChange();
  void Button_SavePresetClick();
  void Button_DeletePresetClick();
  // Writes the list to a job file; an empty text on success, else the reason.
  std::string SaveJob(const std::string& path);
  // Replaces the list with the job's photos; what could not be brought in is told in the result
  // (the error of a file that cannot be read leaves the list as it was).
  struct JobOpenResult {
    std::string error;
    std::vector<std::string> missingPhotos;
    std::vector<std::string> problems;
  };
  JobOpenResult OpenJob(const std::string& path);
  // Takes a preset of the library's Presets folder into the window and the settings store; what
  // could not be applied (or why nothing was) is returned, one text each.
  std::vector<std::string> ApplyPresetNamed(const std::string& name);
  std::string SavePresetNamed(const std::string& name);
  std::string DeletePresetNamed(const std::string& name);
  // The library's presets again, with `selected` chosen when it is one of them.
  void FillPresetChooser(const std::string& selected = {});

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Photos and folders dropped anywhere on the window are added as the add dialog adds them;
  // Shift held while dropping also takes the folders' subfolders.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWindow();
  QWidget* BuildUpperPane();
  QWidget* BuildLowerPane();
  QWidget* BuildLeftColumn();
  void BuildStatusBar();
  QWidget* BuildJobControls(QWidget* parent);
  std::vector<std::string> LogoNamesShown() const;
  void ConnectHandlers();
  void FormCreate(const std::vector<std::string>& logoNames);
  void FillLogoControls(const std::vector<std::string>& logoNames);
  void ApplyCurrentLogo(int field);
  // Each group's position drop-down and check box: on while a photo is loaded (on) and the
  // group's logo is not "无".
  void EnableLogoPositionControls(bool on);
  void RenderPreview(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto);
  void RenderWithCurrentControls();
  ShownPhotoSettings ShownSettings() const;
  void FillLookControls();
  QGroupBox* BuildTextGroup(QWidget* parent);
  void ConnectTextHandlers();
  void FillTextControls();
  TextMark TextMarkShown() const;
  // A setting of the photo look changed: the engine takes it and the preview is drawn again.
  void ShowLookChange();
  // Asks the engine for the exact output of the photo just rendered; any older request is dropped.
  void RequestTruePreview(FrameRef frame, int32_t logoIndex, int32_t logoPos, bool onPhoto);
  void DropTruePreview();
  void PreviewResized();
  void ShowTruePreview(const TruePreviewResult& result);
  void BlankPreview();
  void RebuildListRows();
  QString FrameNodeText(const FrameSkin& skin) const;
  // The catalogue position of the selected frame node; -1 for the root, "(无)" or nothing.
  int SelectedFramePosition() const;
  std::string RowHint(int row, int x) const;
  // What a photo without settings takes: the frame the window would give it, no rotation, the
  // default logo.
  ShownPhotoSettings DefaultSettings() const;
  // A choice made with the controls, applied to every selected row, whose texts and thumbnails
  // then follow.
  void ApplyChoiceToSelection(PhotoChoice choice);
  QTreeWidgetItem* MakeRowItem(const PhotoRow& row) const;
  // Thumbnails: the loader and its signals, a photo's thumbnail asked for, shown in its row
  // (turned by the row's rotation), dropped for rows that went and asked for rows that came
  // without AddPhotoRow; the frame tree's thumbnails asked for and shown, and redrawn when their
  // files change.
  void SetUpThumbnails();
  void AskForPhotoThumbnail(const PhotoRow& row);
  void ShowRowThumbnail(int row);
  void SyncPhotoThumbnails();
  void ReloadPhotoThumbnails();
  void AskForFrameThumbnails();
  void ShowFrameThumbnail(const QString& defFile);
  void WatchFrameFiles();
  template <typename Handler>
  void Guarded(Handler handler);

  TZTRegistryControl& settings_;
  FrameCatalogue& catalogue_;
  std::unique_ptr<PreviewPipeline> pipeline_;
  std::string library_folder_;
  std::string skin_folder_;
  Collation collation_;
  PhotoList photos_;
  std::mt19937 random_;
  bool photo_loaded_ = false;
  bool controls_ready_ = false;
  bool shown_once_ = false;
  FrameRef current_frame_ref_ = kFrameUnassigned;
  std::function<void()> start_operate_handler_;
  uint64_t shown_row_id_ = 0;             // the row SelectPhoto last showed, 0 for none
  uint64_t true_preview_generation_ = 0;  // of the request whose result may still be shown
  bool true_preview_zoom_ = false;        // the view shows a fitted true preview at 100 %

  QSplitter* splitter_ = nullptr;
  PhotoListWidget* list_ = nullptr;
  FrameTreeWidget* tree_ = nullptr;
  PreviewView* preview_ = nullptr;
  QComboBox* default_logo_name_ = nullptr;
  QComboBox* default_logo_pos_ = nullptr;
  QCheckBox* default_logo_in_pic_ = nullptr;
  QComboBox* current_logo_name_ = nullptr;
  QComboBox* current_logo_pos_ = nullptr;
  QCheckBox* current_logo_in_pic_ = nullptr;
  QComboBox* rotate_index_ = nullptr;
  QCheckBox* auto_orient_ = nullptr;
  QComboBox* logo_scale_ = nullptr;
  QCheckBox* true_preview_ = nullptr;
  QLineEdit* text_template_ = nullptr;
  QComboBox* text_pos_ = nullptr;
  QDoubleSpinBox* text_size_ = nullptr;
  QPushButton* text_colour_ = nullptr;
  Bgr text_colour_value_ = kWhite;
  QSpinBox* text_opacity_ = nullptr;
  QCheckBox* text_bold_ = nullptr;
  QCheckBox* text_shadow_ = nullptr;
  QPushButton* text_fields_ = nullptr;
  FieldOverrides field_overrides_;
  QPushButton* next_pic_ = nullptr;
  QMenu* frame_menu_ = nullptr;
  QAction* menu_next_pic_ = nullptr;
  QAction* menu_love_ = nullptr;
  QAction* menu_rename_ = nullptr;
  QComboBox* preset_box_ = nullptr;
  QProgressBar* load_indicator_ = nullptr;
  QLabel* info_resolution_ = nullptr;
  QLabel* info_file_index_ = nullptr;
  QLabel* info_file_name_ = nullptr;
  std::unique_ptr<ThumbnailLoader> thumbnails_;
  QFileSystemWatcher* frame_watcher_ = nullptr;
};

}  // namespace ornalume

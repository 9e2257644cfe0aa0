// SPDX-License-Identifier: MIT
// Runs the export from the main window over large generated photos and saves screen pictures of
// the options dialog, the progress dialog during the run, the overwrite question, the summary and
// the window afterwards, for a person to look at (run it on a real display or under Xvfb):
//   ornalume_export_ui_snapshot <folder>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "compose/codec/image_writer.h"
#include "export/engine_preview.h"
#include "export/run_setup.h"
#include "library/frame_catalogue.h"
#include "modal_driver.h"
#include "platform/collation.h"
#include "platform/paths.h"
#include "ui/batch_run_controller.h"
#include "ui/export_options_dialog.h"
#include "ui/interface_language.h"
#include "ui/main_window.h"
#include "ui/overwrite_question.h"
#include "ui/progress_dialog.h"
#include "ui/run_summary_dialog.h"
#include "ui/ui_style.h"

namespace {

using namespace ornalume;

void Grab(const QString& folder, const char* name) {
  QApplication::processEvents();
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  const QString path = QDir(folder).filePath(QString::fromLatin1(name));
  shot.save(path);
  std::fprintf(stderr, "wrote %s\n", path.toLocal8Bit().constData());
}

// A 24-megapixel landscape: sky, hills and a sun, enough to make the run take a while.
bool WriteLargePhoto(const std::string& path, int shade) {
  RasterImage picture;
  if (!picture.Resize(6000, 4000)) {
    return false;
  }
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const bool hill = y > 2600 - (x % 1500 < 750 ? x % 750 : 750 - x % 750);
      const Bgr colour =
          hill ? Bgr{40, static_cast<uint8_t>(100 + y / 60), static_cast<uint8_t>(shade)}
               : Bgr{230, static_cast<uint8_t>(160 + y / 40), static_cast<uint8_t>(90 + y / 40)};
      picture.SetPixel(x, y, colour);
    }
  }
  JpegWriteParams params;
  return WriteJpeg(path, picture, params).ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ornalume_export_ui_snapshot <folder>\n");
    return 2;
  }
  QApplication app(argc, argv);
  // In the user's language, as the program starts: LANG=en_US.UTF-8 shows the English windows.
  const InterfaceLanguage language = PickInterfaceLanguage(LocaleEnvironmentFromProcess());
  ApplyApplicationLook(app, language);
  InstallInterfaceTranslations(app, language, TranslationFolders());
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const std::string work = QDir(folder).filePath(QStringLiteral("work")).toStdString() + "/";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work + "out");

  QStringList photos;
  for (int i = 0; i < 3; ++i) {
    const std::string path = work + "landscape_" + std::to_string(i + 1) + ".jpg";
    if (!WriteLargePhoto(path, 40 + 60 * i)) {
      std::fprintf(stderr, "could not write %s\n", path.c_str());
      return 1;
    }
    photos << QString::fromStdString(path);
  }
  // A photo that went away after it was listed, so that the summary has a reason to show.
  photos << QString::fromStdString(work + "gone_after_listing.jpg");
  // An earlier output of the last photo, so that the run asks before overwriting it.
  std::ofstream(work + "out/landscape_3.BMP") << "old";

  const std::string exe = ExecutableFolder();
  TZTRegistryControl store(work + "settings.reg");
  RunLibrary library = RunLibrary::Load(exe);
  auto preview = std::make_unique<EnginePreview>(library);
  EnginePreview& engine = *preview;
  TFrmOrnalume_Main window(store, library.Catalogue, std::move(preview), exe, library.LogoNames());
  window.FillFrameTree();
  BatchRunController& run = AttachBatchRun(window, engine, store);
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.show();
  window.AppendFiles(photos);

  // A dialog is grabbed a moment after it comes up, once the display has drawn it.
  bool optionsTaken = false;
  testing::ModalDriver<TFrmOrnalume_ProcOptions> options([&](TFrmOrnalume_ProcOptions* dialog) {
    if (optionsTaken) {
      return;
    }
    optionsTaken = true;
    dialog->findChild<QComboBox*>("ComboBox_NewFileSavePath")
        ->setEditText(QString::fromStdString(work + "out"));
    QTimer::singleShot(400, dialog, [&folder, dialog] {
      Grab(folder, "export_options.png");
      // The folder picker over the dialog, opened on the folder typed in it.
      QTimer::singleShot(400, [&folder] {
        Grab(folder, "folder_picker.png");
        if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          picker->reject();
        }
      });
      dialog->Button_SelectPathClick();
      dialog->Button_OKClick();
    });
  });
  bool progressTaken = false;
  QObject::connect(&run.Progress(), &ProcessHintDialog::positionChanged, [&](int position) {
    if (position == 2 && !progressTaken) {
      progressTaken = true;
      QTimer::singleShot(300, [&] { Grab(folder, "progress.png"); });
    }
  });
  bool questionTaken = false;
  testing::ModalDriver<ConfimOverwriteDlg> question([&](ConfimOverwriteDlg* dialog) {
    if (questionTaken) {
      return;
    }
    questionTaken = true;
    QTimer::singleShot(400, dialog, [&folder, dialog] {
      Grab(folder, "overwrite_question.png");
      dialog->findChild<QPushButton*>("Button_YesToAll")->click();
    });
  });
  bool summaryTaken = false;
  testing::ModalDriver<RunSummaryDialog> summary([&](RunSummaryDialog* dialog) {
    if (summaryTaken) {
      return;
    }
    summaryTaken = true;
    QTimer::singleShot(400, dialog, [&folder, dialog] {
      Grab(folder, "summary.png");
      dialog->accept();
    });
  });
  QObject::connect(&run, &BatchRunController::runFinished, [&] {
    Grab(folder, "after_run.png");
    QApplication::quit();
  });
  QTimer::singleShot(500, [&] { window.findChild<QPushButton*>("Button_StartOperate")->click(); });
  return QApplication::exec();
}

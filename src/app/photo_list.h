// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/frame_catalogue.h"
#include "library/frame_skin.h"
#include "library/logo_library.h"

namespace ornalume {

// The photo's own settings. While HasSettings is false the other fields carry no meaning.
struct PhotoEntry {
  bool HasSettings = false;
  int32_t RotateIndex = 0;  // a rotation code: 0 none, 1 clockwise, 2 half turn, 3 anticlockwise
  FrameRef Frame = kFrameUnassigned;
  LogoChoice Logo;
};

// What the window shows for the selected photo: the frame last chosen in the tree (or taken from
// the photo), the rotation and the current logo controls.
struct ShownPhotoSettings {
  FrameRef Frame = kFrameUnassigned;
  int32_t RotateIndex = 0;
  LogoChoice Logo;
};

// A photo the user works on while it is shown (a frame, rotation or logo choice) and that has no
// settings takes everything the window shows for it, so that the export writes what the preview
// showed instead of the defaults of the moment. A photo with settings is left as it is.
void KeepShownSettings(PhotoEntry& entry, const ShownPhotoSettings& shown);

// The frame chosen in the tree (shown.Frame) for the selected photo. The tree's root takes the
// photo's settings away, so that it takes the defaults again when next selected and a run draws
// its frame. Any other choice is stored; a photo whose picture is shown also keeps the rest of
// what the window shows (see KeepShownSettings). A photo that did not load keeps only the choice.
void ChooseFrameForPhoto(PhotoEntry& entry, const ShownPhotoSettings& shown, bool photoShown);

// Which of the photo's settings a control of the window chose.
enum class PhotoChoice { Frame, Rotation, LogoName, LogoPos, LogoInPic };

// A photo whose settings differ from what a photo without settings gets (`defaults`: the frame
// the window would give it, no rotation, the default logo), so that clearing the list would lose
// a choice. Without a logo its position and placement count for nothing.
bool MadeByHand(const PhotoEntry& entry, const ShownPhotoSettings& defaults);

// The frame, logo and rotation of a photo in words, for the row's hint. logoCaptions are the logo
// drop-down's items, "无" first.
std::string PhotoSettingsText(const PhotoEntry& entry, const FrameCatalogue& catalogue,
                              const std::vector<std::string>& logoCaptions);

// Texts of the result column.
inline constexpr std::string_view kResultSaved = "v";
inline constexpr std::string_view kResultLoadFailed = "载入图片失败";
inline constexpr std::string_view kResultSaveFailed = "保存文件失败";
// The photo was read but could not be made into the output (resampling or composition).
inline constexpr std::string_view kResultProcessFailed = "处理图片失败";

// One row of the photo list: the four column texts and the photo's settings. The id stays with
// the row for its whole life, so a view can follow it while other rows come and go.
struct PhotoRow {
  uint64_t Id = 0;
  std::string Folder;  // ends in the folder separator (empty for a bare name)
  std::string FileName;
  std::string FrameText;   // what the frame column shows
  std::string ResultText;  // what the result column shows
  // Why the result is what it is: a failure's reason, or a note on how a saved photo was named.
  std::string ResultReason;
  std::string Note;  // what the last run noticed beside the result (unreadable metadata)
  PhotoEntry Entry;
  std::string FullPath() const { return Folder + FileName; }
};

// The result column's text: the result, and the note beside it in brackets when there is one.
std::string ResultColumnText(const PhotoRow& row);

class PhotoList;

// The paths of `paths` that are not in the list yet, each once, in their order. A path is in the
// list when it names the same file as a row, however spelled (a link, "..", a hard link);
// `skipped` is set to how many were left out.
std::vector<std::string> PhotosNotListed(const PhotoList& list, const std::vector<std::string>& paths,
                                         int& skipped);
// The status bar's word on them: empty when none was skipped.
std::string SkippedPhotosText(int skipped);

// Compares two full paths the way the user's locale orders them, ignoring case; <0, 0 or >0.
using PathCompareFn = std::function<int(const std::string&, const std::string&)>;

class PhotoList {
 public:
  // Appends one row for path (not examined: it need not exist, duplicates are allowed).
  const PhotoRow& AddPhotoRow(std::string_view path);

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  PhotoRow& Row(int index) { return rows_.at(static_cast<size_t>(index)); }
  const PhotoRow& Row(int index) const { return rows_.at(static_cast<size_t>(index)); }
  const std::vector<PhotoRow>& Rows() const { return rows_; }
  int IndexOfId(uint64_t id) const;  // -1 when no row has it

  // Removes the row and returns the index to select next: the same index, or the new last row
  // when the last row went; -1 when the list is now empty.
  int Remove(int index);

  // Removes every row.
  void Clear() { rows_.clear(); }

  struct CompactResult {
    int select = -1;            // index to select in the compacted list, -1 for none
    bool sameAsBefore = false;  // the row to select is the one that was selected before
  };
  // Removes the rows whose result is exactly "v". With a selected row, the row to select next is
  // the last remaining row (walking from the end) whose path compares equal to or after the
  // selected row's path, or else the last row of the compacted list.
  CompactResult Compact(int selected, const PathCompareFn& compare);

  // Removes the given rows (indexes past the end and repeats are ignored) and returns the index
  // to select next: where the first of them was, or the new last row when that is past the end;
  // -1 when the list is now empty or nothing was removed.
  int RemoveRows(const std::vector<int>& rows);

  // Empties every result text (a run starts).
  void ClearResults();

  // The rows a choice made in the window applies to: every selected row that exists, each once,
  // in list order.
  std::vector<int> ChoiceRows(const std::vector<int>& selected) const;

  // Applies a choice made with the window's controls to rows (see ChoiceRows). The shown row,
  // whose photo the controls show, takes it as a single selection does (ChooseFrameForPhoto, or
  // the field and then KeepShownSettings). Every other row takes the chosen field; one without
  // settings first takes `defaults` for the rest, as it would when first shown. The tree's root
  // (frame -1) takes the settings of every row away.
  void ApplyChoice(const std::vector<int>& rows, int shownRow, PhotoChoice choice,
                   const ShownPhotoSettings& shown, bool photoShown, const ShownPhotoSettings& defaults);

  // Whether any row holds settings made by hand (see MadeByHand).
  bool HasChoicesMadeByHand(const ShownPhotoSettings& defaults) const;

 private:
  std::vector<PhotoRow> rows_;
  uint64_t next_id_ = 1;
};

}  // namespace ornalume

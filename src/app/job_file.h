// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/photo_list.h"
#include "library/frame_catalogue.h"

namespace ornalume {

// A job file (".ornalume") keeps a photo list with every photo's own choices, so that a list can
// be put aside and opened again, or run headless. The format is described in docs/job-files.md.
inline constexpr std::string_view kJobFileExtension = ".ornalume";
inline constexpr std::string_view kJobFileMagic = "VeltOrnalume job";
inline constexpr int kJobFileVersion = 1;

// The words a job file uses where a choice names no frame or logo of the library.
inline constexpr std::string_view kJobFrameRandom = "random";  // drawn at random by the run
inline constexpr std::string_view kJobFrameNone = "none";      // "(无)"
inline constexpr std::string_view kJobLogoNone = "none";       // "无"
inline constexpr std::string_view kJobLogoUnset = "unset";     // nothing selected: no logo drawn
inline constexpr std::string_view kJobPositionUnset = "unset";

// One photo as the file names it: the frame by its definition's file name and the logo by its
// file name ("<logo name>.png"), so that the job still means the same photos and choices after
// frames or logos were added to the library.
struct JobPhoto {
  std::string Path;  // absolute
  int Line = 0;      // of its "[photo]" line; 0 for a photo that does not come from a file
  bool HasSettings = false;
  int32_t RotateIndex = 0;
  std::string Frame = std::string(kJobFrameRandom);
  std::string Logo = std::string(kJobLogoNone);
  int32_t LogoPos = kLogoBottomRight;  // -1 for none
  bool LogoInPic = true;
  friend bool operator==(const JobPhoto&, const JobPhoto&) = default;
};

struct JobFile {
  std::vector<JobPhoto> Photos;
};

// What reading a job gives: the job, or the first fault with the line it was found on.
struct JobParse {
  std::optional<JobFile> job;
  std::string error;
};

// Reads a job file's text. Relative photo paths are taken from `jobFolder` (absolute, ending in
// the separator). Unknown keys and sections are passed over, so a newer program's additions do
// not stop an older one; a bad value, a key outside a section, a photo without a path or a
// version newer than this program's is an error naming its line.
JobParse ParseJobText(std::string_view text, const std::string& jobFolder);

// The text of a job file kept in `jobFolder`: photos that lie below it are written relative to
// it, the others with their absolute path.
std::string JobText(const JobFile& job, const std::string& jobFolder);

// The folder of a job file's path, absolute and ending in the separator.
std::string JobFolderOf(const std::string& jobPath);

// Reads and parses the file; the error names the file's problem (unreadable, or a line's fault).
JobParse ReadJobFile(const std::string& jobPath);
// Writes the job atomically; an empty text on success, else the reason.
std::string WriteJobFile(const std::string& jobPath, const JobFile& job);

// The list's photos and their choices in the job file's terms. `logoNames` are the logo list's
// names without "无", in list order, as RunLibrary::LogoNames gives them.
JobFile JobFromList(const PhotoList& list, const FrameCatalogue& catalogue,
                    const std::vector<std::string>& logoNames);

// What opening a job brings into a list.
struct JobOpening {
  int added = 0;
  std::vector<std::string> missingPhotos;  // paths of photos not found, not listed
  std::vector<std::string> problems;       // choices the library cannot honour, one text each
};

// Appends the job's photos to `list` with their choices resolved against the library. A frame or
// logo the library lacks leaves that choice at what a photo without settings gets and is told in
// `problems`; with `skipMissing` a photo that is not there is left out and told in
// `missingPhotos`, else it is listed all the same (the run then reports it as not loaded).
JobOpening AddJobToList(const JobFile& job, PhotoList& list, const FrameCatalogue& catalogue,
                        const std::vector<std::string>& logoNames, bool skipMissing);

// Whether any photo of the list carries choices made for it (which replacing the list would lose).
bool ListHoldsOwnChoices(const PhotoList& list);

// The frame column's text for a photo's choice: "(无)", the frame's name, or empty.
std::string FrameColumnText(const PhotoEntry& entry, const FrameCatalogue& catalogue);

}  // namespace ornalume

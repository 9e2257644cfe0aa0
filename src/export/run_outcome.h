// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compose/codec/image_types.h"

namespace ornalume {

// Why a photo of a run was not written, as the user can act on it.
enum class FailureReason {
  kNone,
  kMissingFile,        // the photo is gone
  kNoPermission,       // the photo cannot be read, or the output folder not written
  kUnreadablePicture,  // damaged, or a picture type or variant we do not read
  kTooManyPixels,      // beyond what we agree to hold, or no memory for the work
  kFrameMissing,       // the frame's picture could not be loaded
  kLogoDoesNotFit,     // the photo is too small for the logo
  kNoSpace,            // the disk is full
  kNameTooLong,        // the file system refuses the output name's length
  kFolderMissing,      // the output folder went away
  kBadName,            // the output name would leave its folder or is not a name at all
  kWriteFailed,        // any other failure of the write
};

// The note on a saved row whose output name was one of the listed photos, which was kept.
inline constexpr std::string_view kNoteOriginalKept = "原照片已保留, 输出另存为新文件名";

// The summary after a cancelled run.
std::string RunCancelledMessage(int saved);
// The counts of a run for its summary: "已保存N个文件" and, where not zero, the failed ones and
// those a cancel left untouched.
std::string RunCountsText(int saved, int failed, int notReached);

// The progress window's estimate after `done` of `count` photos took `elapsedMs`: "预计还需…"
// in whole seconds rounded up, with minutes and hours as they come; empty before the first
// photo is done or after the last.
std::string TimeLeftText(int done, int count, int64_t elapsedMs);

// What the user reads in the result cell's hint and the summary's details; empty for kNone.
std::string_view FailureReasonText(FailureReason reason);
// A stable word for scripts ("missing-file", …); empty for kNone.
std::string_view FailureReasonCode(FailureReason reason);

// A failed load of `path`: the file system is asked first (gone, not readable), then the
// decoder's verdict.
FailureReason ReasonForLoad(const std::string& path, CodecError error);
// A failed write, from the system's error code (0 when none was known).
FailureReason ReasonForWrite(int systemError);

}  // namespace ornalume

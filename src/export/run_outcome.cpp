// SPDX-License-Identifier: MIT
#include "export/run_outcome.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace ornalume {

namespace {

// Pairs each failure reason with the text shown to the user and the stable code for scripts. kNone
// has no row, so both lookups give an empty view for it.
struct ReasonWords {
  FailureReason reason;
  std::string_view text;
  std::string_view code;
};

constexpr ReasonWords kReasons[] = {
    {FailureReason::kMissingFile, "文件不存在", "missing-file"},
    {FailureReason::kNoPermission, "没有访问权限", "no-permission"},
    {FailureReason::kUnreadablePicture, "图片已损坏或格式不受支持", "unreadable-picture"},
    {FailureReason::kTooManyPixels, "图片像素过多, 无法处理", "too-many-pixels"},
    {FailureReason::kFrameMissing, "边框图片无法载入", "frame-missing"},
    {FailureReason::kLogoDoesNotFit, "照片太小, 放不下Logo", "logo-does-not-fit"},
    {FailureReason::kNoSpace, "磁盘空间不足", "no-space"},
    {FailureReason::kNameTooLong, "文件名太长", "name-too-long"},
    {FailureReason::kFolderMissing, "保存文件夹不存在", "folder-missing"},
    {FailureReason::kBadName, "文件名无效", "bad-name"},
    {FailureReason::kWriteFailed, "无法写入文件", "write-failed"},
};

// Linear search over the table. A reason without a row here yields empty text and an empty code
// rather than failing.
const ReasonWords* Find(FailureReason reason) {
  for (const ReasonWords& words : kReasons) {
    if (words.reason == reason)
      return &words;
  }
  return nullptr;
}

}  // namespace

std::string RunCancelledMessage(int saved) {
  return "处理已取消, 已保存" + std::to_string(saved) + "个文件。";
}

// The failed and not-reached parts appear only when above zero. For example, (3, 0, 2) gives the
// saved part and the not-reached part, with no failed part.
std::string RunCountsText(int saved, int failed, int notReached) {
  std::string text = "已保存" + std::to_string(saved) + "个文件";
  if (failed > 0)
    text += ", 失败" + std::to_string(failed) + "个";
  if (notReached > 0)
    text += ", 未处理" + std::to_string(notReached) + "个";
  return text + "。";
}

// Empty when no photo is done yet, when all are done, or when elapsed is negative. The first case
// also keeps the division by done away from zero.
std::string TimeLeftText(int done, int count, int64_t elapsedMs) {
  if (done <= 0 || done >= count || elapsedMs < 0)
    return {};
  // The time left is the average per photo times the photos left, rounded up to whole seconds by
  // adding 999 ms before dividing. For example, done 2 of 5 in 3000 ms gives 1500 × 3 = 4500 ms,
  // then (4500 + 999) / 1000, which is 5 s.
  const double perPhoto = static_cast<double>(elapsedMs) / done;
  const auto seconds = static_cast<int64_t>((perPhoto * (count - done) + 999.0) / 1000.0);
  std::string text = "预计还需";
  // From an hour up, the seconds are dropped. From a minute up, minutes and seconds are shown.
  // Below a minute at least 1 second is shown, so an estimate that rounds to 0 still reads as 1.
  if (seconds >= 3600)
    text += std::to_string(seconds / 3600) + "小时" + std::to_string(seconds % 3600 / 60) + "分";
  else if (seconds >= 60)
    text += std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
  else
    text += std::to_string(std::max<int64_t>(seconds, 1)) + "秒";
  return text;
}

std::string_view FailureReasonText(FailureReason reason) {
  const ReasonWords* words = Find(reason);
  return words ? words->text : std::string_view();
}

std::string_view FailureReasonCode(FailureReason reason) {
  const ReasonWords* words = Find(reason);
  return words ? words->code : std::string_view();
}

// The checks run in order, so a missing file is reported as missing even if the decoder said the
// picture was too large. With the error_code overload, exists returns false on a file-system
// error, so that case also counts as missing. Permission is blamed only when access fails with
// EACCES.
FailureReason ReasonForLoad(const std::string& path, CodecError error) {
  std::error_code ignored;
  const std::filesystem::path file(path);
  if (!std::filesystem::exists(file, ignored))
    return FailureReason::kMissingFile;
  if (::access(path.c_str(), R_OK) != 0 && errno == EACCES)
    return FailureReason::kNoPermission;
  // Every other decoder verdict on an existing, readable file becomes an unreadable picture.
  if (error == CodecError::kTooLarge)
    return FailureReason::kTooManyPixels;
  return FailureReason::kUnreadablePicture;
}

// Quota and file-size limits count as a full disk, and a read-only file system counts as no
// permission. A code of 0, or any code not listed, falls to kWriteFailed.
FailureReason ReasonForWrite(int systemError) {
  switch (systemError) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FailureReason::kNoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureReason::kNoPermission;
    case ENAMETOOLONG:
      return FailureReason::kNameTooLong;
    case ENOENT:
    case ENOTDIR:
      return FailureReason::kFolderMissing;
    default:
      return FailureReason::kWriteFailed;
  }
}

}  // namespace ornalume

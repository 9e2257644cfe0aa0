// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <string>

struct stat;

namespace ornalume {

// What a finished output does to a file already at its name.
enum class OnExisting {
  kReplace,  // replace it in place of its name (the user agreed to overwrite)
  kKeep,     // never touch it: the commit fails with EEXIST and the caller picks another name
};

// A test seam: the write that would pass byte `fail_at_byte` fails with `error` instead, as a
// full disk or a vanished folder would.
struct WriteFault {
  uint64_t fail_at_byte = std::numeric_limits<uint64_t>::max();
  int error = 28;  // ENOSPC
  // Behave as on a file system without unnamed files, so that path can be tested anywhere.
  bool named_temp = false;
};

struct OutputFileOptions {
  unsigned new_mode = 0666;  // a new file's mode before the process's mask
  WriteFault fault;
};

struct OutputResult {
  int error = 0;       // errno-style code, 0 on success
  std::string reason;  // the system's words, empty on success
  bool ok() const { return error == 0; }
  static OutputResult Fail(int error);
};

// A file being written for a target path. The bytes go to a new file in the folder where the
// target lands (through a symbolic link, into its destination's folder), unnamed where the
// system offers it (O_TMPFILE) and otherwise under a short hidden name created exclusively, so
// the final name's length never matters and a killed run leaves nothing with a name behind.
// Only Commit puts the file at the target; destroying an uncommitted OutputFile removes every
// trace of it.
//
// Replacing keeps what the old file was: its permission bits and owner, a symbolic link stays a
// link to the new content, and a file with several hard links is rewritten in place (after the
// complete new content exists and its room on disk is reserved) so every link sees the new
// content. A target without write permission is refused, even for a user the system would let
// through, since the read-only bit is the owner's wish.
class OutputFile {
 public:
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the new file for `path`. nullptr with `result` set when it cannot be made.
  static std::unique_ptr<OutputFile> Begin(const std::string& path, OutputResult& result,
                                           const OutputFileOptions& options = {});

  // The stream an encoder writes to. Owned by this object.
  std::FILE* Stream() const { return stream_; }
  bool Write(std::span<const uint8_t> bytes);

  // Flushes, syncs and puts the file at the target. On EEXIST with OnExisting::kKeep the file is
  // still here and may be committed to another name through Retarget.
  OutputResult Commit(OnExisting existing);
  // Points the finished file at another target; the content moves along when that target lands
  // in another folder.
  OutputResult Retarget(const std::string& path);

  const std::string& Target() const { return target_; }
  // The errno-style code of the first failed write to Stream(); 0 while none failed.
  int StreamError() const { return stream_error_; }

 private:
  OutputFile() = default;
  OutputResult Open(const std::string& path);
  OutputResult Finish();
  // The three ways Commit puts the finished file at its name: under a free name; in place of an
  // existing file (its mode and owner kept); or, for a file with other hard links, by rewriting
  // the old file's content so that every link sees the new picture.
  OutputResult PlaceNew();
  OutputResult ReplaceExisting(const struct stat& old);
  OutputResult RewriteLinked();
  OutputResult RewriteInPlace(int old_fd, uint64_t size);
  void Discard();
  static ssize_t CookieWrite(void* self, const char* data, size_t size);
  static int CookieClose(void* self);

  std::string target_;     // the final file (a link's destination), absolute or as given
  std::string folder_;     // its folder
  std::string name_;       // its name within the folder
  std::string temp_name_;  // the hidden name in folder_, empty while unnamed
  int dir_fd_ = -1;
  int fd_ = -1;
  std::FILE* stream_ = nullptr;
  OutputFileOptions options_;
  uint64_t written_ = 0;
  int stream_error_ = 0;
  bool finished_ = false;
  bool committed_ = false;
};

// Puts the bytes at the path through an OutputFile: nothing changes when any step fails.
OutputResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, OnExisting existing,
                             const OutputFileOptions& options = {});

}  // namespace ornalume

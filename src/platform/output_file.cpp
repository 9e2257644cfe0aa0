// SPDX-License-Identifier: MIT
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace ornalume {

namespace {

// The most links ResolveLinks follows; a longer chain gives ELOOP.
constexpr int kMaxLinkDepth = 40;

// These errors from the O_TMPFILE open lead Open to a named hidden temporary file. Any other error
// fails Open.
bool RetryableTmpfileError(int error) {
  // Kernels or file systems without unnamed files answer with one of these.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// Linking an unnamed file into the folder goes through /proc/self/fd with AT_SYMLINK_FOLLOW.
// Without /proc the unnamed path is not tried.
bool HasProcFd() {
  return ::access("/proc/self/fd", X_OK) == 0;
}

// The process's file-creation mask, read without changing it (umask() can only be read by
// setting it, which would race with other threads creating files).
mode_t CurrentUmask() {
  // Reads the Umask line of /proc/self/status. If the file cannot be read or has no such line, the
  // common default 022 is assumed.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned mask = 0;
      if (std::sscanf(line, "Umask: %o", &mask) == 1) {
        std::fclose(status);
        return static_cast<mode_t>(mask & 0777);
      }
    }
    std::fclose(status);
  }
  return 022;
}

// Examples: "a/b" gives "a", "b" gives ".", "/b" gives "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links until a name that is not one (or does not exist). A link's relative
// destination counts from the link's own folder.
int ResolveLinks(std::string& path) {
  for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
      return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode))
      return 0;
    // st_size is the length of the link's target. 255 is used when lstat reports 0. The extra byte
    // lets a full buffer reveal that the target grew.
    std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0)
      return errno;
    if (static_cast<size_t>(n) >= buffer.size())
      return ENAMETOOLONG;  // the link changed under us; refuse rather than guess
    std::string next(buffer.data(), static_cast<size_t>(n));
    if (next.empty())
      return ENOENT;
    // A relative target "x" of link "dir/l" becomes "dir/x". For a link named "l" with no slash,
    // it stays "x", relative to the working folder.
    if (next.front() != '/') {
      const std::string folder = FolderOf(path);
      next = (path.find('/') == std::string::npos ? std::string() : folder + "/") + next;
    }
    path = std::move(next);
  }
  return ELOOP;
}

bool WriteAllFd(int fd, const uint8_t* data, size_t size) {
  // Retries on EINTR and continues after partial writes until every byte is written.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies `size` bytes from the start of `from` to the start of `to`.
bool CopyContent(int from, int to, uint64_t size) {
  // Uses 1 MiB chunks. pread and pwrite take explicit offsets, so neither descriptor's file
  // position matters or changes.
  std::vector<uint8_t> buffer(size_t{1} << 20);
  uint64_t offset = 0;
  while (offset < size) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // The source ending before size bytes is reported as EIO.
      if (n == 0)
        errno = EIO;
      return false;
    }
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      const ssize_t w = ::pwrite(to, buffer.data() + done, static_cast<size_t>(n) - done,
                                 static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      done += static_cast<size_t>(w);
    }
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

// The owner's read-only bit counts even for a user who could write anyway (root).
bool Writable(int dir_fd, const std::string& name, const struct stat& info) {
  // A file with every write bit clear is refused even when access checks would allow it. Otherwise
  // faccessat decides with the effective ids.
  if ((info.st_mode & 0222) == 0)
    return false;
  return ::faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string HiddenName(std::mt19937& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // ".ol-" plus 8 characters drawn from 36, hidden by the leading dot.
  std::string name = ".ol-";
  for (int i = 0; i < 8; ++i)
    name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

int RenameNoReplace(int dir_fd, const char* from, const char* to) {
#ifdef SYS_renameat2
  constexpr unsigned kRenameNoReplace = 1;
  // Calls the syscall directly. Flag 1 asks the kernel to fail with EEXIST rather than replace
  // `to`. Returns 0 or the errno, and ENOSYS when the headers lack the syscall number.
  if (::syscall(SYS_renameat2, dir_fd, from, dir_fd, to, kRenameNoReplace) == 0)
    return 0;
  return errno;
#else
  (void)dir_fd;
  (void)from;
  (void)to;
  return ENOSYS;
#endif
}

}  // namespace

OutputResult OutputResult::Fail(int error) {
  // Pairs the errno value with its strerror text.
  return OutputResult{error, std::strerror(error)};
}

OutputFile::~OutputFile() {
  // An object destroyed before Commit leaves no temporary file behind. After Commit, Discard has
  // already run and this second call does nothing.
  Discard();
}

std::unique_ptr<OutputFile> OutputFile::Begin(const std::string& path, OutputResult& result,
                                              const OutputFileOptions& options) {
  // options_ is set before Open because Open and CookieWrite read its fault settings. On failure
  // the half-opened object is destroyed here, which discards its temporary file.
  std::unique_ptr<OutputFile> file(new OutputFile);
  file->options_ = options;
  result = file->Open(path);
  if (!result.ok())
    return nullptr;
  return file;
}

OutputResult OutputFile::Open(const std::string& path) {
  // A trailing slash names a folder, never a file.
  if (path.empty() || path.back() == '/')
    return OutputResult::Fail(EISDIR);
  std::string resolved = path;
  // Links are resolved so that writing through a link replaces the file it points to, not the
  // link. A missing final name is allowed.
  if (const int error = ResolveLinks(resolved); error != 0)
    return OutputResult::Fail(error);
  target_ = resolved;
  folder_ = FolderOf(resolved);
  name_ = NameOf(resolved);
  // Examples: "dir/.." and "dir/." are refused as folders.
  if (name_.empty() || name_ == "." || name_ == "..")
    return OutputResult::Fail(EISDIR);

  // Every later name operation is relative to this folder descriptor, so a rename of the folder's
  // path after this point does not redirect the output.
  dir_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0)
    return OutputResult::Fail(errno);
  struct stat old {};
  // An existing entry is checked early: a folder gives EISDIR, any other non-regular file EINVAL,
  // and a read-only file EACCES. A missing name is fine.
  if (::fstatat(dir_fd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(old.st_mode))
      return OutputResult::Fail(EISDIR);
    if (!S_ISREG(old.st_mode))
      return OutputResult::Fail(EINVAL);
    // Fail before the encoder spends its time on a file that will be refused anyway.
    if (!Writable(dir_fd_, name_, old))
      return OutputResult::Fail(EACCES);
  }

  if (!options_.fault.named_temp && HasProcFd()) {
    // O_TMPFILE makes an unnamed file in the target folder, which disappears by itself if it is
    // never linked. The fault option named_temp skips this path.
    fd_ = ::openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0 && !RetryableTmpfileError(errno))
      return OutputResult::Fail(errno);
  }
  if (fd_ < 0) {
    std::mt19937 random(std::random_device{}());
    // Up to 100 random names. O_EXCL ensures an existing file is never opened, and EEXIST is the
    // only error that moves on to the next name.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      const std::string candidate = HiddenName(random);
      fd_ = ::openat(dir_fd_, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
      if (fd_ >= 0)
        temp_name_ = candidate;
      else if (errno != EEXIST)
        return OutputResult::Fail(errno);
    }
    if (fd_ < 0)
      return OutputResult::Fail(EEXIST);
  }

  // The stdio stream sends its writes to CookieWrite. Close does not close fd_, which Finish still
  // needs for fsync.
  stream_ = ::fopencookie(
      this, "w", cookie_io_functions_t{nullptr, &OutputFile::CookieWrite, nullptr, &OutputFile::CookieClose});
  if (stream_ == nullptr)
    return OutputResult::Fail(errno != 0 ? errno : ENOMEM);
  // With full 64 KiB buffering, bytes reach fd_ only when the buffer flushes. A write error may
  // therefore first show in Finish.
  std::setvbuf(stream_, nullptr, _IOFBF, size_t{1} << 16);
  return {};
}

ssize_t OutputFile::CookieWrite(void* self, const char* data, size_t size) {
  auto* file = static_cast<OutputFile*>(self);
  size_t allowed = size;
  // Injected fault: with fail_at_byte 100, written_ 64 and size 64, only 36 bytes are written
  // before fault.error is returned.
  if (file->options_.fault.fail_at_byte < file->written_ + size)
    allowed = static_cast<size_t>(file->options_.fault.fail_at_byte - file->written_);
  if (!WriteAllFd(file->fd_, reinterpret_cast<const uint8_t*>(data), allowed)) {
    file->stream_error_ = errno;
    return -1;
  }
  file->written_ += allowed;
  if (allowed < size) {
    file->stream_error_ = file->options_.fault.error;
    errno = file->options_.fault.error;
    return -1;
  }
  // The full size is reported only after every byte is written.
  return static_cast<ssize_t>(size);
}

int OutputFile::CookieClose(void*) {
  return 0;  // the descriptor is ours, closed by Discard or after the commit
}

bool OutputFile::Write(std::span<const uint8_t> bytes) {
  // Empty input succeeds while the stream is open. After Finish or Discard, Write returns false. A
  // short fwrite leaves the stream's error flag set, and Finish reports it.
  if (stream_ == nullptr || bytes.empty())
    return stream_ != nullptr;
  return std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
}

OutputResult OutputFile::Finish() {
  if (finished_)
    return {};
  int error = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_))
    error = stream_error_ != 0 ? stream_error_ : (errno != 0 ? errno : EIO);
  std::fclose(stream_);
  stream_ = nullptr;
  // fsync makes the content durable before any name points at it.
  if (error == 0 && ::fsync(fd_) != 0)
    error = errno;
  if (error != 0)
    return OutputResult::Fail(error);
  finished_ = true;
  return {};
}

OutputResult OutputFile::RewriteInPlace(int old_fd, uint64_t size) {
  // Reserve the room first: a full disk then fails here, before a byte of the old content
  // changes.
  if (const int error = ::posix_fallocate(old_fd, 0, static_cast<off_t>(size));
      error != 0 && error != EOPNOTSUPP && error != EINVAL)
    return OutputResult::Fail(error);
  // Truncating after the copy drops the old tail. For example, 10 old bytes and 4 new ones leave
  // just the 4.
  if (!CopyContent(fd_, old_fd, size) || ::ftruncate(old_fd, static_cast<off_t>(size)) != 0 ||
      ::fsync(old_fd) != 0)
    return OutputResult::Fail(errno);
  return {};
}

OutputResult OutputFile::Commit(OnExisting existing) {
  // A second Commit after success does nothing.
  if (committed_)
    return {};
  if (OutputResult finished = Finish(); !finished.ok()) {
    Discard();
    return finished;
  }
  // Three rounds allow a name that appears between the lookup and PlaceNew to be handled as an
  // existing file.
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct stat old {};
    const bool exists = ::fstatat(dir_fd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && existing == OnExisting::kKeep)
      return OutputResult::Fail(EEXIST);  // the finished file stays for another name
    OutputResult placed;
    if (!exists) {
      placed = PlaceNew();
      // Another writer took the name since it was looked at: settle it as an existing file.
      if (placed.error == EEXIST)
        continue;
    } else if (S_ISDIR(old.st_mode)) {
      placed = OutputResult::Fail(EISDIR);
    } else if (!S_ISREG(old.st_mode)) {
      placed = OutputResult::Fail(EINVAL);
    } else if (!Writable(dir_fd_, name_, old)) {
      placed = OutputResult::Fail(EACCES);
    } else if (old.st_nlink > 1) {
      // Every link must see the new content, so the old file is rewritten rather than replaced
      // by a new one under this single name.
      placed = RewriteLinked();
      if (placed.ok())
        committed_ = true;
      // The temporary file is released whether or not the rewrite worked, since no name was
      // changed in the folder.
      Discard();
      return placed;
    } else {
      placed = ReplaceExisting(old);
    }
    if (!placed.ok()) {
      Discard();
      return placed;
    }
    committed_ = true;
    (void)::fsync(dir_fd_);
    Discard();
    return {};
  }
  // Every round found the name taken in the meantime.
  Discard();
  return OutputResult::Fail(EEXIST);
}

OutputResult OutputFile::PlaceNew() {
  (void)::fchmod(fd_, static_cast<mode_t>(options_.new_mode) & 07777 & ~CurrentUmask());
  if (temp_name_.empty()) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    // linkat fails with EEXIST if the name was taken, so a new file never replaces anything.
    if (::linkat(AT_FDCWD, proc.c_str(), dir_fd_, name_.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return OutputResult::Fail(errno);
    return {};
  }
  int error = ::linkat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str(), 0) == 0 ? 0 : errno;
  // Where hard links are refused, an atomic no-replace rename is used instead. It also fails with
  // EEXIST rather than replacing.
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK)
    error = RenameNoReplace(dir_fd_, temp_name_.c_str(), name_.c_str());
  if (error != 0)
    return OutputResult::Fail(error);
  (void)::unlinkat(dir_fd_, temp_name_.c_str(), 0);  // gone already after a rename
  temp_name_.clear();
  return {};
}

OutputResult OutputFile::ReplaceExisting(const struct stat& old) {
  (void)::fchmod(fd_, old.st_mode & 07777);
  (void)::fchown(fd_, old.st_uid, old.st_gid);  // only root may give a file away
  if (temp_name_.empty()) {
    // An unnamed file can only be linked to a free name: give it a hidden one first.
    std::mt19937 random(std::random_device{}());
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    int error = EEXIST;
    // Linking an unnamed file succeeds only under a free name. EEXIST moves on to another random
    // name, up to 100 tries.
    for (int tries = 0; tries < 100 && error == EEXIST; ++tries) {
      const std::string candidate = HiddenName(random);
      error =
          ::linkat(AT_FDCWD, proc.c_str(), dir_fd_, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
      if (error == 0)
        temp_name_ = candidate;
    }
    if (error != 0)
      return OutputResult::Fail(error);
  }
  // renameat replaces the old name atomically, so readers see either the old file or the new one
  // whole.
  if (::renameat(dir_fd_, temp_name_.c_str(), dir_fd_, name_.c_str()) != 0)
    return OutputResult::Fail(errno);
  temp_name_.clear();
  return {};
}

OutputResult OutputFile::RewriteLinked() {
  // No O_TRUNC, so the old content stays until CopyContent overwrites it. O_NOFOLLOW refuses a
  // link that appeared at the name.
  const int old_fd = ::openat(dir_fd_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (old_fd < 0)
    return OutputResult::Fail(errno);
  struct stat mine {};
  // The size of the finished temporary file sets how much is copied and where the old file is
  // truncated.
  const OutputResult placed = ::fstat(fd_, &mine) == 0
                                  ? RewriteInPlace(old_fd, static_cast<uint64_t>(mine.st_size))
                                  : OutputResult::Fail(errno);
  ::close(old_fd);
  return placed;
}

OutputResult OutputFile::Retarget(const std::string& path) {
  // Only a finished or still-open, uncommitted file can move. Finish runs first, so the content is
  // complete before it is moved.
  if (committed_ || fd_ < 0)
    return OutputResult::Fail(EBADF);
  if (OutputResult finished = Finish(); !finished.ok()) {
    Discard();
    return finished;
  }
  std::unique_ptr<OutputFile> next(new OutputFile);
  next->options_ = options_;
  // If the new path is refused, this file stays finished, and it can still be committed or
  // retargeted again.
  if (OutputResult opened = next->Open(path); !opened.ok())
    return opened;
  // next is used only for its checks, its folder and its temporary file; the stream is not needed.
  std::fclose(next->stream_);
  next->stream_ = nullptr;
  struct stat here {};
  struct stat there {};
  // Same folder (same device and inode): only the target changes. The finished temporary file
  // stays, and next's empty one goes with its destructor.
  if (::fstat(dir_fd_, &here) == 0 && ::fstat(next->dir_fd_, &there) == 0 && here.st_dev == there.st_dev &&
      here.st_ino == there.st_ino) {
    target_ = next->target_;
    folder_ = next->folder_;
    name_ = next->name_;
    return {};  // `next` takes its own empty file with it
  }
  struct stat mine {};
  // Another folder, possibly on another file system: the content is copied into next's temporary
  // file and synced there.
  if (::fstat(fd_, &mine) != 0 || !CopyContent(fd_, next->fd_, static_cast<uint64_t>(mine.st_size)) ||
      ::fsync(next->fd_) != 0)
    return OutputResult::Fail(errno);
  // Discard drops this object's old temporary file and descriptors. The swaps then hand next's
  // over, leaving next with nothing to close. finished_ stays true, so Commit does not finish
  // again.
  Discard();
  std::swap(target_, next->target_);
  std::swap(folder_, next->folder_);
  std::swap(name_, next->name_);
  std::swap(temp_name_, next->temp_name_);
  std::swap(dir_fd_, next->dir_fd_);
  std::swap(fd_, next->fd_);
  return {};
}

void OutputFile::Discard() {
  // Discard can be called any number of times. An unnamed O_TMPFILE file vanishes when fd_ closes;
  // only a named temporary file needs the unlink.
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  // The unlink is relative to dir_fd_, so it must come before dir_fd_ is closed below.
  if (!temp_name_.empty() && dir_fd_ >= 0)
    (void)::unlinkat(dir_fd_, temp_name_.c_str(), 0);
  temp_name_.clear();
  if (dir_fd_ >= 0) {
    ::close(dir_fd_);
    dir_fd_ = -1;
  }
}

OutputResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes, OnExisting existing,
                             const OutputFileOptions& options) {
  OutputResult result;
  std::unique_ptr<OutputFile> file = OutputFile::Begin(path, result, options);
  if (!file)
    return result;
  // The result of Write is not checked here because a failed write leaves the stream's error flag
  // set, which Finish inside Commit reports.
  file->Write(bytes);
  return file->Commit(existing);
}

}  // namespace ornalume

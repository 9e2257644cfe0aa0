// SPDX-License-Identifier: MIT
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/output_file.h"

namespace ornalume {

std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes) {
  // Non-blocking, so a FIFO put in a file's place cannot hang the program; only a regular file
  // of a sensible size is read, so neither a folder nor a huge file is taken for content.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::nullopt;
  std::optional<std::string> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= max_bytes) {
    std::string content(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    bool failed = false;
    while (done < content.size()) {
      const ssize_t n = ::read(fd, content.data() + done, content.size() - done);
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0) {
        failed = true;
        break;
      }
      if (n == 0)
        break;  // shrunk while being read
      done += static_cast<size_t>(n);
    }
    if (!failed) {
      content.resize(done);
      bytes = std::move(content);
    }
  }
  ::close(fd);
  return bytes;
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned new_mode) {
  OutputFileOptions options;
  options.new_mode = new_mode;
  const OutputResult written = WriteOutputFile(
      path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, OnExisting::kReplace, options);
  return written.reason;
}

}  // namespace ornalume

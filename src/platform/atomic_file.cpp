// SPDX-License-Identifier: MIT
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace ornalume {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad())
    return std::nullopt;
  return std::move(bytes).str();
}

namespace {

// Writes all bytes, retrying short writes and interrupts.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned new_mode) {
  mode_t mode = static_cast<mode_t>(new_mode);
  struct stat old_info {};
  if (::stat(path.c_str(), &old_info) == 0)
    mode = old_info.st_mode & 07777;

  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0)
    return std::strerror(errno);
  std::string reason;
  if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
    reason = std::strerror(errno);
  if (::close(fd) != 0 && reason.empty())
    reason = std::strerror(errno);
  if (reason.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
    reason = std::strerror(errno);
  if (!reason.empty())
    ::unlink(temp.c_str());
  return reason;
}

}  // namespace ornalume

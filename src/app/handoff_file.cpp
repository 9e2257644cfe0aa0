// SPDX-License-Identifier: MIT
#include "app/handoff_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/atomic_file.h"
#include "platform/gbk_text.h"

namespace ornalume {

namespace {

// Scrambles or descrambles one record in place (XOR is its own inverse) and returns the key for
// the next record: the sum of the plain bytes.
uint8_t ScrambleRecord(std::string& bytes, uint8_t key, bool bytes_are_plain) {
  uint8_t sum = 0;
  for (char& c : bytes) {
    uint8_t in = static_cast<uint8_t>(c);
    uint8_t out = static_cast<uint8_t>(in ^ key);
    sum = static_cast<uint8_t>(sum + (bytes_are_plain ? in : out));
    c = static_cast<char>(out);
    key = static_cast<uint8_t>(key + kHandoffKeyStep);
  }
  return sum;
}

// Reads the whole file through a descriptor that we checked: a regular file of ours. A shared
// lock keeps a cooperating writer out while we read.
bool ReadOwnRegularFile(const std::string& path, std::string& bytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_SH | LOCK_NB) == 0;
  char buffer[65536];
  while (ok) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;  // a read error ends the reading like the end of the file
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

void DecodeHandoffRecords(std::string_view bytes, const HandoffSink& sink) {
  if (bytes.size() < 4)
    return;
  uint32_t magic = 0;
  for (int i = 3; i >= 0; --i)
    magic = (magic << 8) | static_cast<uint8_t>(bytes[static_cast<size_t>(i)]);
  if (magic != kHandoffMagic)
    return;
  size_t pos = 4;
  uint8_t key = kHandoffInitialKey;
  while (pos + 1 < bytes.size()) {
    size_t length =
        static_cast<uint8_t>(bytes[pos]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[pos + 1])) << 8);
    pos += 2;
    if (bytes.size() - pos < length)
      return;
    std::string path(bytes.substr(pos, length));
    pos += length;
    key = ScrambleRecord(path, key, false);
    sink(GbkToUtf8(path));
  }
}

void ReadHandoffFileContents(const std::string& path, const HandoffSink& sink) {
  std::string bytes;
  if (!ReadOwnRegularFile(path, bytes))
    return;
  DecodeHandoffRecords(bytes, sink);
}

void ReadHandoffFile(std::span<const std::string> args, const std::string& path, const HandoffSink& sink) {
  if (args.size() != 1 || args[0] != "/f")
    return;
  ReadHandoffFileContents(path, sink);
}

std::string EncodeHandoffRecords(std::span<const std::string> paths, std::string* error) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8)
    bytes += static_cast<char>((kHandoffMagic >> shift) & 0xFF);
  uint8_t key = kHandoffInitialKey;
  for (const std::string& path : paths) {
    std::string record = Utf8ToGbk(path);
    if (record.size() > std::numeric_limits<uint16_t>::max()) {
      if (error != nullptr)
        *error = "path longer than 65535 bytes: " + path.substr(0, 80) + "...";
      return {};
    }
    bytes += static_cast<char>(record.size() & 0xFF);
    bytes += static_cast<char>(record.size() >> 8);
    key = ScrambleRecord(record, key, true);
    bytes += record;
  }
  return bytes;
}

std::string WriteHandoffFile(const std::string& path, std::span<const std::string> paths) {
  std::string error;
  std::string bytes = EncodeHandoffRecords(paths, &error);
  if (!error.empty())
    return error;
  return WriteFileAtomically(path, bytes, 0600);
}

}  // namespace ornalume

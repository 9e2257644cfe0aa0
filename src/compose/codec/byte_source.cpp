// SPDX-License-Identifier: MIT
#include "compose/codec/byte_source.h"

#include <climits>
#include <cstdio>
#include <memory>

namespace ornalume {

namespace {
// unique_ptr calls its deleter only for a non-null pointer, so fclose never sees a failed open and
// every return path closes the file.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

// Measures the file by seeking to its end, refuses it before allocating when it exceeds max_bytes,
// then rewinds and reads it in one call; an empty file gives an empty out and success.
CodecResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, size_t max_bytes) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file)
    return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot open the file");
  if (std::fseek(file.get(), 0, SEEK_END) != 0)
    return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot read the file");
  const long size = std::ftell(file.get());
  if (size < 0)
    return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot read the file");
  if (static_cast<unsigned long>(size) > max_bytes)
    return CodecResult::Fail(CodecError::kTooLarge, path + ": the file is too large");
  std::rewind(file.get());
  out.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(out.data(), 1, out.size(), file.get()) != out.size())
    return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot read the file");
  return CodecResult::Ok();
}

std::vector<uint8_t> ReadFileRange(const std::string& path, uint64_t offset, size_t n, bool* opened) {
  std::vector<uint8_t> bytes;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  // opened tells a file that could not be opened apart from one with nothing at offset, as both
  // return an empty vector.
  if (opened)
    *opened = file != nullptr;
  // fseek takes a long, so offsets beyond its range are refused.
  if (!file || offset > static_cast<uint64_t>(LONG_MAX))
    return bytes;
  if (std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
    return bytes;
  bytes.resize(n);
  // Shrinks to the count actually read, so a range past the end of the file yields fewer bytes or
  // none.
  bytes.resize(std::fread(bytes.data(), 1, n, file.get()));
  return bytes;
}

}  // namespace ornalume

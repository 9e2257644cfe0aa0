// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"

namespace ornalume {

// Bounds-checked little/big-endian reads over a byte span; a read past the end yields 0 and
// sets the failed flag, so a decoder checks once after a group of reads instead of each one.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> data, size_t pos = 0) : data_(data), pos_(pos) {}

  size_t Pos() const { return pos_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  bool Failed() const { return failed_; }
  void Seek(size_t pos) {
    if (pos > data_.size())
      failed_ = true;
    pos_ = pos;
  }
  void Skip(size_t n) { Seek(n > Remaining() ? data_.size() + 1 : pos_ + n); }

  uint8_t U8() {
    if (Remaining() < 1)
      return Fail();
    return data_[pos_++];
  }
  uint16_t U16le() {
    if (Remaining() < 2)
      return Fail();
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  uint16_t U16be() {
    if (Remaining() < 2)
      return Fail();
    const uint16_t v = static_cast<uint16_t>(data_[pos_] << 8 | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t U32le() {
    const uint32_t lo = U16le();
    return lo | static_cast<uint32_t>(U16le()) << 16;
  }
  uint32_t U32be() {
    const uint32_t hi = U16be();
    return hi << 16 | U16be();
  }
  int32_t I32le() { return static_cast<int32_t>(U32le()); }
  int16_t I16le() { return static_cast<int16_t>(U16le()); }
  // The next n bytes, or an empty span (and failed) when fewer remain.
  std::span<const uint8_t> Bytes(size_t n) {
    if (Remaining() < n) {
      Fail();
      return {};
    }
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

 private:
  uint8_t Fail() {
    failed_ = true;
    pos_ = data_.size();
    return 0;
  }
  std::span<const uint8_t> data_;
  size_t pos_;
  bool failed_ = false;
};

// Reads a whole file into memory. Files beyond max_bytes are refused (kTooLarge).
CodecResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                          size_t max_bytes = size_t{1} << 31);

// Reads up to n bytes at offset; returns the bytes actually read (fewer at the end of file).
std::vector<uint8_t> ReadFileRange(const std::string& path, uint64_t offset, size_t n,
                                   bool* opened = nullptr);

}  // namespace ornalume

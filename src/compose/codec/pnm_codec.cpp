// SPDX-License-Identifier: MIT
#include "compose/codec/pnm_codec.h"

#include <string>

namespace ornalume {

namespace {

bool IsSpace(uint8_t b) {
  return b == ' ' || b == '\t' || b == '\n' || b == '\r' || b == '\v' || b == '\f';
}

// Reads decimal numbers separated by white space and "#" comments.
class TextReader {
 public:
  TextReader(std::span<const uint8_t> data, size_t pos) : data_(data), pos_(pos) {}
  bool Number(uint32_t& value, uint32_t limit) {
    SkipSpace();
    if (pos_ >= data_.size() || data_[pos_] < '0' || data_[pos_] > '9')
      return false;
    uint64_t v = 0;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      v = v * 10 + (data_[pos_++] - '0');
      if (v > limit)
        return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
  }
  // One "0" or "1" of a text bitmap; the digits need not be separated.
  bool Bit(uint32_t& value) {
    SkipSpace();
    if (pos_ >= data_.size() || (data_[pos_] != '0' && data_[pos_] != '1'))
      return false;
    value = data_[pos_++] - '0';
    return true;
  }
  void SkipGluedComment() {
    if (pos_ < data_.size() && data_[pos_] == '#')
      while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r')
        ++pos_;
  }
  size_t Pos() const { return pos_; }
  void Advance() { ++pos_; }
  bool AtSpace() const { return pos_ < data_.size() && IsSpace(data_[pos_]); }

 private:
  void SkipSpace() {
    while (pos_ < data_.size()) {
      if (data_[pos_] == '#') {
        while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != '\r')
          ++pos_;
      } else if (IsSpace(data_[pos_])) {
        ++pos_;
      } else {
        break;
      }
    }
  }
  std::span<const uint8_t> data_;
  size_t pos_;
};

uint8_t Scale(uint32_t v, uint32_t max) {
  return static_cast<uint8_t>((std::min(v, max) * 255u + max / 2) / max);
}

CodecResult Corrupt(const char* why) {
  return CodecResult::Fail(CodecError::kCorrupt, std::string("PNM: ") + why);
}

}  // namespace

bool ParsePnmHeader(std::span<const uint8_t> data, PnmHeader& h) {
  // A comment may follow the magic number at once ("P6#made by ..."), as anywhere in the header.
  if (data.size() < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '6' ||
      (!IsSpace(data[2]) && data[2] != '#'))
    return false;
  h.kind = data[1] - '0';
  TextReader r(data, 2);
  uint32_t w = 0, hgt = 0, max = 1;
  if (!r.Number(w, INT32_MAX) || !r.Number(hgt, INT32_MAX))
    return false;
  if (h.kind != 1 && h.kind != 4 && (!r.Number(max, 65535) || max == 0))
    return false;
  // Exactly one white-space byte separates the header from binary data; a comment glued to the
  // last number runs to the end of its line, whose line break is that byte.
  r.SkipGluedComment();
  if (!r.AtSpace())
    return false;
  r.Advance();
  h.width = static_cast<int>(w);
  h.height = static_cast<int>(hgt);
  h.max_value = static_cast<int>(max);
  h.data_pos = r.Pos();
  return true;
}

CodecResult DecodePnmMemory(std::span<const uint8_t> data, RasterImage& out) {
  PnmHeader h;
  if (!ParsePnmHeader(data, h))
    return CodecResult::Fail(CodecError::kUnknownFormat, "PNM: not a PNM file");
  if (h.width == 0 || h.height == 0)
    return Corrupt("bad size");
  if (!PixelCountAllowed(h.width, h.height))
    return CodecResult::Fail(CodecError::kTooLarge, "PNM: the picture is too large to hold");
  const uint32_t max = static_cast<uint32_t>(h.max_value);
  const size_t w = static_cast<size_t>(h.width);
  // Every pixel needs at least one byte of text, or its share of the binary rows: a short file
  // is refused before its claimed size is allocated.
  const size_t sample_bytes = max > 255 ? 2 : 1;
  const size_t row_bytes = h.kind == 4 ? (w + 7) / 8 : w * (h.kind == 6 ? 3 : 1) * sample_bytes;
  const size_t available = data.size() - h.data_pos;
  const size_t needed_per_row = h.kind <= 3 ? w : row_bytes;
  if (available / needed_per_row < static_cast<size_t>(h.height))
    return Corrupt("truncated pixel data");
  if (!out.Resize(h.width, h.height))
    return CodecResult::Fail(CodecError::kTooLarge, "PNM: the picture is too large to hold");
  if (h.kind <= 3) {
    TextReader r(data, h.data_pos - 1);
    const int samples = h.kind == 3 ? 3 : 1;
    for (int y = 0; y < h.height; ++y) {
      uint8_t* d = out.Row(y);
      for (size_t x = 0; x < w; ++x, d += 3) {
        uint32_t s[3] = {0, 0, 0};
        for (int i = 0; i < samples; ++i) {
          const bool ok = h.kind == 1 ? r.Bit(s[i]) : r.Number(s[i], 65535);
          if (!ok)
            return Corrupt("truncated or bad sample");
        }
        if (h.kind == 1) {
          d[0] = d[1] = d[2] = s[0] ? 0 : 255;  // 1 is black
        } else if (h.kind == 2) {
          d[0] = d[1] = d[2] = Scale(s[0], max);
        } else {
          d[0] = Scale(s[2], max);
          d[1] = Scale(s[1], max);
          d[2] = Scale(s[0], max);
        }
      }
    }
    return CodecResult::Ok();
  }
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* s = data.data() + h.data_pos + static_cast<size_t>(y) * row_bytes;
    uint8_t* d = out.Row(y);
    auto sample = [&](size_t i) -> uint32_t {
      return sample_bytes == 2 ? (s[2 * i] << 8 | s[2 * i + 1]) : s[i];
    };
    for (size_t x = 0; x < w; ++x, d += 3) {
      if (h.kind == 4) {
        d[0] = d[1] = d[2] = ((s[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
      } else if (h.kind == 5) {
        d[0] = d[1] = d[2] = Scale(sample(x), max);
      } else {
        d[0] = Scale(sample(3 * x + 2), max);
        d[1] = Scale(sample(3 * x + 1), max);
        d[2] = Scale(sample(3 * x), max);
      }
    }
  }
  return CodecResult::Ok();
}

}  // namespace ornalume

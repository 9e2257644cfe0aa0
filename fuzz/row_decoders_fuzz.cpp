// SPDX-License-Identifier: MIT
// The row readers of PNG, TIFF and WebP (the first byte picks one, the rest is the file), each
// checked against the whole-picture decoder of its type: the rows must keep the sink's order (at
// most 8 asked for past the last told, never one twice, Begin first), a file both read must give
// the same pixels, and a TIFF read from an open file what its bytes give. The settling step on
// top (colour, metadata) runs on the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/png_codec.h"
#include "compose/codec/tiff_codec.h"
#include "compose/codec/webp_codec.h"

namespace {

constexpr int64_t kFuzzPixelLimit = int64_t{1} << 22;

// Keeps the rows as a picture and stops the run at the first break of the sink's rules.
class CheckingSink final : public ornalume::RowSink {
 public:
  bool Begin(int width, int height) override {
    if (begun_ || width <= 0 || height <= 0)
      __builtin_trap();
    begun_ = true;
    return picture.Resize(width, height);
  }
  uint8_t* Row(int y) override {
    if (!begun_ || y != asked_ || y >= picture.Height() || y - done_ >= 8)
      __builtin_trap();
    ++asked_;
    return picture.Row(y);
  }
  void RowsDone(int end) override {
    if (end <= done_ || end > asked_)
      __builtin_trap();
    done_ = end;
  }
  bool Complete() const { return begun_ && done_ == picture.Height(); }
  ornalume::RasterImage picture;

 private:
  bool begun_ = false;
  int asked_ = 0;
  int done_ = 0;
};

bool SamePixels(const ornalume::RasterImage& a, const ornalume::RasterImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * 3) != 0)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t selector = data[0];
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  const ornalume::ImageHeader header = ornalume::ReadImageHeaderMemory(bytes);
  // Legitimately huge pictures only slow the search down.
  if (int64_t{header.width} * header.height > kFuzzPixelLimit)
    return 0;
  const ornalume::ImageFileType types[] = {ornalume::ImageFileType::Png, ornalume::ImageFileType::Tiff,
                                           ornalume::ImageFileType::Webp};
  const ornalume::ImageFileType type = types[selector % 3];
  if (!ornalume::CheckRowReading(type, bytes).readable)
    return 0;
  CheckingSink rows;
  ornalume::RasterImage whole;
  ornalume::CodecResult byRows;
  ornalume::CodecResult byWhole;
  switch (type) {
    case ornalume::ImageFileType::Png:
      byRows = ornalume::DecodePngRows(bytes, rows, nullptr);
      byWhole = ornalume::DecodePngMemory(bytes, whole);
      break;
    case ornalume::ImageFileType::Tiff:
      byRows = ornalume::DecodeTiffRows(bytes, rows, nullptr);
      byWhole = ornalume::DecodeTiffMemory(bytes, whole);
      break;
    default:
      byRows = ornalume::DecodeWebpRows(bytes, rows, nullptr);
      byWhole = ornalume::DecodeWebpMemory(bytes, whole);
      break;
  }
  if (byRows.ok() && (!rows.Complete() || (byWhole.ok() && !SamePixels(rows.picture, whole))))
    __builtin_trap();
  // The row road must not refuse what the whole one reads (the pipeline would fall back, but a
  // difference here is worth knowing of).
  if (byWhole.ok() && !byRows.ok())
    __builtin_trap();
  // A TIFF read from the open file gives what its bytes in memory give.
  if (type == ornalume::ImageFileType::Tiff && !bytes.empty()) {
    std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (file != nullptr) {
      CheckingSink fromFile;
      const ornalume::CodecResult read = ornalume::DecodeTiffFileRows(file, fromFile, nullptr);
      std::fclose(file);
      if (read.ok() != byRows.ok() || (read.ok() && !SamePixels(fromFile.picture, rows.picture)))
        __builtin_trap();
    }
  }
  CheckingSink settled;
  ornalume::SourceInfo info;
  (void)ornalume::DecodeImageRows("fuzz", type, bytes, settled, &info);
  return 0;
}

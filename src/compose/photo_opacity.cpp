// SPDX-License-Identifier: MIT
#include "compose/photo_opacity.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "compose/codec/byte_source.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/png_codec.h"
#include "compose/codec/webp_codec.h"

namespace ornalume {

// Decides from the name alone, the way the decoder is chosen; the file is not opened.
bool MayCarryOpacity(std::string_view path) {
  const ImageFileType type = DecoderForName(path);
  return type == ImageFileType::Png || type == ImageFileType::Webp;
}

bool LoadPhotoOpacity(const std::string& path, AlphaMask& mask) {
  const ImageFileType type = DecoderForName(path);
  if (type != ImageFileType::Png && type != ImageFileType::Webp)
    return false;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes).ok())
    return false;
  bool has = false;
  if (type == ImageFileType::Png) {
    const PngPictureResult png = DecodePngOpacityMemory(bytes, mask);
    has = png.result.ok() && png.has_alpha;
  } else {
    // has is read only after the call, as the decoder's report of whether an alpha plane was
    // found.
    has = DecodeWebpOpacityMemory(bytes, mask, has).ok() && has;
  }
  if (!has)
    return false;
  // A plane that is fully opaque counts as none, so callers can skip blending it.
  for (int y = 0; y < mask.Height(); ++y) {
    const uint8_t* row = mask.Row(y);
    if (std::any_of(row, row + mask.Width(), [](uint8_t a) { return a != 255; }))
      return true;
  }
  return false;
}

bool TurnOpacity(AlphaMask& mask, int code) {
  const int w = mask.Width();
  const int h = mask.Height();
  switch (code) {
    case 0:
      return true;
    case 2:
      // Half turn in place: row top is swapped with row bottom reversed. With an odd height, the
      // middle row is only reversed; for h = 3, rows 0 and 2 trade places and row 1 is reversed.
      for (int top = 0, bottom = h - 1; top <= bottom; ++top, --bottom) {
        uint8_t* a = mask.Row(top);
        uint8_t* b = mask.Row(bottom);
        if (top == bottom) {
          std::reverse(a, a + w);
          break;
        }
        for (int x = 0; x < w; ++x)
          std::swap(a[x], b[w - 1 - x]);
      }
      return true;
    case 1:
    case 3: {
      AlphaMask turned;
      // The copy is h wide and w high. The mask is replaced only after the copy is complete.
      if (!turned.Resize(h, w))
        return false;
      for (int y = 0; y < w; ++y) {
        uint8_t* d = turned.Row(y);
        for (int x = 0; x < h; ++x)
          d[x] = code == 1 ? mask.Row(h - 1 - x)[y] : mask.Row(x)[w - 1 - y];
      }
      mask = std::move(turned);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ornalume

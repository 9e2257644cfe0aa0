// SPDX-License-Identifier: MIT
#include "compose/orientation.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "compose/codec/exif_orientation.h"
#include "compose/codec/image_reader.h"
#include "compose/rotate.h"

namespace ornalume {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void MirrorLeftRight(RasterImage& image) {
  const int w = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* row = image.Row(y);
    for (int a = 0, b = w - 1; a < b; ++a, --b)
      std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
  }
}

void MirrorTopBottom(RasterImage& image) {
  const size_t bytes = static_cast<size_t>(image.Width()) * 3;
  for (int a = 0, b = image.Height() - 1; a < b; ++a, --b)
    std::swap_ranges(image.Row(a), image.Row(a) + bytes, image.Row(b));
}

}  // namespace

PixelPlace PlaceAfterOrientation(int orientation, int width, int height, int x, int y) {
  switch (orientation) {
    case 2:
      return {width - 1 - x, y};
    case 3:
      return {width - 1 - x, height - 1 - y};
    case 4:
      return {x, height - 1 - y};
    case 5:
      return {y, x};
    case 6:
      return {height - 1 - y, x};
    case 7:
      return {height - 1 - y, width - 1 - x};
    case 8:
      return {y, width - 1 - x};
    default:
      return {x, y};
  }
}

void PlaceRowsTurned(int orientation, int width, int height, int top, const uint8_t* const* rows, int count,
                     uint8_t* upright, std::ptrdiff_t stride) {
  // Where a stored pixel lands moves by a fixed step along a stored row and down a column.
  const PixelPlace origin = PlaceAfterOrientation(orientation, width, height, 0, top);
  const PixelPlace right = PlaceAfterOrientation(orientation, width, height, width > 1 ? 1 : 0, top);
  const PixelPlace below = PlaceAfterOrientation(orientation, width, height, 0, count > 1 ? top + 1 : top);
  const std::ptrdiff_t alongRow = (right.y - origin.y) * stride + 3 * (right.x - origin.x);
  const std::ptrdiff_t downColumn = (below.y - origin.y) * stride + 3 * (below.x - origin.x);
  uint8_t* first = upright + origin.y * stride + 3 * static_cast<std::ptrdiff_t>(origin.x);
  if ((downColumn == 3 || downColumn == -3) && count > 1) {
    // A quarter turn: the pixels of one stored column land side by side in one upright row. They
    // are moved 4 bytes at a time in the order of their addresses, each spare byte landing on the
    // next pixel just before that one is written; the pixel at the end of the run, and every
    // pixel of the last stored column (whose 4th byte would be read past its row), take 3.
    const int lowest = downColumn > 0 ? 0 : count - 1;  // the row whose pixel lies leftmost
    const int step = downColumn > 0 ? 1 : -1;
    uint8_t* start = first + lowest * downColumn;
    for (int x = 0; x < width; ++x) {
      uint8_t* target = start + x * alongRow;
      const std::ptrdiff_t from = 3 * static_cast<std::ptrdiff_t>(x);
      const int wide = x + 1 < width ? count - 1 : 0;
      int i = lowest;
      for (int k = 0; k < wide; ++k, i += step, target += 3)
        std::memcpy(target, rows[i] + from, 4);
      for (int k = wide; k < count; ++k, i += step, target += 3)
        std::memcpy(target, rows[i] + from, 3);
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    uint8_t* target = first + x * alongRow;
    for (int i = 0; i < count; ++i) {
      const uint8_t* pixel = rows[i] + 3 * x;
      target[0] = pixel[0];
      target[1] = pixel[1];
      target[2] = pixel[2];
      target += downColumn;
    }
  }
}

int CombineOrientation(int orientation, int rotation) {
  constexpr int kRotationAsOrientation[4] = {1, 6, 3, 8};
  const int first = orientation >= 1 && orientation <= 8 ? orientation : kOrientationNormal;
  const int second = kRotationAsOrientation[rotation & 3];
  // The eight codes differ on where three corners of a picture with unequal sides go, so the
  // code that sends them where the two steps do is the combined one.
  constexpr int kW = 3;
  constexpr int kH = 2;
  const auto both = [&](int x, int y) {
    const PixelPlace mid = PlaceAfterOrientation(first, kW, kH, x, y);
    const bool swapped = OrientationSwapsSides(first);
    return PlaceAfterOrientation(second, swapped ? kH : kW, swapped ? kW : kH, mid.x, mid.y);
  };
  for (int code = 1; code <= 8; ++code) {
    bool same = true;
    for (const PixelPlace probe : {PixelPlace{0, 0}, PixelPlace{kW - 1, 0}, PixelPlace{0, kH - 1}}) {
      const PixelPlace want = both(probe.x, probe.y);
      const PixelPlace got = PlaceAfterOrientation(code, kW, kH, probe.x, probe.y);
      same = same && want.x == got.x && want.y == got.y;
    }
    if (same)
      return code;
  }
  return kOrientationNormal;  // not reached: the eight codes are closed under composition
}

std::optional<int> ReadJpegOrientation(std::FILE* file) {
  if (std::fgetc(file) != 0xFF || std::fgetc(file) != 0xD8)
    return std::nullopt;
  // A real file has a handful of segments before its picture; a long run of them is damage.
  for (int segments = 0; segments < 256; ++segments) {
    int c = std::fgetc(file);
    if (c != 0xFF)
      return std::nullopt;
    while (c == 0xFF)
      c = std::fgetc(file);  // fill bytes
    if (c == EOF || c == 0xD9 || c == 0xDA)
      return std::nullopt;  // end of image, or the picture data begins: no EXIF in front of it
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7))
      continue;  // markers without a length
    const int hi = std::fgetc(file);
    const int lo = std::fgetc(file);
    if (hi == EOF || lo == EOF)
      return std::nullopt;
    const long length = (hi << 8 | lo) - 2;
    if (length < 0)
      return std::nullopt;
    if (c == 0xE1 && length >= 6) {
      std::vector<uint8_t> payload(static_cast<size_t>(length));
      if (std::fread(payload.data(), 1, payload.size(), file) != payload.size())
        return std::nullopt;
      if (const auto value = ExifOrientation(payload))
        return value;
      continue;  // an XMP APP1 or one without the value; a later one may hold it
    }
    if (std::fseek(file, length, SEEK_CUR) != 0)
      return std::nullopt;
  }
  return std::nullopt;
}

namespace {

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

std::optional<int> TiffFileOrientation(const std::string& path) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options)
    return std::nullopt;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  // Opening reads the first directory only, not the pixels.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "r", options.get()));
  if (!tif)
    return std::nullopt;
  uint16_t value = 0;
  if (TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &value) != 1)
    return std::nullopt;
  return value;
}

}  // namespace

bool OrientationTurns(int orientation) {
  return orientation >= 2 && orientation <= 8;
}

bool OrientationSwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

bool ApplyOrientation(RasterImage& image, int orientation, RasterImage* scratch) {
  RasterImage local;
  RasterImage& spare = scratch != nullptr ? *scratch : local;
  switch (orientation) {
    case 2:
      MirrorLeftRight(image);
      return true;
    case 3:
      return RotateQuarterTurns(image, 2, spare);
    case 4:
      MirrorTopBottom(image);
      return true;
    case 5:  // a clockwise quarter turn, then the left-right mirror
      if (!RotateQuarterTurns(image, 1, spare))
        return false;
      MirrorLeftRight(image);
      return true;
    case 6:
      return RotateQuarterTurns(image, 1, spare);
    case 7:  // a counter-clockwise quarter turn, then the left-right mirror
      if (!RotateQuarterTurns(image, 3, spare))
        return false;
      MirrorLeftRight(image);
      return true;
    case 8:
      return RotateQuarterTurns(image, 3, spare);
    default:
      return true;
  }
}

int ReadPhotoOrientation(const std::string& path) {
  std::optional<int> value;
  switch (DecoderForName(path)) {
    case ImageFileType::Jpeg: {
      std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
      if (file)
        value = ReadJpegOrientation(file.get());
      break;
    }
    case ImageFileType::Tiff:
      value = TiffFileOrientation(path);
      break;
    default:
      break;
  }
  return value && *value >= 1 && *value <= 8 ? *value : kOrientationNormal;
}

int OrientationAfterDecode(ImageFileType decoder, int orientation) {
  if (!OrientationTurns(orientation))
    return kOrientationNormal;
  if (decoder != ImageFileType::Tiff)
    return orientation;
  // The TIFF reader asks libtiff for top-left rows, which mirrors 2 and 6 left-right, turns 3 and
  // 7 by a half turn and mirrors 4 and 8 top-bottom. What is left of each code after that step:
  // 2..4 are done; 5 was left alone; 6 after a left-right mirror and 8 after a top-bottom one
  // both still need the other diagonal; 7 after a half turn needs the main diagonal.
  switch (orientation) {
    case 5:
    case 7:
      return 5;
    case 6:
    case 8:
      return 7;
    default:
      return kOrientationNormal;
  }
}

}  // namespace ornalume

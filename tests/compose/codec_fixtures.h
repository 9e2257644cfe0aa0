// SPDX-License-Identifier: MIT
// Small pictures made in code, written by the reference libraries or byte by byte, so that the
// readers are checked against files they did not write themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume::testing {

using Bytes = std::vector<uint8_t>;

// A colourful, deterministic picture: every pixel differs from its neighbours.
Bgr PatternPixel(int x, int y);
RasterImage PatternImage(int width, int height);
// A smooth picture that survives lossy compression within a few levels.
RasterImage SmoothImage(int width, int height);

// Largest difference of any byte between two pictures of the same size (-1 when sizes differ).
int MaxDifference(const RasterImage& a, const RasterImage& b);

// A fresh folder under the temporary folder, removed with its content on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Appends from to to. Out of line: GCC 12 warns wrongly about inlined inserts into vectors of
// a size it can see.
void Append(Bytes& to, const Bytes& from);

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// PNG through libpng. rows hold the samples exactly as PNG stores them (big-endian 16-bit,
// packed sub-byte samples); palette is RGB triples; trns the raw tRNS chunk.
struct PngFixture {
  int width = 0;
  int height = 0;
  int color_type = 2;
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<Bytes> rows;
  Bytes palette = {};
  Bytes trns;
  Bytes icc = {};        // an iCCP chunk's profile
  Bytes exif = {};       // an eXIf chunk
  std::string xmp = {};  // an iTXt chunk named XML:com.adobe.xmp
};
Bytes MakePng(const PngFixture& fixture);

// JPEG through libjpeg. samples are interleaved in the input colour space (1, 3 or 4 per pixel).
struct JpegFixture {
  int width = 0;
  int height = 0;
  int components = 3;        // 1 grey, 3 RGB, 4 CMYK
  bool ycck = false;         // store 4-component input as YCCK
  bool adobe_marker = true;  // libjpeg's default for 4 components: samples stored inverted
  bool progressive = false;
  int quality = 100;
  int density_unit = 0;  // 0 none (aspect only), 1 dpi, 2 dpcm
  int x_density = 1;
  int y_density = 1;
  Bytes samples;
  std::vector<JpegSegment> segments;  // written after the JFIF header
};
Bytes MakeJpeg(const JpegFixture& fixture);
// Interleaved RGB samples of a picture (for JpegFixture::samples).
Bytes RgbSamples(const RasterImage& image);

// An APP1 EXIF payload whose first IFD holds Orientation = value and one more tag after it.
Bytes ExifWithOrientation(int value, bool big_endian);

// TIFF through libtiff: 8-bit RGB (optionally LZW) or 8-bit grey; an Orientation tag when
// orientation is not 0.
Bytes MakeTiff(const RasterImage& image, bool grey, bool lzw, int orientation = 0);

// 8-bit RGB TIFF in LZW-compressed square tiles of this side (a multiple of 16).
Bytes MakeTiledTiff(const RasterImage& image, int tile);

// TIFF through libtiff from rows already packed as the file stores them (bits per sample,
// samples per pixel, photometric and extra-sample kind as TIFF numbers them).
struct TiffRowsFixture {
  int width = 0;
  int bits = 8;
  int samples = 1;
  int photometric = 1;   // 1 min-is-black, 2 RGB
  int extra_sample = 0;  // 0 none, 1 associated alpha, 2 unassociated alpha
  bool lzw = false;
  // With separate planes (PlanarConfiguration 2) rows holds every row of the first sample,
  // then every row of the next, each one sample per pixel.
  bool separate_planes = false;
  std::vector<Bytes> rows;
  Bytes icc = {};  // tag 34675
};
Bytes MakeTiffRows(const TiffRowsFixture& fixture);

// BMP byte by byte: header_size 12 (OS/2), 40, 108; palette as BGR(A) entries of the right
// size; masks placed after a 40-byte header or inside a larger one; pixels already in the
// stored layout (rows padded, bottom-up unless top_down, or RLE codes).
struct BmpFixture {
  int header_size = 40;
  int width = 0;
  int height = 0;
  int bits = 24;
  uint32_t compression = 0;
  bool top_down = false;
  Bytes palette = {};
  std::vector<uint32_t> masks = {};
  Bytes pixels = {};
};
Bytes MakeBmp(const BmpFixture& fixture);
// Packs palette indices, one row per vector entry, into padded BMP rows (1, 4 or 8 bits).
Bytes PackBmpRows(const std::vector<std::vector<int>>& rows, int bits, bool bottom_up);

}  // namespace ornalume::testing

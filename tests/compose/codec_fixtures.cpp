// SPDX-License-Identifier: MIT
#include "compose/codec_fixtures.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace ornalume::testing {

// Each channel is its own mix of x and y, wrapped to 0..255 by the uint8_t cast, so neighbouring
// pixels differ in at least one channel. For example (1, 0) gives b = 37, g = 5 + 3 = 8, and r =
// (1 ^ 0) * 29 + 100 = 129.
Bgr PatternPixel(int x, int y) {
  return {static_cast<uint8_t>(x * 37 + y * 11), static_cast<uint8_t>(x * 5 + y * 71 + 3),
          static_cast<uint8_t>((x ^ y) * 29 + 100)};
}

RasterImage PatternImage(int width, int height) {
  RasterImage image;
  // A failed Resize is only recorded as a test failure; the picture is still filled and returned,
  // so the caller's checks go on to report the effect.
  EXPECT_TRUE(image.Resize(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y, PatternPixel(x, y));
  return image;
}

// Blue ramps from 0 to 255 across x, green from 0 to 255 down y, and red stays at 128. The max(1,
// ...) keeps a one-pixel-wide or one-pixel-tall picture from dividing by zero. With width 8, x = 3
// gives 765 / 7 = 109 and x = 7 gives 255.
RasterImage SmoothImage(int width, int height) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.SetPixel(x, y,
                     {static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
                      static_cast<uint8_t>(y * 255 / std::max(1, height - 1)), static_cast<uint8_t>(128)});
  return image;
}

int MaxDifference(const RasterImage& a, const RasterImage& b) {
  // Callers treat -1 as "not comparable", which no real byte difference can produce, because
  // differences run from 0 to 255.
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return -1;
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int i = 0; i < a.Width() * 3; ++i)
      worst = std::max(worst, std::abs(a.Row(y)[i] - b.Row(y)[i]));
  return worst;
}

TempDir::TempDir() {
  std::random_device rd;
  // Two random_device draws are glued together so that test processes running at the same time get
  // distinct folders.
  path_ = std::filesystem::temp_directory_path() /
          ("ornalume-codec-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor; leftovers
  // are simply left behind.
  std::filesystem::remove_all(path_, ec);
}

void Append(Bytes& to, const Bytes& from) {
  to.insert(to.end(), from.begin(), from.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // ASSERT_TRUE in a void helper only returns from this helper. The calling test keeps running and
  // then reads whatever was written.
  ASSERT_TRUE(out.good()) << path;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector, because the stream iterator starts at
  // end-of-stream.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- PNG ----

namespace {
void PngAppend(png_structp png, png_bytep data, size_t length) {
  // The I/O pointer is the Bytes registered by png_set_write_fn in MakePng; every block libpng
  // emits is appended to it.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Output goes to memory, so a flush has nothing to do, but libpng still needs a callback.
void PngFlush(png_structp) {}
}  // namespace

Bytes MakePng(const PngFixture& fixture) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by long-jumping here, so this must be set before any call that can fail.
  // The struct is destroyed, the failure is recorded, and an empty vector is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng refused the fixture";
    return {};
  }
  png_set_write_fn(png, &out, PngAppend, PngFlush);
  png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bit_depth, fixture.color_type,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // RGB triples are grouped three bytes at a time; a trailing partial triple is dropped.
  for (size_t i = 0; i + 2 < fixture.palette.size(); i += 3)
    palette.push_back({fixture.palette[i], fixture.palette[i + 1], fixture.palette[i + 2]});
  if (!palette.empty())
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!fixture.trns.empty()) {
    // For palette pictures the tRNS bytes are per-entry alphas. Otherwise the first two bytes form
    // one big-endian 16-bit key, used for grey and for all three RGB channels alike, so trns needs
    // at least two bytes in that case.
    if (fixture.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, fixture.trns.data(), static_cast<int>(fixture.trns.size()), nullptr);
    } else {
      png_color_16 key{};
      key.gray = static_cast<png_uint_16>(fixture.trns[0] << 8 | fixture.trns[1]);
      key.red = key.gray;
      key.green = key.gray;
      key.blue = key.gray;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  if (!fixture.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(fixture.exif.size()),
                   const_cast<png_bytep>(fixture.exif.data()));
  png_text text{};
  // The XMP goes in as an uncompressed iTXt entry under the XMP keyword; itxt_length carries its
  // byte count.
  if (!fixture.xmp.empty()) {
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("XML:com.adobe.xmp");
    text.text = const_cast<png_charp>(fixture.xmp.c_str());
    text.itxt_length = fixture.xmp.size();
    png_set_text(png, info, &text, 1);
  }
  if (!fixture.icc.empty())
    png_set_iCCP(png, info, "fixture", PNG_COMPRESSION_TYPE_BASE, fixture.icc.data(),
                 static_cast<png_uint_32>(fixture.icc.size()));
  // The header chunks must be written before the rows; the rows must number height and match the
  // stored layout exactly.
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // libpng takes non-const row pointers, hence the const_cast over the fixture's rows.
  for (const Bytes& r : fixture.rows)
    rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// ---- JPEG ----

namespace {
struct TestJpegError {
  // pub is the first member, so the jpeg_error_mgr pointer libjpeg hands to the error handler can
  // be cast back to the whole struct to reach jump.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};
// Replaces libjpeg's error_exit, which by default ends the process, with a jump back into
// MakeJpeg's setjmp.
[[noreturn]] void TestJpegExit(j_common_ptr c) {
  std::longjmp(reinterpret_cast<TestJpegError*>(c->err)->jump, 1);
}
}  // namespace

Bytes MakeJpeg(const JpegFixture& fixture) {
  jpeg_compress_struct cinfo{};
  TestJpegError err{};
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = TestJpegExit;
  // jpeg_mem_dest allocates and grows this buffer with malloc, so it is released with free on both
  // the error and the success path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    ADD_FAILURE() << "libjpeg refused the fixture";
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = fixture.width;
  cinfo.image_height = fixture.height;
  cinfo.input_components = fixture.components;
  // One component is grey and three are RGB; any other count is passed as CMYK input.
  cinfo.in_color_space = fixture.components == 1   ? JCS_GRAYSCALE
                         : fixture.components == 3 ? JCS_RGB
                                                   : JCS_CMYK;
  // jpeg_set_defaults picks defaults from in_color_space, so it must come after that is set and
  // before the overrides below.
  jpeg_set_defaults(&cinfo);
  if (fixture.components == 4) {
    // Four-component input is stored either as YCCK or as plain CMYK. The Adobe marker is what
    // tells a reader about the inverted-sample convention that the fixture's samples follow.
    jpeg_set_colorspace(&cinfo, fixture.ycck ? JCS_YCCK : JCS_CMYK);
    cinfo.write_Adobe_marker = fixture.adobe_marker ? TRUE : FALSE;
  }
  jpeg_set_quality(&cinfo, fixture.quality, TRUE);
  if (fixture.progressive)
    jpeg_simple_progression(&cinfo);
  cinfo.density_unit = static_cast<UINT8>(fixture.density_unit);
  cinfo.X_density = static_cast<UINT16>(fixture.x_density);
  cinfo.Y_density = static_cast<UINT16>(fixture.y_density);
  // The JFIF header is written for grey and RGB only; four-component output has no JFIF header.
  cinfo.write_JFIF_header = fixture.components != 4;
  jpeg_start_compress(&cinfo, TRUE);
  // Markers can only be written after jpeg_start_compress has emitted the file header and before
  // the first scanline.
  for (const JpegSegment& s : fixture.segments)
    jpeg_write_marker(&cinfo, s.marker, s.data.data(), static_cast<unsigned>(s.data.size()));
  // samples must hold height * width * components bytes; each scanline is read from its own offset
  // into that buffer.
  const size_t stride = static_cast<size_t>(fixture.width) * fixture.components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(fixture.samples.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The encoded bytes are copied out before the malloc'd buffer is freed.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

Bytes RgbSamples(const RasterImage& image) {
  Bytes out;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      // Bgr keeps blue first, but the JPEG input wants R, G, B, so the channels are reordered per
      // pixel, top row first.
      out.insert(out.end(), {p.r, p.g, p.b});
    }
  return out;
}

Bytes ExifWithOrientation(int value, bool big_endian) {
  // The TIFF structure begins after the six-byte Exif prefix, and all its offsets count from the
  // byte-order mark.
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (big_endian) {
      b.insert(b.end(), {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    } else {
      b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    }
  };
  // A 32-bit value is written as two 16-bit halves, with the high half first for big-endian and
  // last for little-endian.
  auto u32 = [&](uint32_t v) {
    if (big_endian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  const uint8_t order = big_endian ? 'M' : 'I';
  b.push_back(order);
  b.push_back(order);
  // The magic 42 is followed by the first IFD offset 8, which is just past this eight-byte header.
  u16(42);
  u32(8);
  u16(2);       // two entries
  u16(0x010F);  // Make, ASCII, 4 bytes inline
  u16(2);
  u32(4);
  // Four ASCII bytes fill the value field exactly, so the string sits inline instead of at an
  // offset.
  b.insert(b.end(), {'A', 'c', 'm', 0});
  u16(0x0112);  // Orientation, SHORT, 1
  u16(3);
  u32(1);
  // A single SHORT occupies the first half of the four-byte value field; the zero after it pads
  // the rest.
  u16(static_cast<unsigned>(value));
  u16(0);
  u32(0);  // no next IFD
  return b;
}

// ---- TIFF ----

namespace {
struct TiffSink {
  // The growing in-memory file behind every libtiff callback below; pos is the cursor shared by
  // read, write and seek.
  Bytes data;
  toff_t pos = 0;
};
tmsize_t SinkRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  // The read is clamped to the bytes left after pos. At or past the end it copies nothing and
  // returns 0.
  const toff_t count = std::min<toff_t>(n, s->data.size() > s->pos ? s->data.size() - s->pos : 0);
  std::memcpy(buf, s->data.data() + s->pos, count);
  s->pos += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t SinkWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  // A write past the end grows the vector, and any gap left by an earlier seek beyond the end is
  // zero-filled.
  if (s->pos + n > s->data.size())
    s->data.resize(s->pos + n);
  std::memcpy(s->data.data() + s->pos, buf, n);
  s->pos += n;
  return n;
}
toff_t SinkSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSink*>(h);
  // SEEK_CUR and SEEK_END are relative; any other whence counts from 0. Seeking beyond the end is
  // allowed, and the next write fills the gap.
  s->pos = (whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->data.size() : 0) + off;
  return s->pos;
}
int SinkClose(thandle_t) {
  return 0;
}
toff_t SinkSize(thandle_t h) {
  return static_cast<TiffSink*>(h)->data.size();
}
int SinkMap(thandle_t, void**, toff_t*) {
  // Returning 0 refuses memory mapping, so libtiff falls back to the read callback.
  return 0;
}
void SinkUnmap(thandle_t, void*, toff_t) {}
}  // namespace

Bytes MakeTiff(const RasterImage& image, bool grey, bool lzw, int orientation) {
  TiffSink sink;
  TIFF* tif = TIFFClientOpen("fixture", "w", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize,
                             SinkMap, SinkUnmap);
  EXPECT_NE(tif, nullptr);
  if (tif == nullptr)
    return {};
  // The grey variant stores only the green channel of each pixel, which callers compare against.
  const int samples = grey ? 1 : 3;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.Width());
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.Height());
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  // Two rows per strip gives even small pictures several strips, so strip-to-strip handling is
  // exercised.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  if (orientation != 0)
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
  Bytes row(static_cast<size_t>(image.Width()) * samples);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      if (grey) {
        row[x] = p.g;
      } else {
        row[3 * x] = p.r;
        row[3 * x + 1] = p.g;
        row[3 * x + 2] = p.b;
      }
    }
    // Rows are written in order from y = 0, as compressed strips require; TIFFWriteScanline
    // returns 1 on success.
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
  }
  // TIFFClose writes the directory, so sink.data is only a complete file after this call.
  TIFFClose(tif);
  return sink.data;
}

Bytes MakeTiledTiff(const RasterImage& image, int tile) {
  TiffSink sink;
  TIFF* tif = TIFFClientOpen("fixture", "w", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize,
                             SinkMap, SinkUnmap);
  EXPECT_NE(tif, nullptr);
  if (tif == nullptr)
    return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.Width());
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.Height());
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
  Bytes buffer(static_cast<size_t>(tile) * tile * 3);
  for (int top = 0; top < image.Height(); top += tile) {
    for (int left = 0; left < image.Width(); left += tile) {
      // Edge tiles that overhang the picture keep zeros in their unused part, so each tile written
      // is full size.
      std::fill(buffer.begin(), buffer.end(), uint8_t{0});
      for (int y = 0; y < tile && top + y < image.Height(); ++y) {
        for (int x = 0; x < tile && left + x < image.Width(); ++x) {
          const Bgr p = image.Pixel(left + x, top + y);
          uint8_t* d = buffer.data() + (static_cast<size_t>(y) * tile + x) * 3;
          d[0] = p.r;
          d[1] = p.g;
          d[2] = p.b;
        }
      }
      // TIFFWriteTile returns -1 on failure and a byte count otherwise.
      EXPECT_GE(
          TIFFWriteTile(tif, buffer.data(), static_cast<uint32_t>(left), static_cast<uint32_t>(top), 0, 0),
          0);
    }
  }
  TIFFClose(tif);
  return sink.data;
}

Bytes MakeTiffRows(const TiffRowsFixture& f) {
  TiffSink sink;
  TIFF* tif = TIFFClientOpen("fixture", "w", &sink, SinkRead, SinkWrite, SinkSeek, SinkClose, SinkSize,
                             SinkMap, SinkUnmap);
  EXPECT_NE(tif, nullptr);
  if (tif == nullptr)
    return {};
  // With separate planes, rows holds samples × height entries, so the height is the quotient. For
  // example, 2 samples and 6 rows give height 3.
  const size_t height = f.separate_planes ? f.rows.size() / static_cast<size_t>(f.samples) : f.rows.size();
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<int>(height));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (!f.icc.empty())
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(f.icc.size()), f.icc.data());
  TIFFSetField(tif, TIFFTAG_COMPRESSION, f.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
  // One extra sample is declared, and its kind (associated or unassociated alpha) is taken
  // straight from the fixture.
  if (f.extra_sample != 0) {
    const uint16_t kind = static_cast<uint16_t>(f.extra_sample);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
  }
  for (size_t i = 0; i < f.rows.size(); ++i) {
    // Copied because TIFFWriteScanline takes a non-const buffer and the fixture's rows are const.
    Bytes row = f.rows[i];
    // Entry i goes to row i % height of plane i / height. With height 3, entry 4 is row 1 of plane
    // 1.
    const auto y = static_cast<uint32_t>(i % height);
    const auto sample = static_cast<uint16_t>(f.separate_planes ? i / height : 0);
    EXPECT_EQ(TIFFWriteScanline(tif, row.data(), y, sample), 1);
  }
  TIFFClose(tif);
  return sink.data;
}

// ---- BMP ----

Bytes MakeBmp(const BmpFixture& s) {
  // Built without the 14-byte file header, which is prepended once the header and palette sizes
  // are known.
  Bytes header;
  auto u16 = [&](uint32_t v) {
    header.insert(header.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(static_cast<uint32_t>(s.header_size));
  // The 12-byte header holds 16-bit width and height with no compression, top-down or mask fields.
  if (s.header_size == 12) {
    u16(static_cast<uint32_t>(s.width));
    u16(static_cast<uint32_t>(s.height));
    u16(1);
    u16(static_cast<uint32_t>(s.bits));
  } else {
    u32(static_cast<uint32_t>(s.width));
    // A negative height marks top-down rows; the cast stores it as its two's-complement 32-bit
    // pattern.
    u32(static_cast<uint32_t>(s.top_down ? -s.height : s.height));
    u16(1);
    u16(static_cast<uint32_t>(s.bits));
    u32(s.compression);
    u32(static_cast<uint32_t>(s.pixels.size()));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    // Larger headers hold four mask slots (missing ones are 0) and are then zero-padded to
    // header_size. For 108 that is 56 written bytes plus 52 zeros.
    if (s.header_size > 40) {
      for (size_t i = 0; i < 4; ++i)
        u32(i < s.masks.size() ? s.masks[i] : 0);
      header.resize(static_cast<size_t>(s.header_size), 0);
    } else {
      // After a 40-byte header the masks follow as separate fields, and they count towards the
      // pixel offset computed next.
      for (uint32_t m : s.masks)
        u32(m);
    }
  }
  // Pixels start after the 14-byte file header, the info header with any masks, and the palette.
  const uint32_t offset = static_cast<uint32_t>(14 + header.size() + s.palette.size());
  Bytes file = {'B', 'M'};
  const uint32_t total = offset + static_cast<uint32_t>(s.pixels.size());
  // File size, a reserved zero and the pixel offset, each little-endian 32-bit.
  for (uint32_t v : {total, 0u, offset})
    for (int shift = 0; shift < 32; shift += 8)
      file.push_back(static_cast<uint8_t>(v >> shift));
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), s.palette.begin(), s.palette.end());
  file.insert(file.end(), s.pixels.begin(), s.pixels.end());
  return file;
}

Bytes PackBmpRows(const std::vector<std::vector<int>>& rows, int bits, bool bottom_up) {
  Bytes out;
  const size_t width = rows.empty() ? 0 : rows[0].size();
  // Each row is padded to whole 32-bit words. For 9 pixels at 4 bits that is 36 bits, giving (36 +
  // 31) / 32 * 4 = 8 bytes.
  const size_t row_bytes = (width * bits + 31) / 32 * 4;
  for (size_t r = 0; r < rows.size(); ++r) {
    // For bottom_up the last given row is written first, so the first vector entry ends up as the
    // stored bottom row.
    const std::vector<int>& row = rows[bottom_up ? rows.size() - 1 - r : r];
    Bytes packed(row_bytes, 0);
    for (size_t x = 0; x < width; ++x) {
      const size_t bit = x * bits;
      // Pixels are packed from the high bit down: pixel x starts at bit x * bits and is shifted by
      // 8 - bits - bit % 8. At 4 bits, x = 1 has shift 0 and lands in the low nibble of byte 0.
      packed[bit / 8] |= static_cast<uint8_t>(row[x] << (8 - bits - bit % 8));
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace ornalume::testing

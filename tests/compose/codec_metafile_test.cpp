// SPDX-License-Identifier: MIT
// Enhanced metafiles through the renderer module; where the reader modules are looked for.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "compose/codec/heif_codec.h"
#include "compose/codec/image_header.h"
#include "compose/codec/image_reader.h"
#include "compose/codec/metafile_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

void U32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

struct Record {
  uint32_t type;
  std::vector<uint32_t> words;
};

// An enhanced metafile byte by byte: header with the given frame (hundredths of a millimetre)
// and device-pixel bounds, the records, then the end-of-file record.
Bytes Emf(int32_t frame_right, int32_t frame_bottom, int32_t bounds_right, int32_t bounds_bottom,
          const std::vector<Record>& records) {
  Bytes body;
  for (const Record& r : records) {
    U32(body, r.type);
    U32(body, static_cast<uint32_t>(8 + 4 * r.words.size()));
    for (uint32_t w : r.words)
      U32(body, w);
  }
  const Bytes eof = {14, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  Bytes b;
  U32(b, 1);
  U32(b, 88);
  for (int32_t v : {0, 0, bounds_right, bounds_bottom, 0, 0, frame_right, frame_bottom})
    U32(b, static_cast<uint32_t>(v));
  U32(b, 0x464D4520);  // " EMF"
  U32(b, 0x10000);
  U32(b, static_cast<uint32_t>(88 + body.size() + eof.size()));
  U32(b, static_cast<uint32_t>(records.size() + 2));
  U32(b, 2);  // handles (16 bits) and reserved
  for (uint32_t v : {0u, 0u, 0u, 1920u, 1080u, 508u, 286u})
    U32(b, v);
  testing::Append(b, body);
  testing::Append(b, eof);
  return b;
}

int32_t Hundredths(int pixels) {
  return static_cast<int32_t>(std::lround(pixels * 2540.0 / 96.0));
}

// A solid brush of the given colour (0x00BBGGRR), no pen, and a rectangle over (l, t, r, b).
std::vector<Record> FilledRectangle(uint32_t colour, int l, int t, int r, int b) {
  return {{39, {1, 0, colour, 0}},  // CreateBrushIndirect #1
          {37, {1}},                // SelectObject #1
          {37, {0x80000008}},       // SelectObject NULL_PEN
          {43, {uint32_t(l), uint32_t(t), uint32_t(r), uint32_t(b)}}};
}

TEST(EmfDecode, DrawsAtTheFramesSizeAtNinetySixDpi) {
  struct Case {
    const char* name;
    Bytes file;
    int width, height;
  };
  std::vector<Record> with_unknown = FilledRectangle(0x0000FF, 0, 0, 50, 20);
  with_unknown.insert(with_unknown.begin(), Record{0x7A, {1, 2, 3}});  // not a record type: skipped
  const Case cases[] = {
      {"frame", Emf(Hundredths(40), Hundredths(30), 39, 29, FilledRectangle(0x0000FF, 0, 0, 40, 30)), 40, 30},
      // The frame decides, not the device bounds.
      {"frame over bounds",
       Emf(Hundredths(50), Hundredths(20), 199, 99, FilledRectangle(0x0000FF, 0, 0, 200, 100)), 50, 20},
      {"unknown record", Emf(Hundredths(50), Hundredths(20), 49, 19, with_unknown), 50, 20},
      // No frame: the bounds in device pixels.
      {"bounds only", Emf(0, 0, 31, 15, FilledRectangle(0x0000FF, 0, 0, 32, 16)), 32, 16},
  };
  for (const Case& c : cases) {
    RasterImage out;
    const CodecResult r = DecodeEmfMemory(c.file, out);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    EXPECT_EQ(out.Width(), c.width) << c.name;
    EXPECT_EQ(out.Height(), c.height) << c.name;
    const Bgr centre = out.Pixel(c.width / 2, c.height / 2);
    EXPECT_GE(centre.r, 200) << c.name;
    EXPECT_LE(centre.g, 50) << c.name;
    EXPECT_LE(centre.b, 50) << c.name;
    const ImageHeader header = ReadImageHeaderMemory(c.file);
    EXPECT_EQ(header.type, ImageFileType::Emf) << c.name;
    EXPECT_EQ(header.width, c.width) << c.name;
    EXPECT_EQ(header.height, c.height) << c.name;
  }
  // A rectangle over the left half leaves the right half white.
  RasterImage out;
  ASSERT_TRUE(DecodeEmfMemory(
                  Emf(Hundredths(40), Hundredths(20), 39, 19, FilledRectangle(0xFF0000, 0, 0, 20, 20)), out)
                  .ok());
  EXPECT_EQ(out.Pixel(35, 10), kWhite);
  EXPECT_GE(out.Pixel(5, 10).b, 200);
}

TEST(EmfDecode, DamagedAndHostileFilesFailCleanly) {
  const Bytes good = Emf(Hundredths(40), Hundredths(30), 39, 29, FilledRectangle(0x0000FF, 0, 0, 40, 30));
  Bytes record_past_end = good;
  record_past_end[88 + 4] = 0xF0;  // the first record claims far more bytes than the file has
  record_past_end[88 + 6] = 0x0F;
  Bytes huge = good;
  huge[32] = 0xFF;  // frame of about 21 metres: beyond what we draw
  huge[33] = 0xFF;
  huge[34] = 0x1F;
  struct Case {
    const char* name;
    Bytes file;
    CodecError error;
  };
  for (const Case& c :
       {Case{"garbage", Bytes(100, 0x41), CodecError::kUnknownFormat},
        Case{"header only", Bytes(good.begin(), good.begin() + 40), CodecError::kUnknownFormat},
        Case{"huge frame", huge, CodecError::kTooLarge}}) {
    RasterImage out;
    EXPECT_EQ(DecodeEmfMemory(c.file, out).error, c.error) << c.name;
  }
  // Whatever the converter makes of a record running past the end, the call returns.
  RasterImage out;
  (void)DecodeEmfMemory(record_past_end, out);
  (void)DecodeEmfMemory(Bytes(good.begin(), good.end() - 30), out);
}

TEST(ReaderModules, AreLookedForBesideTheEngineAndTheExecutable) {
  struct Case {
    const char* name;
    std::vector<std::filesystem::path> places;
  };
  for (const Case& c :
       {Case{kMetafileModuleName, MetafileModuleLocations()}, Case{kHeifModuleName, HeifModuleLocations()}}) {
    ASSERT_FALSE(c.places.empty()) << c.name;
    for (const std::filesystem::path& p : c.places)
      EXPECT_EQ(p.filename(), c.name);
    // This test program is built beside the modules, as every program of ours is.
    EXPECT_TRUE(std::filesystem::exists(c.places.front())) << c.places.front();
  }
}

}  // namespace
}  // namespace ornalume

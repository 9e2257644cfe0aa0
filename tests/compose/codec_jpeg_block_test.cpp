// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compose/codec/exif_orientation.h"
#include "compose/codec/jpeg_block_encoder.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

// Every byte drawn at random: the hardest content for the DCT and the quantiser's rounding, and
// full-range values at the picture's edges.
RasterImage NoiseImage(int width, int height, uint32_t seed) {
  RasterImage image;
  EXPECT_TRUE(image.Resize(width, height));
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image.Row(y);
    for (int i = 0; i < 3 * width; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = static_cast<uint8_t>(seed >> 24);
    }
  }
  return image;
}

// An ICC profile chunk (one of one) whose header names the given colour space.
JpegSegment IccSegment(const char* space) {
  Bytes data(14 + 128, 0);
  const char tag[] = "ICC_PROFILE";
  for (size_t i = 0; i < sizeof tag; ++i)
    data[i] = static_cast<uint8_t>(tag[i]);
  data[12] = data[13] = 1;
  for (size_t i = 0; i < 4; ++i)
    data[14 + 16 + i] = static_cast<uint8_t>(space[i]);
  return {0xE2, data};
}

// Two sets covering what the writer does with carried segments: an EXIF orientation rewritten,
// an RGB profile kept, a segment too long to write skipped; a CMYK profile left out.
std::vector<JpegSegment> SegmentSet(int which) {
  if (which == 0) {
    JpegSegment exif{0xE1, testing::ExifWithOrientation(6, false)};
    JpegSegment oversized{0xFE, Bytes(70000, 'x')};
    return {exif, IccSegment("RGB "), oversized, {0xFE, {'b', 'l', 'o', 'c', 'k'}}};
  }
  return {IccSegment("CMYK"), {0xFE, {'c', 'm', 'y', 'k'}}};
}

Bytes RowBytes(const RasterImage& picture, const JpegWriteParams& params) {
  EncodedBytes out;
  EXPECT_TRUE(EncodeJpegMemory(picture, params, out).ok());
  return Bytes(out.begin(), out.end());
}

// One way of handing a picture's areas to the encoder, then finishing it.
using Order = std::function<void(JpegBlockEncoder&, const RasterImage&)>;

struct NamedOrder {
  const char* name;
  Order take;
};

std::vector<NamedOrder> Orders() {
  return {
      {"whole at once",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         EXPECT_TRUE(e.TakeArea(p, {0, 0, p.Width(), p.Height()}).ok());
       }},
      // As a photo stored turned completes its output: columns from the right, growing.
      {"columns right to left",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         for (int x = p.Width(); x > -13; x -= 13)
           EXPECT_TRUE(e.TakeArea(p, {std::max(x, 0), 0, p.Width(), p.Height()}).ok());
       }},
      {"rows bottom to top",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         for (int y = p.Height(); y > -7; y -= 7)
           EXPECT_TRUE(e.TakeArea(p, {0, std::max(y, 0), p.Width(), p.Height()}).ok());
       }},
      // Strips that do not contain each other: blocks across their seams wait for Finish.
      {"separate strips",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         for (int y = 0; y < p.Height(); y += 21)
           EXPECT_TRUE(e.TakeArea(p, {0, y, p.Width(), y + 21}).ok());
       }},
      {"a rectangle left for last",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         e.LeaveForLast({p.Width() / 3, p.Height() / 4, p.Width() / 3 + 5, p.Height() / 2 + 1});
         EXPECT_TRUE(e.TakeArea(p, {0, 0, p.Width(), p.Height()}).ok());
       }},
      // Areas reaching past the picture count only their part inside it.
      {"rows growing down past the edges",
       [](JpegBlockEncoder& e, const RasterImage& p) {
         for (int y = 0; y < p.Height() + 20; y += 11)
           EXPECT_TRUE(e.TakeArea(p, {-8, -30, p.Width() + 9, y}).ok());
       }},
      {"nothing until Finish", [](JpegBlockEncoder&, const RasterImage&) {}},
  };
}

// The area orders that leave blocks waiting are finished on three threads.
int FinishThreads(const char* order) {
  return std::string(order) == "nothing until Finish" || std::string(order) == "separate strips" ? 3 : 1;
}

TEST(JpegBlockEncoder, GivesTheRowEncoderBytesForAnySizeQualityAndOrder) {
  const int sizes[][2] = {{1, 1}, {7, 5}, {16, 16}, {17, 33}, {100, 37}, {333, 257}, {48, 2}};
  const int qualities[] = {1, 50, 75, 95, 100};
  const std::vector<NamedOrder> orders = Orders();
  int run = 0;
  for (const auto& size : sizes) {
    for (const bool noisy : {true, false}) {
      const RasterImage picture =
          noisy ? NoiseImage(size[0], size[1], static_cast<uint32_t>(size[0] * 7 + size[1]))
                : testing::SmoothImage(size[0], size[1]);
      for (const int quality : qualities) {
        for (const bool progressive : {false, true}) {
          JpegWriteParams params;
          params.quality = quality;
          params.progressive = progressive;
          params.density = {72 + quality, 300};
          params.segments = SegmentSet(run++ % 2);
          const Bytes expected = RowBytes(picture, params);
          for (const NamedOrder& order : orders) {
            for (const VectorPath path : {VectorPath::kBest, VectorPath::kPortable}) {
              EncodedBytes out;
              JpegBlockEncoder encoder;
              ASSERT_TRUE(encoder.Start(picture.Width(), picture.Height(), params, out, path).ok());
              order.take(encoder, picture);
              ASSERT_TRUE(encoder.Finish(picture, FinishThreads(order.name)).ok());
              EXPECT_FALSE(encoder.Running());
              ASSERT_EQ(Bytes(out.begin(), out.end()), expected)
                  << size[0] << "x" << size[1] << (noisy ? " noisy" : " smooth") << " quality " << quality
                  << (progressive ? " progressive" : " baseline") << ", " << order.name
                  << (path == VectorPath::kBest ? "" : ", portable");
            }
          }
        }
      }
    }
  }
}

// Pixels drawn over a block after it was taken reach the file when its area is left for last
// then, and the orientation in the carried EXIF is the one written.
TEST(JpegBlockEncoder, ABlockLeftForLastAfterItWasTakenIsTakenAgain) {
  RasterImage picture = NoiseImage(90, 70, 5);
  JpegWriteParams params;
  params.segments = SegmentSet(0);
  EncodedBytes out;
  JpegBlockEncoder encoder;
  ASSERT_TRUE(encoder.Start(90, 70, params, out).ok());
  ASSERT_TRUE(encoder.TakeArea(picture, {0, 0, 90, 70}).ok());
  encoder.LeaveForLast({20, 20, 40, 30});
  picture.Fill({20, 20, 40, 30}, Bgr{10, 200, 30});
  ASSERT_TRUE(encoder.Finish(picture).ok());
  EXPECT_EQ(Bytes(out.begin(), out.end()), RowBytes(picture, params));
  RasterImage decoded;
  SourceInfo info;
  ASSERT_TRUE(DecodeJpegMemory(Bytes(out.begin(), out.end()), 1, decoded, &info).ok());
  ASSERT_FALSE(info.segments.empty());
  EXPECT_EQ(ExifOrientation(info.segments[0].data), 1);
}

TEST(JpegBlockEncoder, MisuseFailsAndLeavesNoBytes) {
  const RasterImage picture = NoiseImage(40, 30, 9);
  const RasterImage other = NoiseImage(30, 40, 9);
  EncodedBytes out;
  JpegBlockEncoder encoder;
  // Not started.
  EXPECT_FALSE(encoder.Finish(picture).ok());
  EXPECT_FALSE(encoder.TakeArea(picture, {0, 0, 40, 30}).ok());
  EXPECT_FALSE(encoder.Running());
  // Sizes no JPEG holds.
  EXPECT_FALSE(encoder.Start(0, 30, {}, out).ok());
  EXPECT_FALSE(encoder.Start(70000, 30, {}, out).ok());
  EXPECT_FALSE(encoder.Running());
  // Abandoned half-way: nothing more is accepted, and a new start encodes afresh.
  ASSERT_TRUE(encoder.Start(40, 30, {}, out).ok());
  ASSERT_TRUE(encoder.TakeArea(picture, {0, 0, 20, 30}).ok());
  encoder.Abandon();
  EXPECT_FALSE(encoder.Running());
  EXPECT_FALSE(encoder.Finish(picture).ok());
  ASSERT_TRUE(encoder.Start(40, 30, {}, out).ok());
  ASSERT_TRUE(encoder.Finish(picture).ok());
  EXPECT_EQ(Bytes(out.begin(), out.end()), RowBytes(picture, {}));
  // A picture of another size than the one started: refused, and the encode fails for good.
  ASSERT_TRUE(encoder.Start(40, 30, {}, out).ok());
  EXPECT_FALSE(encoder.TakeArea(other, {0, 0, 30, 40}).ok());
  EXPECT_FALSE(encoder.Finish(picture).ok());
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(encoder.Running());
  ASSERT_TRUE(encoder.Start(40, 30, {}, out).ok());
  EXPECT_FALSE(encoder.Finish(other).ok());
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(encoder.Running());
}

}  // namespace
}  // namespace ornalume

// SPDX-License-Identifier: MIT
// The output writers against the reference decoders: libpng and libtiff in this process, dwebp,
// avifdec and djxl as the tools their projects ship. Lossless outputs come back exact, lossy ones
// close.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/output_encoder.h"
#include "compose/codec/png_writer.h"
#include "compose/codec/tiff_writer.h"
#include "compose/codec/webp_writer.h"
#include "compose/codec_fixtures.h"

extern char** environ;

namespace ornalume {
namespace {

using namespace ornalume::testing;

bool ToolAvailable(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0)
      return true;
  }
  return false;
}

// Runs a tool with its arguments (no shell); its exit status, or -1 when it did not run.
int RunTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

RasterImage DecodeWithLibpng(const EncodedBytes& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RasterImage out;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return out;
  image.format = PNG_FORMAT_BGR;
  if (!out.Resize(static_cast<int>(image.width), static_cast<int>(image.height)) ||
      !png_image_finish_read(&image, nullptr, out.Row(0), static_cast<png_int_32>(out.Stride()), nullptr)) {
    png_image_free(&image);
    return RasterImage();
  }
  return out;
}

RasterImage DecodeWithLibtiff(const std::string& path) {
  RasterImage out;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr)
    return out;
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  std::vector<uint32_t> rgba(size_t{w} * h);
  if (TIFFReadRGBAImageOriented(tif, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) &&
      out.Resize(static_cast<int>(w), static_cast<int>(h))) {
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t p = rgba[size_t{y} * w + x];
        out.SetPixel(static_cast<int>(x), static_cast<int>(y),
                     {static_cast<uint8_t>(TIFFGetB(p)), static_cast<uint8_t>(TIFFGetG(p)),
                      static_cast<uint8_t>(TIFFGetR(p))});
      }
    }
  }
  TIFFClose(tif);
  return out;
}

double Psnr(const RasterImage& a, const RasterImage& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y) {
    const uint8_t* p = a.Row(y);
    const uint8_t* q = b.Row(y);
    for (int i = 0; i < a.Width() * 3; ++i)
      sum += (p[i] - q[i]) * (p[i] - q[i]);
  }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The file through a reference tool into a picture our readers take (PPM or PNG).
RasterImage DecodeWithTool(const TempDir& dir, const std::string& tool, const EncodedBytes& bytes,
                           const std::string& inExt, const std::string& outExt) {
  const std::string in = dir.File("in" + inExt);
  const std::string out = dir.File("out" + outExt);
  WriteBytes(in, Bytes(bytes.begin(), bytes.end()));
  std::vector<std::string> args = {tool, in};
  if (tool == "dwebp")
    args.insert(args.end(), {"-ppm", "-o"});
  args.push_back(out);
  EXPECT_EQ(RunTool(args), 0) << tool;
  RasterImage picture;
  EXPECT_TRUE(DecodeImage(out, picture).ok()) << tool;
  return picture;
}

struct RoundTripCase {
  const char* name;
  OutputFormat format;
  int pngLevel;
  const char* tool;  // nullptr: libpng or libtiff in this process
  const char* inExt;
  const char* outExt;
};

class LosslessRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Every lossless way of writing, on a picture with a band of flat colour (so that each of the
// row filters wins somewhere), on one large enough to be deflated in several bands, and on a
// narrow one of more rows than the JPEG XL writer turns around at once (its last band partial).
TEST_P(LosslessRoundTrip, ComesBackExact) {
  const RoundTripCase& c = GetParam();
  if (c.tool != nullptr && !ToolAvailable(c.tool))
    GTEST_SKIP() << c.tool << " is missing (scripts/setup installs it)";
  TempDir dir;
  RasterImage small = PatternImage(37, 23);
  small.Fill({0, 5, 37, 12}, {40, 90, 200});
  const RasterImage large = SmoothImage(1201, 1250);  // 4.5 MB of rows: two PNG bands
  const RasterImage tall = PatternImage(29, 203);
  for (const RasterImage* picture : {static_cast<const RasterImage*>(&small), &large, &tall}) {
    if (c.format == OutputFormat::kJxl && picture == &large)
      continue;  // slow, and the others take the same road
    SCOPED_TRACE(picture->Width());
    EncodeSettings settings;
    settings.lossless = true;
    settings.pngLevel = c.pngLevel;
    EncodedBytes bytes;
    ASSERT_TRUE(EncodeOutput(*picture, c.format, settings, SourceInfo{}, bytes).ok());
    RasterImage back;
    if (c.format == OutputFormat::kPng) {
      back = DecodeWithLibpng(bytes);
    } else if (c.format == OutputFormat::kTiff) {
      WriteBytes(dir.File("t.tif"), Bytes(bytes.begin(), bytes.end()));
      back = DecodeWithLibtiff(dir.File("t.tif"));
    } else {
      back = DecodeWithTool(dir, c.tool, bytes, c.inExt, c.outExt);
    }
    EXPECT_EQ(MaxDifference(*picture, back), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, LosslessRoundTrip,
    ::testing::Values(RoundTripCase{"png6", OutputFormat::kPng, 6, nullptr, "", ""},
                      RoundTripCase{"png0", OutputFormat::kPng, 0, nullptr, "", ""},
                      RoundTripCase{"png9", OutputFormat::kPng, 9, nullptr, "", ""},
                      RoundTripCase{"tiff", OutputFormat::kTiff, 6, nullptr, "", ""},
                      RoundTripCase{"webp", OutputFormat::kWebp, 6, "dwebp", ".webp", ".ppm"},
                      RoundTripCase{"jxl", OutputFormat::kJxl, 6, "djxl", ".jxl", ".ppm"}),
    [](const auto& info) { return std::string(info.param.name); });

class LossyRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The lossy types decode to the picture's size, close to it at a high quality, and smaller at a
// low one.
TEST_P(LossyRoundTrip, DecodesCloseToThePicture) {
  const RoundTripCase& c = GetParam();
  if (!ToolAvailable(c.tool))
    GTEST_SKIP() << c.tool << " is missing (scripts/setup installs it)";
  TempDir dir;
  const RasterImage picture = SmoothImage(97, 61);
  EncodeSettings high;
  high.quality = 95;
  EncodedBytes fine;
  ASSERT_TRUE(EncodeOutput(picture, c.format, high, SourceInfo{}, fine).ok());
  const RasterImage back = DecodeWithTool(dir, c.tool, fine, c.inExt, c.outExt);
  ASSERT_EQ(back.Width(), picture.Width());
  ASSERT_EQ(back.Height(), picture.Height());
  EXPECT_GT(Psnr(picture, back), 35.0);
  EncodeSettings low = high;
  low.quality = 10;
  EncodedBytes coarse;
  ASSERT_TRUE(EncodeOutput(picture, c.format, low, SourceInfo{}, coarse).ok());
  EXPECT_LT(coarse.size(), fine.size());
}

INSTANTIATE_TEST_SUITE_P(
    Types, LossyRoundTrip,
    ::testing::Values(RoundTripCase{"webp", OutputFormat::kWebp, 0, "dwebp", ".webp", ".ppm"},
                      RoundTripCase{"avif", OutputFormat::kAvif, 0, "avifdec", ".avif", ".png"},
                      RoundTripCase{"jxl", OutputFormat::kJxl, 0, "djxl", ".jxl", ".ppm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The deflated bands join into the same file whatever the number of cores and however the rows
// arrive; the density reaches the pHYs chunk and the TIFF resolution.
TEST(OutputRowEncoders, BytesDoNotDependOnThreadsOrFeeding) {
  const RasterImage picture = PatternImage(1500, 1100);  // several PNG bands and TIFF strips
  SourceInfo source;
  source.density = Density{72, 144};
  // A JPEG (baseline, and progressive as a progressive source asks) against libjpeg's own
  // encoder too: a baseline one is made by blocks, which must not change a byte.
  struct Case {
    OutputFormat format;
    bool progressive;
  };
  for (const Case c : {Case{OutputFormat::kPng, false}, Case{OutputFormat::kTiff, false},
                       Case{OutputFormat::kJpeg, false}, Case{OutputFormat::kJpeg, true}}) {
    SCOPED_TRACE(std::string(InfoOf(c.format).name) + (c.progressive ? " progressive" : ""));
    source.jpeg_progressive = c.progressive;
    EncodeSettings one;
    one.threads = 1;
    EncodedBytes whole;
    ASSERT_TRUE(EncodeOutput(picture, c.format, one, source, whole).ok());
    EncodeSettings two;
    two.threads = 2;
    std::unique_ptr<RowEncoder> encoder = MakeRowEncoder(c.format, two, source);
    ASSERT_NE(encoder, nullptr);
    EncodedBytes fed;
    ASSERT_TRUE(encoder->Start(picture.Width(), picture.Height(), fed).ok());
    for (int end : {1, 2, 300, 301, 1099, 1100}) {
      ASSERT_TRUE(encoder->Take(picture, end).ok());
      // The rows an encoder is done with: never more than it was given, all of them at the end.
      EXPECT_LE(encoder->Taken(), end);
      EXPECT_GT(encoder->Taken(), end - 16);
    }
    EXPECT_EQ(encoder->Taken(), picture.Height());
    ASSERT_TRUE(encoder->Finish().ok());
    EXPECT_TRUE(whole == fed);
    if (c.format == OutputFormat::kJpeg) {
      EncodedBytes reference;
      ASSERT_TRUE(EncodeJpegMemory(picture, JpegParamsFromSource(source, one.quality), reference).ok());
      EXPECT_TRUE(reference == fed);
    }
  }
  source.jpeg_progressive = false;
  EncodedBytes png;
  ASSERT_TRUE(EncodeOutput(picture, OutputFormat::kPng, {}, source, png).ok());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  png_image_free(&image);
  const std::string text(png.begin(), png.end());
  const size_t phys = text.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  // 72 and 144 dpi in pixels per metre.
  EXPECT_EQ(text.substr(phys + 4, 9), std::string("\x00\x00\x0b\x13\x00\x00\x16\x25\x01", 9));
}

TEST(OutputRowEncoders, UnfinishedOrRefusedPicturesFail) {
  const RasterImage picture = PatternImage(20, 10);
  for (const OutputFormat format : {OutputFormat::kPng, OutputFormat::kTiff, OutputFormat::kJpeg}) {
    std::unique_ptr<RowEncoder> encoder = MakeRowEncoder(format, {}, SourceInfo{});
    EncodedBytes out;
    ASSERT_TRUE(encoder->Start(20, 10, out).ok());
    ASSERT_TRUE(encoder->Take(picture, 6).ok());
    EXPECT_FALSE(encoder->Finish().ok());
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(encoder->Start(0, 10, out).ok());
  }
  EncodedBytes out;
  const CodecResult wide = EncodeWebpMemory(PatternImage(kMaxWebpSide + 1, 2), WebpWriteParams{}, out);
  EXPECT_FALSE(wide.ok());
  EXPECT_NE(wide.message.find("16383"), std::string::npos) << wide.message;
}

// The size search against a made-up encoder whose files shrink with the quality, over every
// limit from far too small to large enough for the highest quality.
TEST(SizeSearch, FindsTheBestQualityThatFitsWithinTheEncodesAllowed) {
  struct Case {
    const char* name;
    int highest;
    size_t (*size)(int quality);
  };
  const Case cases[] = {
      {"steady", 100, [](int q) { return size_t(1000 + 50 * q); }},
      {"steep at the top", 95, [](int q) { return size_t(2000 + q * q * q / 10); }},
      {"flat at the bottom", 80, [](int q) { return size_t(q < 20 ? 3000 : 3000 + 40 * (q - 20)); }},
      {"low ceiling", 7, [](int q) { return size_t(100 * q); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t limit = c.size(1) - 1; limit <= c.size(c.highest) + 1; limit += 7) {
      int encodes = 0;
      const auto encodeAt = [&](int q, EncodedBytes& out) {
        ++encodes;
        out.assign(c.size(q), static_cast<uint8_t>(q));
        return CodecResult::Ok();
      };
      EncodedBytes out;
      const SizeFit fit = EncodeWithinSize(c.highest, limit, encodeAt, out);
      ASSERT_TRUE(fit.result.ok());
      int best = 0;
      for (int q = 1; q <= c.highest; ++q) {
        if (c.size(q) <= limit)
          best = q;
      }
      EXPECT_LE(encodes, kMaxSizeEncodes) << limit;
      EXPECT_EQ(out.size(), c.size(fit.quality)) << limit;
      EXPECT_EQ(out.front(), fit.quality) << limit;
      if (best == 0) {
        EXPECT_FALSE(fit.fits) << limit;
        EXPECT_EQ(fit.quality, kLowestQuality) << limit;
      } else {
        EXPECT_TRUE(fit.fits) << limit;
        EXPECT_LE(fit.quality, best) << limit;
        EXPECT_GE(fit.quality, best - 1) << limit;
      }
      if (best == c.highest) {
        EXPECT_EQ(encodes, 1) << limit;
      }
    }
  }
}

TEST(SizeSearch, AFailedEncodeEndsTheSearch) {
  EncodedBytes out;
  const SizeFit fit = EncodeWithinSize(
      90, 10,
      [](int q, EncodedBytes& bytes) {
        bytes.assign(100, 0);
        return q < 50 ? CodecResult::Fail(CodecError::kWriteFailed, "full") : CodecResult::Ok();
      },
      out);
  EXPECT_FALSE(fit.result.ok());
  EXPECT_EQ(fit.result.message, "full");
}

}  // namespace
}  // namespace ornalume

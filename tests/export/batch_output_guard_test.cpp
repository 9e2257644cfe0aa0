// SPDX-License-Identifier: MIT
// The batch run's output files, byte for byte, over a table of frame kinds, rotations, resize
// modes, filters, logo places and output types. The expected checksums were taken from the run as
// it was before its internals were reorganised for speed; any change to the bytes a run writes
// shows up here. A mismatch prints the whole table of what the run wrote now.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>

#include "compose/codec/image_writer.h"
#include "compose/codec_fixtures.h"
#include "export/batch_run.h"
#include "platform/collation.h"

namespace ornalume {
namespace {

using namespace ornalume::testing;
namespace fs = std::filesystem;

uint64_t Fnv1a(uint64_t hash, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

uint64_t Fnv1a(uint64_t hash, const std::string& text) {
  return Fnv1a(hash, reinterpret_cast<const uint8_t*>(text.data()), text.size() + 1);
}

constexpr uint64_t kFnvStart = 0xcbf29ce484222325ull;

struct GuardPhoto {
  const char* name;
  bool big;  // only a few modes: the table stays quick while the large-photo paths are taken
};

// A resize mode: how the options shape the photo.
struct ResizeMode {
  const char* name;
  bool resize;
  ResizeFilter reFilter;
  int widthPercent;   // of the photo width after turning
  int heightPercent;  // for the exact aspect; 0 keeps the aspect by width
  bool onlyZoomOut;
};

constexpr ResizeMode kModes[] = {
    {"keep", false, ResizeFilter::kLanczos3, 0, 0, true},
    {"shrink-lanczos", true, ResizeFilter::kLanczos3, 62, 0, true},
    {"shrink-nearest", true, ResizeFilter::kPlainStretch, 62, 0, true},
    {"slight-lanczos", true, ResizeFilter::kLanczos3, 97, 0,
     true},  // a slight reduction takes the plain stretch
    {"grow-lanczos", true, ResizeFilter::kLanczos3, 150, 133, false},
    {"grow-nearest", true, ResizeFilter::kPlainStretch, 150, 133, false},
};

constexpr const char* kFrames[] = {"Bordered", "Transparent", "Fit", "Missing", "(none)", "Opaque"};

class BatchOutputGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_ = dir_.File("lib/Skin/");
    fs::create_directories(skin_);
    fs::create_directories(dir_.File("lib/Logo"));
    fs::create_directories(dir_.File("photos"));
    fs::create_directories(dir_.File("out"));

    ASSERT_TRUE(WriteBmp(skin_ + "border.bmp", PatternImage(90, 70)).ok());
    WriteBytes(skin_ + "glass.png", AlphaPng(90, 70));
    // Uneven pieces, so that tiles, remainders and the photo's place do not line up.
    const std::string pieces =
        "upleft=12 9\nupmid=20 9\nupright=13 9\nctleft=12 15\nctright=13 15\nbtleft=12 10\nbtmid=17 10\n"
        "btright=13 10\n";
    WriteText(skin_ + "Bordered.INI",
              "[Skin]\nfile=border.bmp\n" + pieces + "[Make]\npic_drawpt=12 9\nextraspace=25 19\n");
    WriteText(skin_ + "Transparent.INI", "[Info]\ntype=transparent\n[Skin]\nfile=glass.png\n" + pieces +
                                             "[Make]\npic_drawpt=12 9\nextraspace=25 19\n");
    WriteText(
        skin_ + "Fit.INI",
        "[Info]\ntype=transparent_fit\n[Skin]\nfile=glass.png\n[Make]\npic_drawpt=7 5\nextraspace=14 11\n");
    // An overlay whose picture has no alpha composes nothing: the output is white.
    WriteText(skin_ + "Opaque.INI", "[Info]\ntype=transparent\n[Skin]\nfile=border.bmp\n" + pieces +
                                        "[Make]\npic_drawpt=12 9\nextraspace=25 19\n");
    WriteText(skin_ + "Missing.INI",
              "[Skin]\nfile=nothere.bmp\n" + pieces + "[Make]\npic_drawpt=12 9\nextraspace=25 19\n");
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin_, collation_), CatalogueLoadOutcome::Done);

    WriteBytes(dir_.File("lib/Logo/Mark.PNG"), AlphaPng(12, 8));
    logos_ = {{"无", ""}, {"Mark", dir_.File("lib/Logo/Mark.PNG")}};
    library_ = {&catalogue_, skin_, dir_.File("lib/Logo/"), &logos_};

    // Odd sizes against the 2 x 2 chroma blocks; a progressive source, a BMP source, and one
    // photo large enough for the paths that only pay off on large pictures.
    WriteJpeg("odd.jpg", PatternImage(37, 23), false, 92);
    WriteJpeg("progressive.jpg", SmoothImage(50, 38), true, 90);
    ASSERT_TRUE(ornalume::WriteBmp(dir_.File("photos/plain.bmp"), PatternImage(41, 30)).ok());
    WriteJpeg("large.jpg", PatternImage(1030, 687), false, 90);
  }

  static Bytes AlphaPng(int w, int h) {
    PngFixture png;
    png.width = w;
    png.height = h;
    png.color_type = 6;
    for (int y = 0; y < h; ++y) {
      Bytes row;
      for (int x = 0; x < w; ++x) {
        const Bgr p = PatternPixel(x + 3, y + 5);
        // Fully clear, fully solid and everything between, in stripes.
        const int band = (x + 2 * y) % 7;
        const uint8_t alpha = band == 0 ? 0 : band == 1 ? 255 : static_cast<uint8_t>((x * 37 + y * 11) & 255);
        row.insert(row.end(), {p.r, p.g, p.b, alpha});
      }
      png.rows.push_back(row);
    }
    return MakePng(png);
  }

  void WriteJpeg(const std::string& name, const RasterImage& image, bool progressive, int quality) {
    JpegFixture fixture;
    fixture.width = image.Width();
    fixture.height = image.Height();
    fixture.samples = RgbSamples(image);
    fixture.progressive = progressive;
    fixture.quality = quality;
    fixture.density_unit = 1;
    fixture.x_density = 180;
    fixture.y_density = 180;
    fixture.segments = {JpegSegment{0xFE, {'g', 'u', 'a', 'r', 'd'}}};
    WriteBytes(dir_.File("photos/" + name), MakeJpeg(fixture));
  }

  void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, Bytes(text.begin(), text.end()));
  }

  FrameRef FrameOf(const std::string& name) const {
    for (size_t i = 0; i < catalogue_.Count(); ++i) {
      if (catalogue_.At(i).DispName == name)
        return static_cast<FrameRef>(i + 1);
    }
    return kFrameNone;
  }

  // Runs one photo through a batch run and folds its output file (or its absence) and its result
  // text into hash.
  uint64_t RunCase(uint64_t hash, const std::string& photo, FrameRef frame, int rotation,
                   const ResizeMode& mode, bool logoOnPhoto, bool jpeg, Size turned) {
    PhotoList list;
    list.AddPhotoRow(dir_.File("photos/" + photo));
    list.Row(0).Entry = {true, rotation, frame, 1, (rotation * 5 + 7) % 8, logoOnPhoto};
    ExportOptions options;
    options.OutputFolder = dir_.File("out");
    options.OutputExt = jpeg ? ".JPG" : ".BMP";
    options.JPEGQuality = 87;
    options.KeepSize = false;
    options.ReSize = mode.resize;
    options.ReFilter = mode.reFilter;
    options.OnlyZOut = mode.onlyZoomOut;
    options.NWidth = turned.width * mode.widthPercent / 100;
    options.NHeight = turned.height * mode.heightPercent / 100;
    options.AspectType = mode.heightPercent == 0 ? AspectType::KeepByWidth : AspectType::Exact;
    RunSettings settings;
    settings.Options = options;
    BatchRun run(list, library_, settings, [](int) { return 0; });
    run.Run({});
    // A composition that fails now says so in its row; the table was made when such a row stayed
    // empty, and it is kept so that it still speaks for the bytes and the outcomes as they were.
    const std::string& result = list.Row(0).ResultText;
    hash = Fnv1a(hash, result == kResultProcessFailed ? std::string() : result);
    const std::string& out = run.OutputPathOf(0);
    if (out.empty())
      return Fnv1a(hash, "no output");
    ++saved_;
    const Bytes bytes = ReadBytes(out);
    fs::remove(out);
    return Fnv1a(hash, bytes.data(), bytes.size());
  }

  TempDir dir_;
  std::string skin_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_;
  LibraryView library_;
  int saved_ = 0;
};

// One checksum per photo, frame and rotation over every mode, logo place and output type, so
// that a difference points at a small group of cases.
const std::map<std::string, uint64_t> kExpected = {
    {"large.jpg/(none)/0", 0xa29350428c6131b1ull},
    {"large.jpg/(none)/1", 0xb79530582ba7c819ull},
    {"large.jpg/Bordered/0", 0x5a10ea6d197ccfe3ull},
    {"large.jpg/Bordered/1", 0xaaac8d62702b8bb5ull},
    {"large.jpg/Fit/0", 0x1956e4f4cdaa5bfbull},
    {"large.jpg/Fit/1", 0x050c36388f58ca4aull},
    {"large.jpg/Missing/0", 0x61cb0ea02ba77683ull},
    {"large.jpg/Missing/1", 0x61cb0ea02ba77683ull},
    {"large.jpg/Opaque/0", 0x68e690eaddd7f7b4ull},
    {"large.jpg/Opaque/1", 0xaec9d803d6a47473ull},
    {"large.jpg/Transparent/0", 0x386c32c0c3379b1bull},
    {"large.jpg/Transparent/1", 0x0daeb08b8f0d6206ull},
    {"odd.jpg/(none)/0", 0xfa4bd6be26f7514full},
    {"odd.jpg/(none)/1", 0x3f0f0ac1afcd216dull},
    {"odd.jpg/(none)/2", 0x296cd51148231c25ull},
    {"odd.jpg/(none)/3", 0x7d3313478a27289bull},
    {"odd.jpg/Bordered/0", 0x2ca7488fc3c241ddull},
    {"odd.jpg/Bordered/1", 0xbfd0621a332c3dddull},
    {"odd.jpg/Bordered/2", 0x8b462ba3d7177f24ull},
    {"odd.jpg/Bordered/3", 0x31a452085f97c9c9ull},
    {"odd.jpg/Fit/0", 0x7badaf943d154f2aull},
    {"odd.jpg/Fit/1", 0xedf2d8de10ec19ccull},
    {"odd.jpg/Fit/2", 0x704c7065f144da2dull},
    {"odd.jpg/Fit/3", 0xc98ab84ef8d2ce03ull},
    {"odd.jpg/Missing/0", 0x517568555ab30b35ull},
    {"odd.jpg/Missing/1", 0x517568555ab30b35ull},
    {"odd.jpg/Missing/2", 0x517568555ab30b35ull},
    {"odd.jpg/Missing/3", 0x517568555ab30b35ull},
    {"odd.jpg/Opaque/0", 0x8b35d2e5237cd4deull},
    {"odd.jpg/Opaque/1", 0x93807afbdcfa3965ull},
    {"odd.jpg/Opaque/2", 0xcaf794dbfc7b78caull},
    {"odd.jpg/Opaque/3", 0xe1aa07d2efe598fbull},
    {"odd.jpg/Transparent/0", 0x0903170908231b7dull},
    {"odd.jpg/Transparent/1", 0xa38b2a7f32f24678ull},
    {"odd.jpg/Transparent/2", 0xa1560f9c22b885f8ull},
    {"odd.jpg/Transparent/3", 0x8787d7b852f75f6full},
    {"plain.bmp/(none)/0", 0x93cc90fe6ef05abfull},
    {"plain.bmp/(none)/1", 0x0c7a6368cdb586ddull},
    {"plain.bmp/(none)/2", 0x39f1058856a0ff31ull},
    {"plain.bmp/(none)/3", 0x7f1b9fcea8de321bull},
    {"plain.bmp/Bordered/0", 0x297fa5f5295d0c61ull},
    {"plain.bmp/Bordered/1", 0xf9178c2dca239938ull},
    {"plain.bmp/Bordered/2", 0x6ffe866eabd8bb4cull},
    {"plain.bmp/Bordered/3", 0xf08589dc434c071full},
    {"plain.bmp/Fit/0", 0xdc02432267e9fbc5ull},
    {"plain.bmp/Fit/1", 0x451e0d9fb4aded03ull},
    {"plain.bmp/Fit/2", 0x2f0e6d789bb02659ull},
    {"plain.bmp/Fit/3", 0xa30f2188213d966bull},
    {"plain.bmp/Missing/0", 0x517568555ab30b35ull},
    {"plain.bmp/Missing/1", 0x517568555ab30b35ull},
    {"plain.bmp/Missing/2", 0x517568555ab30b35ull},
    {"plain.bmp/Missing/3", 0x517568555ab30b35ull},
    {"plain.bmp/Opaque/0", 0x1f623f73f0a8aad0ull},
    {"plain.bmp/Opaque/1", 0x079f0f5be7d265f1ull},
    {"plain.bmp/Opaque/2", 0x5313e6808b907cb8ull},
    {"plain.bmp/Opaque/3", 0xe96c9789aaa774c3ull},
    {"plain.bmp/Transparent/0", 0x05a9a15fa7bbcfb4ull},
    {"plain.bmp/Transparent/1", 0x7fe29e564fb589ebull},
    {"plain.bmp/Transparent/2", 0x3fa3ee773769e55dull},
    {"plain.bmp/Transparent/3", 0x58eb5ba5ce59c3c2ull},
    {"progressive.jpg/(none)/0", 0x99a10d89303c5427ull},
    {"progressive.jpg/(none)/1", 0x6f015bfdbc324577ull},
    {"progressive.jpg/(none)/2", 0xa0300dd6b25be87dull},
    {"progressive.jpg/(none)/3", 0xea4d70021a01de73ull},
    {"progressive.jpg/Bordered/0", 0xf73e6828b3f8b5e3ull},
    {"progressive.jpg/Bordered/1", 0xf7a4a3bc7e4db802ull},
    {"progressive.jpg/Bordered/2", 0x87b4db34dbafad5eull},
    {"progressive.jpg/Bordered/3", 0x0d4a4e7a3ef3035full},
    {"progressive.jpg/Fit/0", 0x2e8bc45e48611a5full},
    {"progressive.jpg/Fit/1", 0x5d6fef3d5b6fc34eull},
    {"progressive.jpg/Fit/2", 0x88399f5e69a6f105ull},
    {"progressive.jpg/Fit/3", 0x50f11f6c256f144eull},
    {"progressive.jpg/Missing/0", 0x517568555ab30b35ull},
    {"progressive.jpg/Missing/1", 0x517568555ab30b35ull},
    {"progressive.jpg/Missing/2", 0x517568555ab30b35ull},
    {"progressive.jpg/Missing/3", 0x517568555ab30b35ull},
    {"progressive.jpg/Opaque/0", 0xb3ed6de1c90154ecull},
    {"progressive.jpg/Opaque/1", 0xc4e25e32c36b232eull},
    {"progressive.jpg/Opaque/2", 0x0da87d90d1e360c4ull},
    {"progressive.jpg/Opaque/3", 0x24eaa0cd1a0856b2ull},
    {"progressive.jpg/Transparent/0", 0xd770c27a8ee72ca8ull},
    {"progressive.jpg/Transparent/1", 0x80fb43e2bf1b1ed7ull},
    {"progressive.jpg/Transparent/2", 0x9b1fcc7f7b013924ull},
    {"progressive.jpg/Transparent/3", 0xac50e2867b899e02ull},
};

TEST_F(BatchOutputGuard, OutputBytesStayAsTheyWere) {
  const struct {
    GuardPhoto photo;
    int width, height;
  } photos[] = {{{"odd.jpg", false}, 37, 23},
                {{"progressive.jpg", false}, 50, 38},
                {{"plain.bmp", false}, 41, 30},
                {{"large.jpg", true}, 1030, 687}};
  std::map<std::string, uint64_t> actual;
  for (const auto& p : photos) {
    for (const char* frameName : kFrames) {
      const FrameRef frame = std::string(frameName) == "(none)" ? kFrameNone : FrameOf(frameName);
      ASSERT_TRUE(frame != kFrameNone || std::string(frameName) == "(none)") << frameName;
      for (int rotation = 0; rotation < 4; ++rotation) {
        if (p.photo.big && rotation >= 2)
          continue;
        const Size turned = rotation % 2 == 0 ? Size{p.width, p.height} : Size{p.height, p.width};
        uint64_t hash = kFnvStart;
        for (const ResizeMode& mode : kModes) {
          if (p.photo.big && std::string(mode.name).find("shrink") == std::string::npos &&
              std::string(mode.name) != "keep")
            continue;
          for (const bool logoOnPhoto : {true, false}) {
            for (const bool jpeg : {true, false}) {
              if (p.photo.big && !logoOnPhoto && !jpeg)
                continue;
              hash = RunCase(hash, p.photo.name, frame, rotation, mode, logoOnPhoto, jpeg, turned);
            }
          }
        }
        std::ostringstream key;
        key << p.photo.name << '/' << frameName << '/' << rotation;
        actual[key.str()] = hash;
      }
    }
  }
  std::ostringstream table;
  bool same = actual.size() == kExpected.size();
  for (const auto& [key, hash] : actual) {
    char line[96];
    std::snprintf(line, sizeof line, "    {\"%s\", 0x%016llxull},\n", key.c_str(),
                  static_cast<unsigned long long>(hash));
    table << line;
    const auto expected = kExpected.find(key);
    if (expected == kExpected.end() || expected->second != hash) {
      same = false;
      ADD_FAILURE() << "output bytes changed for " << key;
    }
  }
  EXPECT_TRUE(same) << "what the run writes now:\n" << table.str();
  // Most cases write a file; the rest are the missing frame picture and logos too large for the
  // shrunk small photos.
  EXPECT_EQ(saved_, 1290);
}

}  // namespace
}  // namespace ornalume

// SPDX-License-Identifier: MIT
// A small frame library and a JPEG photo in a temporary folder, for the tests that compare the
// roads a photo can take through the pipeline.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compose/codec_fixtures.h"
#include "compose/composition_plan.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"

namespace ornalume::testing {

// A frame picture whose alpha runs through clear, opaque and everything between, in runs long
// enough for the blend's shortcuts and short enough to change within a band of rows.
inline Bytes FramePng(int w, int h, bool alpha) {
  PngFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.color_type = alpha ? 6 : 2;
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x) {
      row.insert(row.end(), {uint8_t(x * 7), uint8_t(y * 5), uint8_t((x ^ y) * 3)});
      if (alpha) {
        const int band = (x / 37 + y / 11) % 4;
        row.push_back(band == 0 ? 0 : band == 1 ? 255 : uint8_t((x * 13 + y * 29) & 255));
      }
    }
    fixture.rows.push_back(row);
  }
  return MakePng(fixture);
}

class StreamLibraryTest : public ::testing::Test {
 protected:
  // Writes the frame pictures (name, w, h, alpha) and definitions (file name, text) into the
  // library's Skin folder, a badge logo into Logo, loads the catalogue and writes a w x h photo.
  struct Picture {
    const char* name;
    int width;
    int height;
    bool alpha;
  };
  void WriteLibrary(const std::vector<Picture>& pictures,
                    const std::vector<std::pair<const char*, std::string>>& frames, int logoWidth,
                    int logoHeight, int photoWidth, int photoHeight) {
    const std::string skin = dir_.File("lib/Skin/");
    std::filesystem::create_directories(skin);
    std::filesystem::create_directories(dir_.File("lib/Logo"));
    for (const Picture& p : pictures)
      WriteBytes(skin + p.name, FramePng(p.width, p.height, p.alpha));
    for (const auto& [name, text] : frames)
      WriteBytes(skin + name, Bytes(text.begin(), text.end()));
    ASSERT_EQ(LoadFrameCatalogue(catalogue_, skin, collation_), CatalogueLoadOutcome::Done);
    ASSERT_EQ(catalogue_.Count(), frames.size());
    WriteBytes(dir_.File("lib/Logo/badge.png"), FramePng(logoWidth, logoHeight, true));
    library_ = {&catalogue_, skin, dir_.File("lib/Logo/"), &logos_};

    JpegFixture photo;
    photo.width = photoWidth;
    photo.height = photoHeight;
    photo.samples = RgbSamples(PatternImage(photoWidth, photoHeight));
    photo_ = dir_.File("photo.jpg");
    WriteBytes(photo_, MakeJpeg(photo));
  }

  FrameRef FrameNamed(const std::string& definition) const {
    for (size_t i = 1; i <= catalogue_.Count(); ++i) {
      const FrameSkin* skin = catalogue_.Find(static_cast<FrameRef>(i));
      if (skin != nullptr && skin->DefFile == definition)
        return static_cast<FrameRef>(i);
    }
    ADD_FAILURE() << definition;
    return kFrameNone;
  }

  TempDir dir_;
  Collation collation_;
  FrameCatalogue catalogue_;
  std::vector<LogoEntry> logos_ = {{"无", ""}, {"Badge", ""}};
  LibraryView library_;
  std::string photo_;
};

}  // namespace ornalume::testing

// SPDX-License-Identifier: MIT
#include "export/frame_thumbnail.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "compose/codec/image_writer.h"
#include "platform/paths.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

namespace fs = std::filesystem;

RasterImage Solid(int w, int h, Bgr colour) {
  RasterImage picture;
  EXPECT_TRUE(picture.Resize(w, h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      picture.SetPixel(x, y, colour);
  return picture;
}

// A file written again is pushed a second ahead, so a coarse clock still tells the versions apart.
void WriteFileLater(const std::string& path, const std::string& text) {
  const auto before = fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type::clock::now();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  fs::last_write_time(path, before + std::chrono::seconds(1));
}

constexpr const char* kPieces =
    "upleft=40 40\nupmid=40 40\nupright=40 40\nctleft=40 40\nctright=40 40\nbtleft=40 40\nbtmid=40 40\n"
    "btright=40 40\n[Make]\npic_drawpt=40 40\nextraspace=80 80\n";

class FrameThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(skin);
    ASSERT_TRUE(WriteBmp(skin + "red.bmp", Solid(120, 120, {0, 0, 220})).ok());
    ASSERT_TRUE(WriteBmp(skin + "blue.bmp", Solid(120, 120, {220, 0, 0})).ok());
    WriteFileLater(skin + "Plain.INI", std::string("[Skin]\nfile=red.bmp\n") + kPieces);
  }
  FrameThumbnail Draw(const std::string& defFile) {
    return DrawFrameThumbnail(skin, defFile, sample, 56, 42);
  }

  testing::TempFolder temp;
  std::string skin = temp.Folder() + "Skin/";
  RasterImage sample = FrameThumbnailSample(400, 300);
};

TEST_F(FrameThumbnailTest, DrawsTheSampleInsideTheFrameFittedToTheBox) {
  const FrameThumbnail thumb = Draw("Plain.INI");
  ASSERT_TRUE(thumb.drawn);
  // 400 x 300 with 40 pixels all round is 480 x 380: 53 x 42 in the box.
  EXPECT_EQ(thumb.image.Width(), 53);
  EXPECT_EQ(thumb.image.Height(), 42);
  const Bgr border = thumb.image.Pixel(1, 1);
  EXPECT_GT(border.r, 180);
  EXPECT_LT(border.b, 40);
  const Bgr inside = thumb.image.Pixel(26, 8);  // the sample's sky
  EXPECT_GT(inside.b, 150);
  EXPECT_EQ(thumb.picturePath, skin + "red.bmp");
  EXPECT_TRUE(thumb.definition.exists);
  EXPECT_TRUE(thumb.picture.exists);

  // What cannot be read is not drawn: a missing definition, one naming a missing picture.
  EXPECT_FALSE(Draw("Gone.INI").drawn);
  WriteFileLater(skin + "Lost.INI", std::string("[Skin]\nfile=lost.bmp\n") + kPieces);
  EXPECT_FALSE(Draw("Lost.INI").drawn);
}

TEST_F(FrameThumbnailTest, CacheAsksForADrawingAgainWhenTheDefinitionOrItsPictureChanges) {
  FrameThumbnailCache cache(skin);
  EXPECT_TRUE(cache.NeedsDrawing("Plain.INI"));
  cache.Store(Draw("Plain.INI"));
  EXPECT_FALSE(cache.NeedsDrawing("Plain.INI"));
  ASSERT_NE(cache.Latest("Plain.INI"), nullptr);
  EXPECT_GT(cache.Latest("Plain.INI")->image.Pixel(1, 1).r, 180);

  // The definition now names another picture: drawn again, and the new drawing shows it.
  WriteFileLater(skin + "Plain.INI", std::string("[Skin]\nfile=blue.bmp\n") + kPieces);
  EXPECT_TRUE(cache.NeedsDrawing("Plain.INI"));
  cache.Store(Draw("Plain.INI"));
  EXPECT_FALSE(cache.NeedsDrawing("Plain.INI"));
  EXPECT_GT(cache.Latest("Plain.INI")->image.Pixel(1, 1).b, 180);

  // The picture itself is replaced under the same name.
  ASSERT_TRUE(WriteBmp(skin + "blue.bmp", Solid(120, 120, {0, 200, 0})).ok());
  fs::last_write_time(skin + "blue.bmp", fs::last_write_time(skin + "blue.bmp") + std::chrono::seconds(2));
  EXPECT_TRUE(cache.NeedsDrawing("Plain.INI"));

  // A definition that went stays as it was last found, without asking again and again.
  fs::remove(skin + "Plain.INI");
  EXPECT_TRUE(cache.NeedsDrawing("Plain.INI"));
  cache.Store(Draw("Plain.INI"));
  EXPECT_FALSE(cache.Latest("Plain.INI")->drawn);
  EXPECT_FALSE(cache.NeedsDrawing("Plain.INI"));
}

TEST(FrameThumbnailSample, IsTheSameLandscapeEveryTime) {
  const RasterImage a = FrameThumbnailSample(80, 60);
  const RasterImage b = FrameThumbnailSample(80, 60);
  ASSERT_EQ(a.Width(), 80);
  ASSERT_EQ(a.Height(), 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x)
      ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
  EXPECT_GT(a.Pixel(5, 2).b, a.Pixel(5, 58).b);  // sky above, meadow below
}

}  // namespace
}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "library/canvas_frame.h"

#include <gtest/gtest.h>

#include "library/frame_catalogue.h"
#include "platform/collation.h"
#include "platform/ini_profile.h"
#include "support/temp_folder.h"

namespace ornalume {
namespace {

// Builds a design from INI text held in memory, so each case reads its keys without touching the
// file system.
CanvasDesign Read(const std::string& text) {
  return ReadCanvasDesign(IniProfile(text));
}

// Decimals may have surrounding spaces, a sign, a point with digits on only one side and one
// percent sign right after the number. Exponents, hex, a comma, a spaced percent, two points and
// unit words are refused. Colours need exactly six hex digits of either case, with an optional
// leading '#' and surrounding spaces.
TEST(CanvasFrameValues, DecimalsAndColours) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } decimals[] = {{"5", true, 5},      {" 2.5 ", true, 2.5}, {"-1.25", true, -1.25}, {"+.5", true, 0.5},
                  {"7%", true, 7},     {"3.", true, 3},      {"", false, 0},         {".", false, 0},
                  {"1e3", false, 0},   {"0x10", false, 0},   {"1,5", false, 0},      {"5 %", false, 0},
                  {"1.2.3", false, 0}, {"%", false, 0},      {"12px", false, 0}};
  for (const auto& c : decimals) {
    // A rejected decimal's value is not checked, so only the accepted cases say anything about
    // what is written.
    double value = -99;
    EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
  }
  const struct {
    const char* text;
    bool ok;
    RgbColour colour;
  } colours[] = {{"#FF8000", true, {255, 128, 0}},
                 {"0a0B0c", true, {10, 11, 12}},
                 {" #ffffff ", true, {255, 255, 255}},
                 {"#FFF", false, {}},
                 {"#GG0000", false, {}},
                 {"white", false, {}},
                 {"#FF800000", false, {}},
                 {"", false, {}}};
  // The preset {1, 2, 3} must survive every rejected text, so ParseColour writes its output only
  // when the whole text is valid. For example, "0a0B0c" gives {10, 11, 12}.
  for (const auto& c : colours) {
    RgbColour colour{1, 2, 3};
    EXPECT_EQ(ParseColour(c.text, colour), c.ok) << c.text;
    EXPECT_EQ(colour, (c.ok ? c.colour : RgbColour{1, 2, 3})) << c.text;
  }
}

// One design sets every key. Place and badge words are read without regard to case ("ABOVE",
// "center"). [Left] and [Right] fill groups[0] and groups[1]. A group with no font key gets
// "sans-serif". A plain colour background gives kColour.
TEST(CanvasFrameValues, ReadsEveryKey) {
  const CanvasDesign design = Read(
      "[Canvas]\nmargins=1 2.5 3 4\nshape=4:5\nbackground=#102030\ncorner_radius=2\nshadow=3\n"
      "shadow_offset=0.5 -1\nshadow_colour=#010203\nshadow_opacity=60\nblur_radius=7\nblur_dim=20\n"
      "[Caption]\nplace=ABOVE\nheight=12\ninset=2\nbadge=center\nbadge_height=5\nbadge_gap=1\ndivider=1\n"
      "divider_colour=#AABBCC\n"
      "[Left]\nfont=DejaVu Serif\nline1={Model}\nsize1=3\nbold1=0\ncolour1=#FF0000\nline2={Lens}\n"
      "[Right]\nline1={ISO}\n");
  EXPECT_EQ(design.margins, (std::array<double, 4>{1, 2.5, 3, 4}));
  EXPECT_EQ(design.shape, (CanvasShape{CanvasShape::Kind::kRatio, 4, 5}));
  EXPECT_EQ(design.background, CanvasBackground::kColour);
  EXPECT_EQ(design.colour, (RgbColour{16, 32, 48}));
  EXPECT_EQ(design.cornerRadius, 2);
  EXPECT_EQ(design.shadowSize, 3);
  EXPECT_EQ(design.shadowOffsetX, 0.5);
  EXPECT_EQ(design.shadowOffsetY, -1);
  EXPECT_EQ(design.shadowColour, (RgbColour{1, 2, 3}));
  EXPECT_EQ(design.shadowOpacity, 60);
  EXPECT_EQ(design.blurRadius, 7);
  EXPECT_EQ(design.blurDim, 20);
  EXPECT_EQ(design.captionPlace, CaptionPlace::kAbove);
  EXPECT_EQ(design.captionHeight, 12);
  EXPECT_EQ(design.captionInset, 2);
  EXPECT_EQ(design.badge, BadgePlace::kCentre);
  EXPECT_EQ(design.badgeHeight, 5);
  EXPECT_EQ(design.badgeGap, 1);
  EXPECT_TRUE(design.divider);
  EXPECT_EQ(design.dividerColour, (RgbColour{170, 187, 204}));
  const CaptionGroup& left = design.groups[0];
  EXPECT_EQ(left.font, "DejaVu Serif");
  EXPECT_EQ(left.lines[0].text, "{Model}");
  EXPECT_EQ(left.lines[0].size, 3);
  EXPECT_FALSE(left.lines[0].bold);
  EXPECT_EQ(left.lines[0].colour, (RgbColour{255, 0, 0}));
  EXPECT_EQ(left.lines[1].text, "{Lens}");
  EXPECT_EQ(design.groups[1].lines[0].text, "{ISO}");
  EXPECT_EQ(design.groups[1].font, "sans-serif");
  EXPECT_TRUE(design.HasBand());

  // Background words are read without regard to case.
  EXPECT_EQ(Read("[Canvas]\nbackground=Average\n").background, CanvasBackground::kAverage);
  EXPECT_EQ(Read("[Canvas]\nbackground=blur\n").background, CanvasBackground::kBlur);
  // "WxH" gives a pixel shape. "W:H" gives a ratio, which may have decimals such as 1.91:1.
  EXPECT_EQ(Read("[Canvas]\nshape=1080x1350\n").shape, (CanvasShape{CanvasShape::Kind::kPixels, 1080, 1350}));
  EXPECT_EQ(Read("[Canvas]\nshape=1.91:1\n").shape, (CanvasShape{CanvasShape::Kind::kRatio, 1.91, 1}));
  // A single margin value fills all four sides.
  EXPECT_EQ(Read("[Canvas]\nmargins=3\n").margins, (std::array<double, 4>{3, 3, 3, 3}));
  // Texts are GBK bytes like every text of a definition.
  EXPECT_EQ(Read("[Left]\nline1=\xc5\xc4\xc9\xe3 {Date}\n").groups[0].lines[0].text, "拍摄 {Date}");
}

// A bad value either falls back to the default-constructed design's value or is clamped into
// range. Opacity 250 becomes 100, caption height 500 becomes 100, line size 99999 becomes 50, and
// negative sizes, shadows and dims become 0. Three margins, a 4:0 shape, "1e9", a short colour, a
// colour name and a single shadow offset are all refused. A bold flag of "yes" leaves the line
// bold.
TEST(CanvasFrameValues, BadValuesGiveDefaultsAndNumbersStayInRange) {
  const CanvasDesign defaults;
  const CanvasDesign design = Read(
      "[Canvas]\nmargins=1 2 3\nshape=4:0\nbackground=purple\ncorner_radius=abc\nshadow=-5\n"
      "shadow_offset=1\nshadow_colour=#12\nshadow_opacity=250\nblur_radius=1e9\nblur_dim=-3\n"
      "[Caption]\nplace=sideways\nheight=500\nbadge=middle\n"
      "[Left]\nsize1=-2\nsize2=99999\nbold1=yes\ncolour2=red\n");
  EXPECT_EQ(design.margins, defaults.margins);
  EXPECT_EQ(design.shape, defaults.shape);
  EXPECT_EQ(design.background, CanvasBackground::kColour);
  EXPECT_EQ(design.colour, defaults.colour);
  EXPECT_EQ(design.cornerRadius, 0);
  EXPECT_EQ(design.shadowSize, 0);
  EXPECT_EQ(design.shadowOffsetX, 0);
  EXPECT_EQ(design.shadowColour, defaults.shadowColour);
  EXPECT_EQ(design.shadowOpacity, 100);
  EXPECT_EQ(design.blurRadius, defaults.blurRadius);
  EXPECT_EQ(design.blurDim, 0);
  EXPECT_EQ(design.captionPlace, CaptionPlace::kBelow);
  EXPECT_EQ(design.captionHeight, 100);
  EXPECT_EQ(design.badge, BadgePlace::kNone);
  EXPECT_EQ(design.groups[0].lines[0].size, 0);
  EXPECT_EQ(design.groups[0].lines[1].size, 50);
  EXPECT_TRUE(design.groups[0].lines[0].bold);
  EXPECT_EQ(design.groups[0].lines[1].colour, (RgbColour{120, 120, 120}));

  // Zero sides, sizes as large as 20000x10 or 16384x16385, decimal pixel counts, three parts,
  // mixed separators, percent signs, bare separators and words all give a free shape.
  for (const char* shape :
       {"0x100", "100x0", "20000x10", "1.5x100", "4:5:6", "4x5:6", "x", ":", "16384x16385", "4%:5", "abc"}) {
    EXPECT_EQ(Read(std::string("[Canvas]\nshape=") + shape + "\n").shape.kind, CanvasShape::Kind::kFree)
        << shape;
  }
  // A band needs a height and a place.
  EXPECT_FALSE(Read("[Caption]\nheight=0\n").HasBand());
  // A place of "none" turns the band off even when a height is given.
  EXPECT_FALSE(Read("[Caption]\nheight=10\nplace=none\n").HasBand());
}

// Only Card.INI is listed. NoFile.INI has a [Canvas] section, but its type is "transparent" and it
// names no picture file, so it is skipped. The canvas type needs no picture, which leaves SkinFile
// empty, and its Card.KFX side file supplies the shown name and the favourite flag.
TEST(CanvasFrameCatalogue, ACanvasNeedsNoPictureAndListsAsKindThree) {
  testing::TempFolder folder;
  folder.Write("Card.INI", "[Info]\ntype=Canvas\n[Canvas]\nmargins=5\nshape=1:1\n");
  folder.Write("NoFile.INI", "[Info]\ntype=transparent\n[Canvas]\nmargins=5\n");
  folder.Write("Card.KFX", "[Velt Info]\nDispName=Card one\nLove=1\n");
  FrameCatalogue catalogue;
  ASSERT_EQ(LoadFrameCatalogue(catalogue, folder.Folder(), Collation()), CatalogueLoadOutcome::Done);
  ASSERT_EQ(catalogue.Count(), 1u);
  const FrameSkin& card = catalogue.At(0);
  EXPECT_EQ(card.SkinType, kSkinCanvas);
  EXPECT_EQ(card.SkinFile, "");
  EXPECT_EQ(card.DispName, "Card one");
  EXPECT_TRUE(card.Love);
  EXPECT_EQ(card.Canvas.margins[0], 5);
  EXPECT_EQ(card.Canvas.shape.kind, CanvasShape::Kind::kRatio);
  // Renames and favourites go to its side file like any frame's.
  ASSERT_TRUE(WriteSideDispName(folder.Folder(), card, "Square card").Ok());
  ASSERT_TRUE(WriteSideLove(folder.Folder(), card, false).Ok());
  // Reloading reads the side file again, which shows that both writes landed in it.
  ASSERT_EQ(LoadFrameCatalogue(catalogue, folder.Folder(), Collation()), CatalogueLoadOutcome::Done);
  EXPECT_EQ(catalogue.At(0).DispName, "Square card");
  EXPECT_FALSE(catalogue.At(0).Love);
}

}  // namespace
}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "compose/text/caption_template.h"

#include <gtest/gtest.h>

namespace ornalume {
namespace {

// Metadata with every field set. Its negative longitude is what makes the GPS case below end in W.
PhotoMetadata Camera() {
  PhotoMetadata m;
  m.fileName = "IMG_0042.CR3";
  m.width = 8192;
  m.height = 5464;
  m.make = "Canon";
  m.model = "EOS R5";
  m.lens = "RF50mm F1.8 STM";
  m.focalLength = 50;
  m.focalLength35 = 50;
  m.fNumber = 2.8;
  m.exposureTime = Fraction{1, 250};
  m.iso = 200;
  m.exposureBias = Fraction{-2, 3};
  m.dateTimeOriginal = PhotoDateTime{2024, 5, 1, 14, 30, 5};
  m.artist = "Li Wei";
  m.copyright = "(c) Li Wei";
  m.description = "Harbour";
  m.gps = GpsPosition{48.858222, -2.29};
  return m;
}

// The expected texts reduce fractions (10/2500 is 1/250) and round short times either to a unit
// fraction (7/300, about 1/42.9, is 1/43) or to tenths (3/10 is 0.3s). A whole number drops its
// decimals (300/10 is 30s), and a zero or negative time gives an empty string.
TEST(CaptionValues, ExposureTimesAsPhotographersWriteThem) {
  struct Case {
    Fraction t;
    const char* text;
  };
  const Case cases[] = {
      {{1, 250}, "1/250s"}, {{1, 8000}, "1/8000s"}, {{10, 2500}, "1/250s"}, {{1, 2}, "1/2s"},
      {{5, 10}, "1/2s"},    {{1, 3}, "1/3s"},       {{1, 4}, "1/4s"},       {{3, 10}, "0.3s"},
      {{4, 10}, "0.4s"},    {{6, 10}, "0.6s"},      {{8, 10}, "0.8s"},      {{333, 100000}, "1/300s"},
      {{2, 150}, "1/75s"},  {{7, 300}, "1/43s"},    {{1, 1}, "1s"},         {{13, 10}, "1.3s"},
      {{25, 10}, "2.5s"},   {{2, 1}, "2s"},         {{30, 1}, "30s"},       {{300, 10}, "30s"},
      {{0, 1}, ""},         {{-1, 250}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatExposureTime(c.t), c.text) << c.t.num << "/" << c.t.den;
}

// Apertures and focal lengths keep at most one decimal, and a zero aperture is empty. A positive
// bias takes a plus sign and zero takes none. GPS writes a negative latitude as S and a negative
// longitude as W.
TEST(CaptionValues, ApertureFocalLengthBiasAndPlace) {
  EXPECT_EQ(FormatFNumber(2.8), "f/2.8");
  EXPECT_EQ(FormatFNumber(8), "f/8");
  EXPECT_EQ(FormatFNumber(1.4142), "f/1.4");
  EXPECT_EQ(FormatFNumber(0), "");
  EXPECT_EQ(FormatFocalLength(50), "50mm");
  EXPECT_EQ(FormatFocalLength(4.25), "4.3mm");
  EXPECT_EQ(FormatFocalLength(23.98), "24mm");
  EXPECT_EQ(FormatExposureBias({-2, 3}), "-0.7EV");
  EXPECT_EQ(FormatExposureBias({1, 3}), "+0.3EV");
  EXPECT_EQ(FormatExposureBias({2, 1}), "+2EV");
  EXPECT_EQ(FormatExposureBias({0, 1}), "0EV");
  EXPECT_EQ(FormatGps({48.858222, 2.2945}),
            "48\xC2\xB0"
            "51'30\"N 2\xC2\xB0"
            "17'40\"E");
  // In the carry case below, 0.9999999 degrees is 59.999994 minutes. Its remainder of 59.9996
  // seconds rounds to 60 and carries twice, giving 11 degrees flat.
  EXPECT_EQ(FormatGps({-33.8568, -70.0}),
            "33\xC2\xB0"
            "51'24\"S 70\xC2\xB0"
            "0'0\"W");
  // Seconds that round up to a whole minute carry into it.
  EXPECT_EQ(FormatGps({10.9999999, 0}),
            "11\xC2\xB0"
            "0'0\"N 0\xC2\xB0"
            "0'0\"E");
}

// %j for 1 May 2024 is 31 + 29 + 31 + 30 + 1 = 122 in the leap year, and %e pads the day with a
// space. %-m and %-d drop the zero, %% prints one percent sign, and an unknown %Q or a lone
// trailing % stays as written.
TEST(CaptionValues, DateFormats) {
  const PhotoDateTime t{2024, 5, 1, 14, 30, 5};
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"%Y-%m-%d", "2024-05-01"},
      {"%Y年%-m月%-d日", "2024年5月1日"},
      {"%d.%m.%y %H:%M", "01.05.24 14:30"},
      {"%I:%M %p", "02:30 PM"},
      {"%a %A %b %B", "Wed Wednesday May May"},
      {"%F %T", "2024-05-01 14:30:05"},
      {"%j %e|%R %D", "122  1|14:30 05/01/24"},
      {"100%% %Q %", "100% %Q %"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPhotoDateTime(t, c.format), c.text) << c.format;
  // 1 January 2000 is a Saturday, and midnight reads as 12AM on the twelve-hour clock.
  EXPECT_EQ(FormatPhotoDateTime({2000, 1, 1, 0, 0, 0}, "%a %I%p %j"), "Sat 12AM 001");
}

// Field names match in any letter case, and aliases give the same value as their canonical field.
// A date field takes a format after a colon, and doubled braces or brackets print once.
TEST(CaptionTemplate, FillsFields) {
  const PhotoMetadata m = Camera();
  struct Case {
    const char* templ;
    const char* text;
  };
  const Case cases[] = {
      {"{Model} · {Lens} · {FocalLength} {FNumber} {ExposureTime} ISO{ISO}",
       "EOS R5 · RF50mm F1.8 STM · 50mm f/2.8 1/250s ISO200"},
      {"{make} {MODEL}", "Canon EOS R5"},
      {"{FocalLength35} {FocalLengthIn35mmFilm} {ExposureBias} {ExposureBiasValue}",
       "50mm 50mm -0.7EV -0.7EV"},
      {"{Date} | {DateTimeOriginal}", "2024-05-01 | 2024-05-01 14:30:05"},
      {"{Date:%Y年%-m月%-d日} {DateTimeOriginal:%H:%M}", "2024年5月1日 14:30"},
      {"{Artist}, {Copyright}, {Description}, {ImageDescription}", "Li Wei, (c) Li Wei, Harbour, Harbour"},
      {"{FileName} {Width}x{Height}", "IMG_0042.CR3 8192x5464"},
      {"{GPS}",
       "48\xC2\xB0"
       "51'30\"N 2\xC2\xB0"
       "17'24\"W"},
      // Shown as written: unknown fields, a format on a field without formats, unclosed braces.
      {"{Shutter} {Model:upper} {Model", "{Shutter} {Model:upper} {Model"},
      {"{{Model}} [[x]] {", "{Model} [x] {"},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatCaption(c.templ, m), c.text) << c.templ;
}

TEST(CaptionTemplate, GroupsWhoseFieldsAreAllEmptyAreLeftOut) {
  // Lens, ISO and date are emptied, so groups holding only those fields drop out while Model and
  // FocalLength stay.
  PhotoMetadata m = Camera();
  m.lens.clear();
  m.iso.reset();
  m.dateTimeOriginal.reset();
  struct Case {
    const char* templ;
    const char* text;
  };
  const Case cases[] = {
      // The separator in front of a group left out goes with it.
      {"{Model} · {Lens} · {FocalLength}", "EOS R5 · 50mm"},
      {"{Model} | {Lens}", "EOS R5"},
      {"{FocalLength} {FNumber} {ExposureTime} ISO{ISO}", "50mm f/2.8 1/250s"},
      // The first group shown takes no separator in front of it.
      {"{Lens} · {Model}", "EOS R5"},
      {"{Lens} • {ISO} • {Model} • {Make}", "EOS R5 • Canon"},
      // A label beside a field with a space is its own group unless bracketed.
      {"ISO {ISO}", "ISO"},
      {"[ISO {ISO}] [拍摄于 {Date}] {Model}", "EOS R5"},
      {"[ISO {ISO}][{Model}!]", "EOS R5!"},
      // A group with one field filled stays whole.
      {"[{Lens}/{Model}]", "/EOS R5"},
      // Text without fields always shows; leading and trailing separators stay.
      {"  Shot on {Lens} ", "  Shot on "},
      {" {Lens} ", ""},
      {"{Lens}", ""},
      // A bracket that does not close is text of its group.
      {"[{Lens} {Model}", "EOS R5"},
      // Line breaks separate like spaces.
      {"{Model}\n{Lens}\n{FocalLength}", "EOS R5\n50mm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatCaption(c.templ, m), c.text) << c.templ;
}

TEST(CaptionTemplate, OverridesReplaceWhatThePhotoSays) {
  PhotoMetadata m = Camera();
  m.lens.clear();
  FieldOverrides o;
  // Names and values are trimmed, and names are stored under their canonical form ("model",
  // "Date"). An empty value as in "ISO=" is accepted and empties the field, which drops the ISO
  // group from the caption.
  for (const char* text :
       {"Lens=Helios 44-2", "model=Mamiya RB67", "ISO=", "Date=2020-01-02 03:04:05", " FocalLength = 58mm"}) {
    std::string error;
    const auto parsed = ParseFieldOverride(text, &error);
    ASSERT_TRUE(parsed) << error;
    o[parsed->field] = parsed->value;
  }
  EXPECT_EQ(o.count("Lens"), 1u);
  EXPECT_EQ(o.count("DateTimeOriginal"), 1u);
  // An override date in the written form still takes a date format, here %Y/%m/%d.
  EXPECT_EQ(FormatCaption("{Model} · {Lens} · {FocalLength} ISO{ISO} · {Date:%Y/%m/%d}", m, o),
            "Mamiya RB67 · Helios 44-2 · 58mm · 2020/01/02");
  // Text that does not read as a date is shown as given, with or without a format.
  o["DateTimeOriginal"] = "Summer 1999";
  EXPECT_EQ(FormatCaption("{Date} {DateTimeOriginal:%Y}", m, o), "Summer 1999 Summer 1999");

  std::string error;
  // A name outside the field list is refused and named in the error; text without "=" is refused
  // too.
  EXPECT_FALSE(ParseFieldOverride("Shutter=1/8", &error));
  EXPECT_NE(error.find("Shutter"), std::string::npos);
  EXPECT_FALSE(ParseFieldOverride("Lens", &error));
}

// Canonical names map to themselves, aliases in any case map to their canonical name, and an
// unknown name gives an empty string.
TEST(CaptionTemplate, EveryFieldNameIsItsOwnCanonicalName) {
  for (std::string_view name : CaptionFieldNames())
    EXPECT_EQ(CanonicalFieldName(name), name);
  EXPECT_EQ(CanonicalFieldName("lensmodel"), "Lens");
  EXPECT_EQ(CanonicalFieldName("Date"), "DateTimeOriginal");
  EXPECT_EQ(CanonicalFieldName("Shutter"), "");
}

}  // namespace
}  // namespace ornalume

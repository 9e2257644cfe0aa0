// SPDX-License-Identifier: MIT
// The metadata reader against files whose EXIF and XMP were written by exiv2 itself (JPEG, TIFF,
// PNG, WebP) or attached by libheif (HEIC).
#include <gtest/gtest.h>

#include <string>

#include "compose/codec_fixtures.h"
#include "compose/metadata/photo_metadata.h"
#include "compose/metadata_fixtures.h"
#include "compose/phone_fixtures.h"

namespace ornalume {
namespace {

using testing::Bytes;

using testing::CameraExif;
using testing::TiffHeadedExif;
using testing::WithMetadata;

// Checks every field that CameraExif writes, so the file read and the memory read are held to the
// same values. The GPS lines rebuild decimal degrees from degrees, minutes and seconds, and the
// west longitude comes out negative. An empty note means the read raised no complaint, and detail
// is printed only when the check fails.
void ExpectCameraFields(const PhotoMetadata& m) {
  EXPECT_EQ(m.make, "Canon");
  EXPECT_EQ(m.model, "Canon EOS R5");
  EXPECT_EQ(m.lens, "RF50mm F1.8 STM");
  EXPECT_EQ(m.focalLength, 50.0);
  EXPECT_EQ(m.focalLength35, 50.0);
  EXPECT_EQ(m.fNumber, 2.8);
  EXPECT_EQ(m.exposureTime, (Fraction{1, 250}));
  EXPECT_EQ(m.iso, 200);
  EXPECT_EQ(m.exposureBias, (Fraction{-2, 3}));
  EXPECT_EQ(m.dateTimeOriginal, (PhotoDateTime{2024, 5, 1, 14, 30, 5}));
  EXPECT_EQ(m.artist, "Li Wei");
  EXPECT_EQ(m.copyright, "(c) 2024 Li Wei");
  EXPECT_EQ(m.description, "Harbour at dusk");
  // ASSERT rather than EXPECT, because the two lines after it dereference gps and must not run
  // when it holds nothing.
  ASSERT_TRUE(m.gps.has_value());
  EXPECT_NEAR(m.gps->latitude, 48 + 51 / 60.0 + 30 / 3600.0, 1e-9);
  EXPECT_NEAR(m.gps->longitude, -(2 + 17 / 60.0 + 24 / 3600.0), 1e-9);
  EXPECT_TRUE(m.note.empty()) << m.detail;
}

// Pairs a file name, whose extension gives the type, with the fixture that writes that type. The
// make pointer has the signature shared by all the *WithExif builders, so the table can hold any
// of them.
struct FormatCase {
  const char* name;
  Bytes (*make)(const RasterImage&, const Exiv2::ExifData&);
};

TEST(PhotoMetadata, ReadsEveryFieldFromEveryPhotoType) {
  const RasterImage image = testing::PatternImage(64, 48);
  const FormatCase cases[] = {{"shot.jpg", testing::JpegWithExif},
                              {"shot.tif", testing::TiffWithExif},
                              {"shot.png", testing::PngWithExif},
                              {"shot.webp", testing::WebpWithExif},
                              {"shot.heic", testing::HeicWithExif}};
  testing::TempDir dir;
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own ExifData from CameraExif, so one writer cannot change what the next
    // case starts from.
    const Bytes file = c.make(image, CameraExif());
    // An empty result means the writer failed, and stopping here keeps the reader from being
    // blamed for it.
    ASSERT_FALSE(file.empty());
    // Written under the case's name so the path reader sees the real extension. The check on
    // fileName below then requires the bare name, not the temporary directory's path.
    testing::WriteBytes(dir.File(c.name), file);
    const PhotoMetadata m = ReadPhotoMetadata(dir.File(c.name));
    ExpectCameraFields(m);
    EXPECT_EQ(m.fileName, c.name);
    // 64 by 48 is the PatternImage size, so width and height have to come from the picture itself.
    EXPECT_EQ(m.width, 64);
    EXPECT_EQ(m.height, 48);
    // The same bytes read from memory must give the same camera fields as the read from the file.
    ExpectCameraFields(ReadPhotoMetadataMemory(file));
  }
}

TEST(PhotoMetadata, HeicSizeIsThePrimaryImageTurnedByItsOwnRotation) {
  Exiv2::ExifData exif = CameraExif();
  // Code 6 is one of the codes that swap the sides.
  exif["Exif.Image.Orientation"] = uint16_t{6};
  const Bytes file = testing::MakeHeic(testing::PatternImage(64, 48), 6, TiffHeadedExif(exif));
  ASSERT_FALSE(file.empty());
  const PhotoMetadata m = ReadPhotoMetadataMemory(file);
  // The stored primary image is 64 by 48, and the file's own rotation makes the reported size 48
  // wide and 64 tall.
  EXPECT_EQ(m.width, 48);
  EXPECT_EQ(m.height, 64);
  // The file turns its picture itself; the EXIF value is not to be applied again.
  EXPECT_EQ(m.orientation, 1);
  EXPECT_EQ(m.model, "Canon EOS R5");
}

// Writes only XMP; the empty ExifData passed to WithMetadata below means every field must come
// from an XMP key.
TEST(PhotoMetadata, XmpStandsInForMissingExif) {
  Exiv2::XmpData xmp;
  xmp["Xmp.tiff.Make"] = "FUJIFILM";
  xmp["Xmp.tiff.Model"] = "X-T5";
  xmp["Xmp.aux.Lens"] = "XF35mmF1.4 R";
  xmp["Xmp.exif.FocalLength"] = "35/1";
  xmp["Xmp.exif.FNumber"] = "14/10";
  xmp["Xmp.exif.ExposureTime"] = "1/60";
  Exiv2::XmpTextValue iso("200");
  xmp.add(Exiv2::XmpKey("Xmp.exif.ISOSpeedRatings"), &iso);
  // The expected value keeps the local clock time and whole seconds. The fraction of a second is
  // dropped, and the +08:00 zone is not used to shift the time.
  xmp["Xmp.exif.DateTimeOriginal"] = "2023-11-02T08:15:00.250+08:00";
  xmp["Xmp.dc.creator"] = "张三";
  // "lang=x-default" is exiv2's notation for a language alternative, and the reader must return
  // only the text after it.
  xmp["Xmp.dc.description"] = "lang=x-default 西湖";
  // Two XMP GPS forms. Degrees with decimal minutes: 30,15.5N gives 30 + 15.5/60 ≈ 30.2583.
  xmp["Xmp.exif.GPSLatitude"] = "30,15.5N";
  // Degrees, minutes and seconds: 120,9,36E gives 120 + 0.15 + 0.01 = 120.16.
  xmp["Xmp.exif.GPSLongitude"] = "120,9,36E";
  testing::JpegFixture f;
  f.width = 16;
  f.height = 8;
  f.samples = testing::RgbSamples(testing::PatternImage(16, 8));
  // A plain JPEG with only the XMP packet added, read from memory.
  const PhotoMetadata m = ReadPhotoMetadataMemory(WithMetadata(testing::MakeJpeg(f), {}, xmp));
  EXPECT_EQ(m.make, "FUJIFILM");
  EXPECT_EQ(m.model, "X-T5");
  EXPECT_EQ(m.lens, "XF35mmF1.4 R");
  EXPECT_EQ(m.focalLength, 35.0);
  EXPECT_EQ(m.fNumber, 1.4);
  EXPECT_EQ(m.exposureTime, (Fraction{1, 60}));
  EXPECT_EQ(m.iso, 200);
  EXPECT_EQ(m.dateTimeOriginal, (PhotoDateTime{2023, 11, 2, 8, 15, 0}));
  EXPECT_EQ(m.artist, "张三");
  EXPECT_EQ(m.description, "西湖");
  ASSERT_TRUE(m.gps.has_value());
  EXPECT_NEAR(m.gps->latitude, 30 + 15.5 / 60, 1e-9);
  EXPECT_NEAR(m.gps->longitude, 120 + 9 / 60.0 + 36 / 3600.0, 1e-9);
}

// Values cameras write in odd ways, each read as a photographer would expect.
TEST(PhotoMetadata, CameraQuirks) {
  // Each case starts from an empty ExifData, sets only its quirk, and checks only the fields that
  // quirk touches.
  struct Case {
    const char* what;
    void (*set)(Exiv2::ExifData&);
    void (*check)(const PhotoMetadata&);
  };
  const Case cases[] = {
      {"ISO too large for the old tag",
       [](Exiv2::ExifData& e) {
         // 65535 is the largest value the 16-bit tag can hold, so the reader has to take the
         // larger RecommendedExposureIndex instead.
         e["Exif.Photo.ISOSpeedRatings"] = uint16_t{65535};
         e["Exif.Photo.RecommendedExposureIndex"] = uint32_t{102400};
       },
       [](const PhotoMetadata& m) { EXPECT_EQ(m.iso, 102400); }},
      {"aperture only as an APEX value",
       [](Exiv2::ExifData& e) { e["Exif.Photo.ApertureValue"] = Exiv2::URational(3, 1); },
       [](const PhotoMetadata& m) { EXPECT_NEAR(*m.fNumber, 2.8284, 1e-3); }},
      {"shutter only as an APEX value",
       [](Exiv2::ExifData& e) { e["Exif.Photo.ShutterSpeedValue"] = Exiv2::Rational(8, 1); },
       [](const PhotoMetadata& m) {
         // APEX time value 8 means 2^-8 s, exactly 1/256. The aperture case above follows the same
         // scale: APEX 3 gives f/2^1.5 ≈ 2.8284.
         EXPECT_EQ(m.exposureTime, (Fraction{1, 256}));
       }},
      {"zero denominators and zero values are no values",
       [](Exiv2::ExifData& e) {
         // A zero denominator leaves the ratio undefined. The reader must treat it as absent, as
         // it treats the zero focal length and the zero exposure below.
         e["Exif.Photo.FNumber"] = Exiv2::URational(28, 0);
         e["Exif.Photo.FocalLength"] = Exiv2::URational(0, 1);
         e["Exif.Photo.ExposureTime"] = Exiv2::URational(0, 1);
       },
       [](const PhotoMetadata& m) {
         // These fields test false when they hold no value.
         EXPECT_FALSE(m.fNumber);
         EXPECT_FALSE(m.focalLength);
         EXPECT_FALSE(m.exposureTime);
       }},
      {"an unset clock is no date",
       [](Exiv2::ExifData& e) { e["Exif.Photo.DateTimeOriginal"] = "0000:00:00 00:00:00"; },
       [](const PhotoMetadata& m) { EXPECT_FALSE(m.dateTimeOriginal); }},
      {"blank descriptions and control characters",
       [](Exiv2::ExifData& e) {
         // Text made only of spaces trims to empty.
         e["Exif.Image.ImageDescription"] = "          ";
         // The tab becomes one space, the CR LF pair becomes a single space, and the trailing
         // space is dropped.
         e["Exif.Image.Artist"] = "Anna\tMaria\r\nSchmidt ";
       },
       [](const PhotoMetadata& m) {
         EXPECT_EQ(m.description, "");
         EXPECT_EQ(m.artist, "Anna Maria Schmidt");
       }},
      {"GBK text from an old Chinese tool",
       [](Exiv2::ExifData& e) { e["Exif.Image.Artist"] = std::string("\xD5\xC5\xC8\xFD"); },
       [](const PhotoMetadata& m) { EXPECT_EQ(m.artist, "张三"); }},
      {"a coordinate out of range is no position",
       [](Exiv2::ExifData& e) {
         // A latitude of 91° lies outside ±90°, so the whole position is dropped even though the
         // longitude is valid.
         e["Exif.GPSInfo.GPSLatitudeRef"] = "S";
         e["Exif.GPSInfo.GPSLatitude"] = "91/1 0/1 0/1";
         e["Exif.GPSInfo.GPSLongitudeRef"] = "E";
         e["Exif.GPSInfo.GPSLongitude"] = "10/1 0/1 0/1";
       },
       [](const PhotoMetadata& m) { EXPECT_FALSE(m.gps); }},
      {"the camera orientation", [](Exiv2::ExifData& e) { e["Exif.Image.Orientation"] = uint16_t{6}; },
       [](const PhotoMetadata& m) { EXPECT_EQ(m.orientation, 6); }},
  };
  const RasterImage image = testing::PatternImage(8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exiv2::ExifData exif;
    c.set(exif);
    // Each case is written into a JPEG by the fixtures and read back from memory.
    const PhotoMetadata m = ReadPhotoMetadataMemory(testing::JpegWithExif(image, exif));
    // None of these quirks counts as an error, so the note must stay empty.
    EXPECT_TRUE(m.note.empty()) << m.detail;
    c.check(m);
  }
}

TEST(PhotoMetadata, PhotosWithoutMetadataGiveNameAndSizeOnly) {
  testing::TempDir dir;
  testing::JpegFixture f;
  f.width = 30;
  f.height = 20;
  f.samples = testing::RgbSamples(testing::PatternImage(30, 20));
  // Plain JPEG with no metadata segments.
  testing::WriteBytes(dir.File("plain.jpg"), testing::MakeJpeg(f));
  // A type exiv2 does not read at all carries nothing and is no failure either.
  testing::WriteBytes(dir.File("plain.pcx"), Bytes(200, 0x0A));
  for (const char* name : {"plain.jpg", "plain.pcx"}) {
    SCOPED_TRACE(name);
    const PhotoMetadata m = ReadPhotoMetadata(dir.File(name));
    EXPECT_EQ(m.fileName, name);
    EXPECT_TRUE(m.note.empty()) << m.detail;
    EXPECT_TRUE(m.make.empty() && m.model.empty() && m.lens.empty() && m.artist.empty());
    // No optional field may be set for either file.
    EXPECT_FALSE(m.fNumber || m.exposureTime || m.iso || m.dateTimeOriginal || m.gps);
  }
  // The size comes from the JPEG frame even without metadata; the PCX file makes no size claim.
  EXPECT_EQ(ReadPhotoMetadata(dir.File("plain.jpg")).width, 30);
  EXPECT_EQ(ReadPhotoMetadata(dir.File("plain.jpg")).height, 20);
}

TEST(PhotoMetadata, UnreadableMetadataLeavesANoteAndNoThrow) {
  testing::TempDir dir;
  // A TIFF header whose first directory lies far beyond the file, and a JPEG cut inside its
  // EXIF segment.
  const Bytes brokenTiff = {'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
  testing::WriteBytes(dir.File("broken.tif"), brokenTiff);
  const Bytes jpeg = testing::JpegWithExif(testing::PatternImage(8, 8), CameraExif());
  testing::WriteBytes(dir.File("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + 60));
  // A file that does not exist gets the same note as the damaged files, and no exception is
  // thrown.
  for (const char* name : {"broken.tif", "cut.jpg", "missing.jpg"}) {
    SCOPED_TRACE(name);
    const PhotoMetadata m = ReadPhotoMetadata(dir.File(name));
    // The note is the fixed kMetadataUnreadableNote, while detail carries the particular cause.
    EXPECT_EQ(m.note, kMetadataUnreadableNote);
    EXPECT_FALSE(m.detail.empty());
    // fileName is filled in even on failure, so the photo can still be named.
    EXPECT_EQ(m.fileName, name);
    EXPECT_TRUE(m.make.empty());
  }
}

// Accepts the EXIF form (colons and a space) and the ISO form (dashes and T). Missing time parts
// become zero, and a zone suffix is ignored. Dates are checked against the calendar: 29 February
// passes only in a leap year, and month 13 and hour 24 fail. The blank placeholder, slashes and
// empty text all give nullopt.
TEST(PhotoMetadata, ParsesDatesOfBothForms) {
  struct Case {
    const char* text;
    std::optional<PhotoDateTime> expected;
  };
  const Case cases[] = {
      {"2024:05:01 14:30:05", PhotoDateTime{2024, 5, 1, 14, 30, 5}},
      {"2024-05-01T14:30", PhotoDateTime{2024, 5, 1, 14, 30, 0}},
      {"2024-05-01T14:30:05+02:00", PhotoDateTime{2024, 5, 1, 14, 30, 5}},
      {"2024-05-01", PhotoDateTime{2024, 5, 1, 0, 0, 0}},
      {"2024:02:29 00:00:00", PhotoDateTime{2024, 2, 29, 0, 0, 0}},
      {"2023:02:29 00:00:00", std::nullopt},
      {"2024:13:01 00:00:00", std::nullopt},
      {"2024:05:01 24:00:00", std::nullopt},
      {"    :  :     :  :  ", std::nullopt},
      {"2024/05/01", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParsePhotoDateTime(c.text), c.expected) << c.text;
}

TEST(PhotoMetadata, CleansText) {
  struct Case {
    std::string raw;
    size_t max;
    std::string expected;
  };
  const Case cases[] = {
      {std::string("  Nikon\0junk", 12), 100, "Nikon"},
      {"a\x01\x02"
       "b",
       100, "a b"},
      {"caf\xC3\xA9 \xC2\x85x", 100, "caf\xC3\xA9 x"},  // NEL (a C1 control) is white space
      {"\xB2\xE2\xCA\xD4", 100, "测试"},                // GB18030 bytes
      {"长城长城", 7, "长城"},                          // never cut inside a character
  };
  // Text stops at an embedded NUL, and a run of control bytes becomes one space. Bytes that are
  // not valid UTF-8 are decoded as GB18030 here. max counts bytes and never splits a character:
  // each of these CJK characters is 3 bytes, so a limit of 7 keeps two characters (6 bytes).
  for (const Case& c : cases)
    EXPECT_EQ(CleanMetadataText(c.raw, c.max), c.expected);
}

}  // namespace
}  // namespace ornalume

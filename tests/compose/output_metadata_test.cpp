// SPDX-License-Identifier: MIT
// What an output carries of its photo's metadata under each mode: read back with exiv2, the
// way other programs will read it.
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <string>

#include "compose/codec/image_reader.h"
#include "compose/codec/output_encoder.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec_fixtures.h"
#include "compose/colour_profile.h"
#include "compose/phone_fixtures.h"

namespace ornalume {
namespace {

using Bytes = std::vector<uint8_t>;

// Header followed by body. "Exif\0\0" followed by a TIFF blob is how a JPEG APP1 segment holds
// EXIF.
Bytes Prefixed(std::string_view header, const Bytes& body) {
  Bytes out(header.begin(), header.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A camera's EXIF: make, orientation 6, a GPS position and a thumbnail.
Bytes CameraExif() {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Velt";
  // Orientation 6 in the source has to come out as 1 in every output that keeps EXIF.
  exif["Exif.Image.Orientation"] = uint16_t(6);
  exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 24/1";
  exif["Exif.GPSInfo.GPSLongitude"] = "2/1 21/1 3/1";
  const Exiv2::byte thumb[] = {0xFF, 0xD8, 0xFF, 0xD9};
  // The thumbnail is just the two JPEG start and end markers; it lets the tests check that
  // thumbnails are taken out.
  Exiv2::ExifThumb(exif).setJpegThumbnail(thumb, sizeof thumb);
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  // The string_view is given an explicit length of 6 so that both NUL bytes are kept; a plain
  // literal would end at the first NUL.
  return Prefixed(std::string_view("Exif\0\0", 6), Bytes(blob.begin(), blob.end()));
}

// 29 bytes: the 28-character namespace text plus its terminating NUL, which an XMP APP1 header
// includes.
constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

// Mixes place fields (GPS, city, country, location) with a title that is not a place, plus a
// gain-map field that must not survive once the gain map is left out.
Bytes PlacesXmp() {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'"
      " xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'"
      " xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'"
      " xmlns:hdrgm='http://ns.adobe.com/hdr-gain-map/1.0/'"
      " exif:GPSLatitude='48,51.4N' photoshop:City='Paris' photoshop:Country='France'"
      " Iptc4xmpCore:Location='Rive gauche' hdrgm:Version='1.0'>"
      "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Bridge</rdf:li></rdf:Alt></dc:title>"
      "</rdf:Description></rdf:RDF></x:xmpmeta>";
  return Prefixed(kXmpHeader, Bytes(packet.begin(), packet.end()));
}

// An IPTC dataset header is 0x1C, record 2, the dataset number, then a two-byte big-endian length
// whose high byte is written as 0. The text must therefore be shorter than 256 bytes.
void Dataset(Bytes& to, uint8_t number, std::string_view text) {
  to.insert(to.end(), {0x1C, 2, number, 0, static_cast<uint8_t>(text.size())});
  to.insert(to.end(), text.begin(), text.end());
}

Bytes PlacesIptc() {
  Bytes datasets;
  // Object name is not a place, so it stays under kNoLocation, while 90 and 101 go.
  Dataset(datasets, 5, "Bridge");    // object name
  Dataset(datasets, 90, "Paris");    // city
  Dataset(datasets, 101, "France");  // country
  return datasets;
}

// m.exif is a TIFF-headed block with no "Exif\0\0" header, which is what ExifParser::decode
// expects. An empty block gives empty data.
Exiv2::ExifData ReadExif(const OutputMetadata& m) {
  Exiv2::ExifData exif;
  if (!m.exif.empty())
    Exiv2::ExifParser::decode(exif, m.exif.data(), static_cast<uint32_t>(m.exif.size()));
  return exif;
}

Exiv2::XmpData ReadXmp(const OutputMetadata& m) {
  Exiv2::XmpData xmp;
  if (!m.xmp.empty())
    Exiv2::XmpParser::decode(xmp, std::string(m.xmp.begin(), m.xmp.end()));
  return xmp;
}

bool Has(const Exiv2::ExifData& d, const char* key) {
  return d.findKey(Exiv2::ExifKey(key)) != d.end();
}
bool Has(const Exiv2::XmpData& d, const char* key) {
  return d.findKey(Exiv2::XmpKey(key)) != d.end();
}
// Steps from dataset to dataset using the big-endian length in bytes 3 and 4. "Bridge" takes 5 + 6
// = 11 bytes, so the next header starts 11 bytes on. The loop stops when fewer than 5 bytes
// remain.
bool HasDataset(const Bytes& iptc, uint8_t number) {
  for (size_t i = 0; i + 5 <= iptc.size(); i += 5 + (size_t{iptc[i + 3]} << 8 | iptc[i + 4]))
    if (iptc[i] == 0x1C && iptc[i + 1] == 2 && iptc[i + 2] == number)
      return true;
  return false;
}

// Source segments: EXIF, XMP, Photoshop IPTC, an MPF APP2, a comment, and the sRGB profile as APP2
// chunks. The gain map is marked as left out.
SourceInfo TaggedJpeg() {
  SourceInfo source;
  source.segments = {
      {0xE1, CameraExif()},
      {0xE1, PlacesXmp()},
      {0xED, PhotoshopSegmentOfIptc(PlacesIptc())},
      {0xE2, Prefixed(std::string_view("MPF\0", 4), Bytes(16, 0))},
      {0xFE, {'n', 'o', 't', 'e'}},
  };
  for (const JpegSegment& s : IccSegments(SrgbProfile()))
    source.segments.push_back(s);
  source.icc_profile = SrgbProfile();
  source.left_out = {ExtraPicture::kGainMap};
  return source;
}

TEST(OutputMetadata, EachModeKeepsWhatItPromises) {
  const SourceInfo source = TaggedJpeg();
  struct Case {
    MetadataMode mode;
    bool metadata;  // EXIF, XMP, IPTC, comment and profile carried at all
    bool places;
  };
  // Three modes: keep everything, drop places only, drop everything.
  for (const Case c : {Case{MetadataMode::kKeep, true, true}, Case{MetadataMode::kNoLocation, true, false},
                       Case{MetadataMode::kNone, false, false}}) {
    SCOPED_TRACE(MetadataModeName(c.mode));
    const OutputMetadata m = BuildOutputMetadata(source, c.mode);
    const Exiv2::ExifData exif = ReadExif(m);
    const Exiv2::XmpData xmp = ReadXmp(m);
    EXPECT_EQ(Has(exif, "Exif.Image.Make"), c.metadata);
    EXPECT_EQ(Has(exif, "Exif.Photo.ExposureTime"), c.metadata);
    EXPECT_EQ(Has(exif, "Exif.GPSInfo.GPSLatitude"), c.places);
    // The source has a longitude with no reference, so kKeep makes no claim about it; the
    // longitude only has to be gone when places are dropped.
    EXPECT_FALSE(Has(exif, "Exif.GPSInfo.GPSLongitude") && !c.places);
    EXPECT_FALSE(Has(exif, "Exif.Thumbnail.JPEGInterchangeFormat"));  // the photo without its frame
    if (c.metadata) {
      // Orientation 6 in the source must come out as 1.
      EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"))->toLong(), 1);
    }
    EXPECT_EQ(Has(xmp, "Xmp.dc.title"), c.metadata);
    EXPECT_EQ(Has(xmp, "Xmp.exif.GPSLatitude"), c.places);
    EXPECT_EQ(Has(xmp, "Xmp.photoshop.City"), c.places);
    EXPECT_EQ(Has(xmp, "Xmp.photoshop.Country"), c.places);
    EXPECT_EQ(Has(xmp, "Xmp.iptc.Location"), c.places);
    // The gain map is left out, so no output announces one.
    EXPECT_EQ(std::string(m.xmp.begin(), m.xmp.end()).find("hdr-gain-map"), std::string::npos);
    EXPECT_EQ(HasDataset(m.iptc, 5), c.metadata);
    EXPECT_EQ(HasDataset(m.iptc, 90), c.places);
    EXPECT_EQ(HasDataset(m.iptc, 101), c.places);
    // The profile is missing exactly when nothing is kept.
    EXPECT_EQ(m.icc.empty(), !c.metadata);
    const auto comment = std::find_if(m.jpeg_segments.begin(), m.jpeg_segments.end(),
                                      [](const JpegSegment& s) { return s.marker == 0xFE; });
    EXPECT_EQ(comment != m.jpeg_segments.end(), c.metadata);
    // No mode carries the MPF segment. The comparison takes 4 bytes, "MPF" and its NUL.
    for (const JpegSegment& s : m.jpeg_segments)
      EXPECT_FALSE(s.marker == 0xE2 && s.data.size() >= 4 &&
                   std::equal(s.data.begin(), s.data.begin() + 4, "MPF"));
  }
}

// Nothing here needs to be removed: the EXIF has no thumbnail and no GPS. So under kKeep every
// segment, including the unknown APP12 and the ICC chunks, must pass through byte for byte.
TEST(OutputMetadata, AJpegWithoutThumbnailOrPlacesToTakeKeepsItsSegmentsByteForByte) {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Velt";
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
  SourceInfo source;
  source.segments = {{0xE1, Prefixed(std::string_view("Exif\0\0", 6), Bytes(blob.begin(), blob.end()))},
                     {0xFE, {'x'}},
                     {0xEC, {'D', 'u', 'c', 'k', 'y'}}};
  for (const JpegSegment& s : IccSegments(SrgbProfile()))
    source.segments.push_back(s);
  source.icc_profile = SrgbProfile();
  EXPECT_EQ(BuildOutputMetadata(source, MetadataMode::kKeep).jpeg_segments, source.segments);
}

TEST(OutputMetadata, TheProfileFollowsThePixels) {
  const IccProfile p3 = *ProfileFromCodePoints(12, 13);
  struct Case {
    const char* name;
    bool converted;
    IccProfile source;
    MetadataMode mode;
    IccProfile expected;
  };
  const Case cases[] = {
      {"converted to sRGB", true, p3, MetadataMode::kKeep, SrgbProfile()},
      {"converted, nothing else kept", true, p3, MetadataMode::kNone, SrgbProfile()},
      {"kept in its own space", false, p3, MetadataMode::kKeep, p3},
      {"kept in its own space, nothing else kept", false, p3, MetadataMode::kNone, p3},
      {"no profile", false, {}, MetadataMode::kKeep, {}},
  };
  for (const Case& c : cases) {
    SourceInfo source;  // as a HEIF source reports it: the profile beside the segments
    source.icc_profile = c.source;
    // colour_converted means the pixels were changed to sRGB, so the output profile is sRGB
    // whatever the source carried. Even kNone keeps the profile, because it describes the pixels.
    source.colour_converted = c.converted;
    source.segments = {{0xE1, CameraExif()}};
    const OutputMetadata m = BuildOutputMetadata(source, c.mode);
    EXPECT_EQ(m.icc, c.expected) << c.name;
    const size_t chunks = std::count_if(m.jpeg_segments.begin(), m.jpeg_segments.end(),
                                        [](const JpegSegment& s) { return s.marker == 0xE2; });
    // One APP2 chunk whenever there is a profile, since each expected profile here fits in one;
    // none when there is no profile.
    EXPECT_EQ(chunks, c.expected.empty() ? 0u : 1u) << c.name;
  }
}

TEST(OutputMetadata, DamagedBlocksThatMayHoldPlacesAreLeftOut) {
  // Neither can be read, so neither can be cleaned: without places they go, kept they stay.
  SourceInfo source;
  // The EXIF's first directory offset is far past its 8 bytes, the XMP packet stops after "<x:",
  // and the IPTC dataset declares 64 bytes but holds 1.
  source.segments = {
      {0xE1, Prefixed(std::string_view("Exif\0\0", 6), Bytes{'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF})},
      {0xE1, Prefixed(kXmpHeader, Bytes{'<', 'x', ':'})},
      {0xED, PhotoshopSegmentOfIptc(Bytes{0x1C, 2, 90, 0x00, 0x40, 'P'})}};
  // Under kNoLocation all three damaged segments are dropped; under kKeep they pass through
  // unchanged.
  EXPECT_TRUE(BuildOutputMetadata(source, MetadataMode::kNoLocation).jpeg_segments.empty());
  EXPECT_EQ(BuildOutputMetadata(source, MetadataMode::kKeep).jpeg_segments, source.segments);
}

TEST(OutputMetadata, PngAndWebpSourcesCarryTheirExifAndXmpLikeAJpeg) {
  const Bytes exif = CameraExif();
  // Drops the 6-byte "Exif\0\0" header, leaving the TIFF-headed block that PNG and WebP store.
  const Bytes tiff(exif.begin() + 6, exif.end());
  const Bytes xmp = PlacesXmp();
  // The packet without its JPEG namespace header.
  const std::string packet(xmp.begin() + static_cast<std::ptrdiff_t>(kXmpHeader.size()), xmp.end());
  const RasterImage image = testing::SmoothImage(8, 8);
  testing::PngFixture png;
  png.width = png.height = 8;
  // Eight rows of 24 bytes each: 3 bytes for each of the 8 pixels.
  png.rows.assign(8, Bytes(24, 90));
  png.exif = tiff;
  png.xmp = packet;
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"photo.png", testing::MakePng(png)},
      {"photo.webp", testing::MakeWebpWithProfile(image, {}, tiff, Bytes(packet.begin(), packet.end()))},
      // The EXIF block with the JPEG's own header before it, as some writers keep it.
      {"headed.webp", testing::MakeWebpWithProfile(image, {}, exif, {})},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    testing::WriteBytes(dir.File(c.name), c.file);
    RasterImage out;
    SourceInfo info;
    ASSERT_TRUE(DecodeImage(dir.File(c.name), out, 1, &info).ok()) << c.name;
    // kNoLocation, so Make must stay and GPS must go, whichever way the EXIF was stored.
    const OutputMetadata kept = BuildOutputMetadata(info, MetadataMode::kNoLocation);
    const Exiv2::ExifData read = ReadExif(kept);
    EXPECT_TRUE(Has(read, "Exif.Image.Make")) << c.name;
    EXPECT_FALSE(Has(read, "Exif.GPSInfo.GPSLatitude")) << c.name;
    // headed.webp was written without XMP.
    const bool hasXmp = std::string(c.name) != "headed.webp";
    EXPECT_EQ(Has(ReadXmp(kept), "Xmp.dc.title"), hasXmp) << c.name;
  }
}

// Compares only 3*width bytes of each row, so any stride padding is ignored.
bool SamePixels(const RasterImage& a, const RasterImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + 3 * a.Width(), b.Row(y)))
      return false;
  return true;
}

// The program's own lossless outputs read back by its own reader and by exiv2: the profile byte
// for byte, the pixels untouched by the metadata written around them, and the policy's choice.
TEST(OutputMetadata, LosslessOutputsReadBackWithTheirProfileAndMetadata) {
  const IccProfile p3 = *ProfileFromCodePoints(12, 13);
  SourceInfo source;  // a Display P3 photo kept in its own space
  source.segments = {{0xE1, CameraExif()}, {0xE1, PlacesXmp()}, {0xED, PhotoshopSegmentOfIptc(PlacesIptc())}};
  source.icc_profile = p3;
  const RasterImage image = testing::PatternImage(40, 30);
  EncodeSettings settings;
  settings.lossless = true;
  // Places are dropped and everything else is kept.
  settings.metadata = MetadataMode::kNoLocation;
  struct Case {
    const char* name;
    OutputFormat format;
    bool iptc;  // the type has a place for IPTC
  };
  const Case cases[] = {{"out.png", OutputFormat::kPng, false},
                        {"out.webp", OutputFormat::kWebp, false},
                        {"out.tif", OutputFormat::kTiff, true}};
  testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncodedBytes bytes;
    ASSERT_TRUE(EncodeOutput(image, c.format, settings, source, bytes).ok());
    const std::string path = dir.File(c.name);
    testing::WriteBytes(path, Bytes(bytes.begin(), bytes.end()));
    RasterImage read;
    SourceInfo info;
    // kAsStored makes the reader report the stored profile and leave the pixels unconverted, so
    // SamePixels can compare them exactly.
    ASSERT_TRUE(DecodeImage(path, read, 1, &info, ColourIntent::kAsStored).ok());
    EXPECT_EQ(info.icc_profile, p3);
    EXPECT_TRUE(SamePixels(read, image));

    // The output is read back through exiv2's own file reader rather than the program's.
    Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path);
    ASSERT_TRUE(file.get() != nullptr);
    file->readMetadata();
    const Exiv2::ExifData& exif = file->exifData();
    EXPECT_TRUE(Has(exif, "Exif.Image.Make"));
    EXPECT_TRUE(Has(exif, "Exif.Photo.ExposureTime"));
    EXPECT_FALSE(Has(exif, "Exif.GPSInfo.GPSLatitude"));
    EXPECT_FALSE(Has(exif, "Exif.Thumbnail.JPEGInterchangeFormat"));
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    ASSERT_NE(orientation, exif.end());
    EXPECT_EQ(orientation->toLong(), 1);
    EXPECT_TRUE(Has(file->xmpData(), "Xmp.dc.title"));
    EXPECT_FALSE(Has(file->xmpData(), "Xmp.photoshop.City"));
    const Exiv2::IptcData& iptc = file->iptcData();
    // Of these three output types, only TIFF carries IPTC, and the object name survives there.
    EXPECT_EQ(iptc.findKey(Exiv2::IptcKey("Iptc.Application2.ObjectName")) != iptc.end(), c.iptc);
    // No type keeps the city.
    EXPECT_TRUE(iptc.findKey(Exiv2::IptcKey("Iptc.Application2.City")) == iptc.end());
  }
}

TEST(OutputMetadata, TiffExifKeepsThePicturesOwnTags) {
  // A TIFF photo's EXIF names its own layout; the output's layout is another.
  Exiv2::ExifData camera;
  camera["Exif.Image.Make"] = "Velt";
  // The camera's layout tags (width, compression, resolution) describe the camera's file. The
  // output must replace them with its own values (20, Deflate, 300/1), while Make and FNumber pass
  // through unchanged.
  camera["Exif.Image.ImageWidth"] = uint32_t(4000);
  camera["Exif.Image.Compression"] = uint16_t(7);
  camera["Exif.Image.XResolution"] = Exiv2::URational(72, 1);
  camera["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, camera);
  SourceInfo source;
  source.segments = {{0xE1, Prefixed(std::string_view("Exif\0\0", 6), Bytes(blob.begin(), blob.end()))}};
  const RasterImage image = testing::PatternImage(20, 10);
  EncodedBytes bytes;
  // A TIFF output with default settings, with only the EXIF segment as source metadata.
  ASSERT_TRUE(EncodeOutput(image, OutputFormat::kTiff, EncodeSettings{}, source, bytes).ok());
  testing::TempDir dir;
  testing::WriteBytes(dir.File("out.tif"), Bytes(bytes.begin(), bytes.end()));
  RasterImage read;
  ASSERT_TRUE(DecodeImage(dir.File("out.tif"), read).ok());
  EXPECT_TRUE(SamePixels(read, image));
  Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(dir.File("out.tif"));
  file->readMetadata();
  const Exiv2::ExifData& exif = file->exifData();
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Make"))->toString(), "Velt");
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"))->toString(), "28/10");
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.ImageWidth"))->toLong(), 20);
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.Compression"))->toLong(), 8);  // Deflate
  EXPECT_EQ(exif.findKey(Exiv2::ExifKey("Exif.Image.XResolution"))->toString(), "300/1");
}

TEST(OutputMetadata, TiffExifIsAddedOnlyToAFileItCanWrite) {
  const RasterImage image = testing::PatternImage(8, 8);
  EncodedBytes tiff;
  ASSERT_TRUE(EncodeOutput(image, OutputFormat::kTiff, EncodeSettings{}, SourceInfo{}, tiff).ok());
  const Bytes app1 = CameraExif();
  const Bytes exif(app1.begin() + 6, app1.end());
  std::string why;
  // Damaged EXIF: nothing to carry, the file stays as it was.
  EncodedBytes file = tiff;
  // Damaged EXIF returns true and leaves the file unchanged: having nothing to carry is not a
  // failure.
  EXPECT_TRUE(AddExifToTiff(file, Bytes{'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF}, why));
  EXPECT_EQ(file, tiff);
  // A file that is not a whole TIFF cannot take it: a failure, and the bytes untouched.
  file.assign(tiff.begin(), tiff.begin() + 8);
  // Fails with a reason in why, and the truncated bytes stay as they were.
  EXPECT_FALSE(AddExifToTiff(file, exif, why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(file, EncodedBytes(tiff.begin(), tiff.begin() + 8));
}

}  // namespace
}  // namespace ornalume

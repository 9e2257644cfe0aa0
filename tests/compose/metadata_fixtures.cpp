// SPDX-License-Identifier: MIT
#include "compose/metadata_fixtures.h"

#include "compose/codec_fixtures.h"
#include "compose/phone_fixtures.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ornalume::testing {

// Opens the encoded picture in memory with Exiv2, puts the given Exif and XMP sets on it, and
// writes them into the container's bytes.
Bytes WithMetadata(const Bytes& picture, const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(picture.data(), static_cast<long>(picture.size()));
  image->setExifData(exif);
  image->setXmpData(xmp);
  image->writeMetadata();
  Exiv2::BasicIo& io = image->io();
  // Rewinds the in-memory io before reading, because the read starts at the current position,
  // which writing may have moved.
  io.seek(0, Exiv2::BasicIo::beg);
  Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
  return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

// Encodes the Exif as a bare little-endian TIFF structure with no JPEG segment around it;
// HeicWithExif hands this form to MakeHeic.
Bytes TiffHeadedExif(const Exiv2::ExifData& exif) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
  return Bytes(blob.begin(), blob.end());
}

// One camera Exif set shared by every container in MetadataSamples, so each sample carries the
// same fields.
Exiv2::ExifData CameraExif() {
  Exiv2::ExifData exif;
  exif["Exif.Image.Make"] = "Canon";
  exif["Exif.Image.Model"] = "Canon EOS R5  ";  // cameras pad with spaces
  exif["Exif.Photo.LensModel"] = "RF50mm F1.8 STM";
  exif["Exif.Photo.FocalLength"] = Exiv2::URational(50, 1);
  exif["Exif.Photo.FocalLengthIn35mmFilm"] = uint16_t{50};
  exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
  exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
  exif["Exif.Photo.ISOSpeedRatings"] = uint16_t{200};
  exif["Exif.Photo.ExposureBiasValue"] = Exiv2::Rational(-2, 3);
  exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 14:30:05";
  exif["Exif.Image.Artist"] = "Li Wei";
  exif["Exif.Image.Copyright"] = "(c) 2024 Li Wei";
  exif["Exif.Image.ImageDescription"] = "Harbour at dusk";
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  // Latitude and longitude are three rationals each (degrees, minutes, seconds), with the
  // hemisphere in the matching Ref tag.
  exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 30/1";
  exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
  exif["Exif.GPSInfo.GPSLongitude"] = "2/1 17/1 24/1";
  return exif;
}

Bytes JpegWithExif(const RasterImage& image, const Exiv2::ExifData& exif) {
  JpegFixture f;
  f.width = image.Width();
  f.height = image.Height();
  f.quality = 90;
  f.samples = RgbSamples(image);
  return WithMetadata(MakeJpeg(f), exif, {});
}

Bytes TiffWithExif(const RasterImage& image, const Exiv2::ExifData& exif) {
  return WithMetadata(MakeTiff(image, false, false), exif, {});
}

// PngFixture takes rows of RGB bytes, so each Bgr pixel is written out in r, g, b order.
Bytes PngWithExif(const RasterImage& image, const Exiv2::ExifData& exif) {
  PngFixture f;
  f.width = image.Width();
  f.height = image.Height();
  for (int y = 0; y < image.Height(); ++y) {
    Bytes row;
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      row.insert(row.end(), {p.r, p.g, p.b});
    }
    f.rows.push_back(row);
  }
  return WithMetadata(MakePng(f), exif, {});
}

Bytes WebpWithExif(const RasterImage& image, const Exiv2::ExifData& exif) {
  return WithMetadata(MakeWebp(image, true), exif, {});
}

// The HEIC does not go through WithMetadata: its Exif goes in as TIFF-headed bytes when MakeHeic
// builds the file.
Bytes HeicWithExif(const RasterImage& image, const Exiv2::ExifData& exif) {
  return MakeHeic(image, 1, TiffHeadedExif(exif));
}

// Builds seven named files: the camera Exif in five containers, one JPEG with only XMP, and one
// JPEG with no metadata. The XMP values differ from the Exif ones, and the XMP GPS is in
// degree,minute form with the hemisphere letter appended.
std::vector<NamedFile> MetadataSamples(const RasterImage& image) {
  const Exiv2::ExifData exif = CameraExif();
  Exiv2::XmpData xmp;
  xmp["Xmp.tiff.Make"] = "FUJIFILM";
  xmp["Xmp.tiff.Model"] = "X-T5";
  xmp["Xmp.aux.Lens"] = "XF35mmF1.4 R";
  xmp["Xmp.exif.FNumber"] = "14/10";
  xmp["Xmp.exif.ExposureTime"] = "1/60";
  xmp["Xmp.exif.DateTimeOriginal"] = "2023-11-02T08:15:00+08:00";
  xmp["Xmp.dc.creator"] = "张三";
  xmp["Xmp.exif.GPSLatitude"] = "30,15.5N";
  xmp["Xmp.exif.GPSLongitude"] = "120,9,36E";
  // Same JPEG settings as JpegWithExif, so xmp.jpg and plain.jpg get the same pixels without the
  // camera Exif.
  JpegFixture plain;
  plain.width = image.Width();
  plain.height = image.Height();
  plain.quality = 90;
  plain.samples = RgbSamples(image);
  return {{"camera.jpg", JpegWithExif(image, exif)},
          {"camera.tif", TiffWithExif(image, exif)},
          {"camera.png", PngWithExif(image, exif)},
          {"camera.webp", WebpWithExif(image, exif)},
          {"camera.heic", HeicWithExif(image, exif)},
          {"xmp.jpg", WithMetadata(MakeJpeg(plain), {}, xmp)},
          {"plain.jpg", MakeJpeg(plain)}};
}

}  // namespace ornalume::testing

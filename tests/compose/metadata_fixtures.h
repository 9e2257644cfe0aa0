// SPDX-License-Identifier: MIT
// Photos carrying camera metadata, written by exiv2 itself (JPEG, TIFF, PNG, WebP) or attached by
// libheif (HEIC), for the metadata reader's tests, the command-line checks and as fuzz seeds.
#pragma once

#include <string>
#include <vector>

#include "compose/raster.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace ornalume::testing {

using Bytes = std::vector<uint8_t>;

// The picture with the metadata written into it by exiv2.
Bytes WithMetadata(const Bytes& picture, const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp);
// The EXIF block as a TIFF-headed blob (what HEIF stores after its 4-byte offset).
Bytes TiffHeadedExif(const Exiv2::ExifData& exif);

// A full set of camera data: Canon EOS R5, RF50mm F1.8 STM, 50 mm, f/2.8, 1/250 s, ISO 200,
// -2/3 EV, 2024-05-01 14:30:05, artist, copyright, description, 48°51'30"N 2°17'24"W.
Exiv2::ExifData CameraExif();

// The picture as a file of the type with the EXIF in it.
Bytes JpegWithExif(const RasterImage& image, const Exiv2::ExifData& exif);
Bytes TiffWithExif(const RasterImage& image, const Exiv2::ExifData& exif);
Bytes PngWithExif(const RasterImage& image, const Exiv2::ExifData& exif);
Bytes WebpWithExif(const RasterImage& image, const Exiv2::ExifData& exif);
Bytes HeicWithExif(const RasterImage& image, const Exiv2::ExifData& exif);

// One file of each type with CameraExif, and a JPEG with XMP only; named by their extension.
struct NamedFile {
  std::string name;
  Bytes bytes;
};
std::vector<NamedFile> MetadataSamples(const RasterImage& image);

}  // namespace ornalume::testing

// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"

namespace ornalume {

// The AVIF and JPEG XL encoders are modules of their own beside the programs (see
// compose/codec/encoder_abi.h), loaded on the first picture of their type.
inline constexpr const char* kAvifModuleName = "libornalume_avif.so";
inline constexpr const char* kJxlModuleName = "libornalume_jxl.so";

struct AvifWriteParams {
  int quality = 60;  // 1 … 100, mapped onto the AV1 quantizer (100 is the finest)
  int speed = 6;     // libavif's 0 (slowest) … 10
  int threads = 2;
  OutputMetadata metadata;  // the profile, EXIF and XMP (no IPTC: the format has no place for it)
};

// Still AVIF through libavif and libaom: 8-bit 4:2:0, full range, tagged as sRGB by its colour
// code points, or carrying the metadata's profile instead; EXIF and XMP as their items.
CodecResult EncodeAvifMemory(const RasterImage& image, const AvifWriteParams& params, EncodedBytes& out);

struct JxlWriteParams {
  int quality = 90;         // 1 … 100, mapped onto the Butteraugli distance (90 is cjxl's default 1.0)
  bool lossless = false;    // the exact pixels
  int effort = 3;           // libjxl's 1 (fastest) … 9
  int threads = 2;          // libjxl's thread-parallel runner
  OutputMetadata metadata;  // the profile, EXIF and XMP (no IPTC: the format has no place for it)
};

// JPEG XL through libjxl, tagged as sRGB by its colour encoding, or carrying the metadata's
// profile instead; EXIF and XMP in "Exif" and "xml " boxes.
CodecResult EncodeJxlMemory(const RasterImage& image, const JxlWriteParams& params, EncodedBytes& out);

// Where each module is looked for (see compose/codec/own_module.h).
std::vector<std::filesystem::path> AvifModuleLocations();
std::vector<std::filesystem::path> JxlModuleLocations();

}  // namespace ornalume

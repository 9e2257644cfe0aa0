// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// The primary image of a HEIF/HEIC file into 24-bit BGR, turned and mirrored by the file's own
// rotation and mirror properties (they are part of the image), alpha dropped after removing any
// premultiplication. When info is given it receives the file's EXIF and XMP as APP1 segments, so
// that a JPEG output carries them as it would a JPEG source's, and the pictures the file holds
// besides. icc, when given, receives the colour profile the pixels are in: the embedded one, or
// one made from the colour code points (empty when they say sRGB). The pixels are as decoded.
// The reader is a separate module, loaded on the first call; without it every HEIF file fails
// with a message that names the missing file.
CodecResult DecodeHeifMemory(std::span<const uint8_t> data, RasterImage& out, SourceInfo* info = nullptr,
                             std::vector<uint8_t>* icc = nullptr);

// Width, height, bits per sample and samples per pixel of the primary image as shown (after its
// rotation); false when the data is not a readable HEIF file or the reader module is missing.
bool ReadHeifHeader(std::span<const uint8_t> data, ImageHeader& header);

// The file name of the reader module and the places it is looked for (see OwnModuleLocations).
inline constexpr const char* kHeifModuleName = "libornalume_heif.so";
std::vector<std::filesystem::path> HeifModuleLocations();

}  // namespace ornalume

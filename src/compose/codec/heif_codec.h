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
// premultiplication. When info is given it receives the file's EXIF as an APP1 segment, so that
// a JPEG output carries it as it would a JPEG source's. The reader is a separate module, loaded
// on the first call; without it every HEIF file fails with a message that names the missing file.
CodecResult DecodeHeifMemory(std::span<const uint8_t> data, RasterImage& out, SourceInfo* info = nullptr);

// Width, height, bits per sample and samples per pixel of the primary image as shown (after its
// rotation); false when the data is not a readable HEIF file or the reader module is missing.
bool ReadHeifHeader(std::span<const uint8_t> data, ImageHeader& header);

// The file name of the reader module and the places it is looked for (see OwnModuleLocations).
inline constexpr const char* kHeifModuleName = "libornalume_heif.so";
std::vector<std::filesystem::path> HeifModuleLocations();

}  // namespace ornalume

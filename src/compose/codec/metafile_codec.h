// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// Render a Windows metafile (placeable or plain) or an enhanced metafile onto white at its own
// size, 24-bit BGR. The renderer is a separate module, loaded on the first call; without it
// every metafile fails with a message that names the missing file.
CodecResult DecodeWmfMemory(std::span<const uint8_t> data, RasterImage& out);
CodecResult DecodeEmfMemory(std::span<const uint8_t> data, RasterImage& out);

// The file name of the renderer module, and the places it is looked for, in order: beside the
// engine (the binary or shared library holding this code), then beside the running executable.
// An installation puts the module in one of these folders.
inline constexpr const char* kMetafileModuleName = "libornalume_metafile.so";
std::vector<std::filesystem::path> MetafileModuleLocations();

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// Renders a Windows metafile (placeable or plain) onto white at its own size, 24-bit BGR.
CodecResult DecodeWmfMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume

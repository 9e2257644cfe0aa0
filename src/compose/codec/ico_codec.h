// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// One image of an icon or cursor file, as a photo: the largest, and among equals the deepest.
struct IconChoice {
  size_t offset = 0;
  size_t size = 0;
  bool png = false;
  int width = 0;
  int height = 0;
  int bit_count = 0;  // colour bits per pixel of the embedded image
};

// Chooses the image; false when the directory is not a valid icon or cursor directory.
bool ChooseIconImage(std::span<const uint8_t> data, IconChoice& choice);

// Decodes the chosen image (an embedded PNG or a device-independent bitmap) into 24-bit BGR.
CodecResult DecodeIcoMemory(std::span<const uint8_t> data, RasterImage& out);

}  // namespace ornalume

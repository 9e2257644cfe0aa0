// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "compose/codec/image_types.h"

namespace ornalume {

// Recognises the format by the file's content (never by its name) and reads the size and
// depth from its header alone. A palette image reports its index depth and one sample; a
// 24-bit JPEG 8 and 3; an RGBA PNG 8 and 4. type is Unknown when nothing is recognised or the
// file cannot be read.
ImageHeader ReadImageHeader(const std::string& path);
ImageHeader ReadImageHeaderMemory(std::span<const uint8_t> data);

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ornalume {

// The Orientation value (tag 0x0112) of the first IFD of an APP1 "Exif" payload; nullopt when
// the payload is not EXIF or carries no readable Orientation.
std::optional<int> ExifOrientation(const std::vector<uint8_t>& app1);

// Rewrites that value to 1 in place, every other byte unchanged. Returns false when there is
// no Orientation to rewrite.
bool SetExifOrientationToNormal(std::vector<uint8_t>& app1);

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/codec/metafile_abi.h"

namespace ornalume::metafile {

struct Outcome {
  CodecError error = CodecError::kNone;
  std::string message;
};

inline Outcome Failure(CodecError error, const char* format_name, const std::string& why) {
  return {error, std::string(format_name) + ": " + why};
}

// Both draw onto white at the metafile's own size at 96 pixels per inch.
Outcome RenderWmf(std::span<const uint8_t> data, const OrnalumeMetafileCanvas& canvas);
Outcome RenderEmf(std::span<const uint8_t> data, const OrnalumeMetafileCanvas& canvas);

// Copies 32-bit pixels whose bytes are blue, green, red, unused (cairo's RGB24 and a
// little-endian BGRX layout) into the canvas, which must already have the size.
void CopyBgrxRows(const uint8_t* pixels, size_t stride, int width, int height,
                  const OrnalumeMetafileCanvas& canvas);

}  // namespace ornalume::metafile

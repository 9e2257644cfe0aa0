// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace ornalume {

// Takes a photo's rows as a row decoder makes them, top to bottom, instead of a whole picture.
// Every row decoder (JPEG, PNG, TIFF, WebP) hands its rows to one of these, so the composition
// does not care which file they come from.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, before any row; false refuses it (the decode then fails).
  virtual bool Begin(int width, int height) = 0;
  // Where row y is to be decoded (width * 3 bytes of BGR). Up to 8 rows past the last RowsDone
  // are asked for before the next RowsDone.
  virtual uint8_t* Row(int y) = 0;
  // Rows [0, end) are decoded, in their final colours.
  virtual void RowsDone(int end) = 0;

  // Where the rows lie when they lie in one block of memory, each `stride` bytes after the one
  // above, and stay writable until the decode ends: a decoder that fills a whole picture of its
  // own may fill this one instead (Row still tells it where each row goes, and the same places).
  // None (top null) by default, or when the rows do not lie so.
  struct Block {
    uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
  };
  virtual Block RowBlock() { return {}; }
};

}  // namespace ornalume

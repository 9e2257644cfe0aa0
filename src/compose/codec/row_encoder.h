// SPDX-License-Identifier: MIT
#pragma once

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// An encoder into memory fed a picture's rows from the top as they become final, so that a
// picture can be encoded while its lower rows are still being made, and the rows it has taken
// can go back to the system. Start, Take rows in order, Finish. A failed call leaves the encoder
// failed; Abandon (or a new Start, or destruction) drops it.
class RowEncoder {
 public:
  virtual ~RowEncoder() = default;
  // out is replaced; it must live until Finish or Abandon.
  virtual CodecResult Start(int width, int height, EncodedBytes& out) = 0;
  // Rows [Taken(), end) of picture, which has the width given to Start. The encoder never reads
  // rows it has taken again.
  virtual CodecResult Take(const RasterImage& picture, int end) = 0;
  virtual int Taken() const = 0;
  virtual bool Running() const = 0;
  // Every row taken: completes out (cleared on failure).
  virtual CodecResult Finish() = 0;
  virtual void Abandon() = 0;
};

// Encodes a whole picture through a row encoder.
CodecResult EncodeAllRows(RowEncoder& encoder, const RasterImage& picture, EncodedBytes& out);

}  // namespace ornalume

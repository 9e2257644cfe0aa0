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
  // Rows [0, end) of picture, which has the width given to Start, are final; end grows from call
  // to call.
  virtual CodecResult Take(const RasterImage& picture, int end) = 0;
  // The rows from the top the encoder will never read again (their memory may go back); up to the
  // last end, and all of them at the last row.
  virtual int Taken() const = 0;
  virtual bool Running() const = 0;
  // Every row taken: completes out (cleared on failure).
  virtual CodecResult Finish() = 0;
  virtual void Abandon() = 0;
};

// Encodes a whole picture through a row encoder.
CodecResult EncodeAllRows(RowEncoder& encoder, const RasterImage& picture, EncodedBytes& out);

}  // namespace ornalume

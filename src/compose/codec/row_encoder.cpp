// SPDX-License-Identifier: MIT
#include "compose/codec/row_encoder.h"

namespace ornalume {

// Feeds the whole picture to the encoder in one Take after Start and returns Finish's result; a
// failed Start or Take is followed by Abandon and returned as it is.
CodecResult EncodeAllRows(RowEncoder& encoder, const RasterImage& picture, EncodedBytes& out) {
  CodecResult result = encoder.Start(picture.Width(), picture.Height(), out);
  if (result.ok())
    result = encoder.Take(picture, picture.Height());
  if (result.ok())
    return encoder.Finish();
  encoder.Abandon();
  return result;
}

}  // namespace ornalume

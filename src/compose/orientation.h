// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/raster.h"

namespace ornalume {

// Camera orientation codes as EXIF and TIFF store them (tag 0x0112): what must be done to the
// stored pixels to see the picture upright. 1 nothing, 2 mirror left-right, 3 half turn,
// 4 mirror top-bottom, 5 mirror along the main diagonal (transpose), 6 quarter turn clockwise,
// 7 mirror along the other diagonal (transverse), 8 quarter turn counter-clockwise.
inline constexpr int kOrientationNormal = 1;

// True for 2..8: the photo is stored other than upright. Codes outside 1..8 count as 1.
bool OrientationTurns(int orientation);
// True for 5..8, whose upright picture has width and height swapped.
bool OrientationSwapsSides(int orientation);

// Moves the pixels as the code says; no pixel is interpolated. Codes outside 2..8 leave the
// picture alone. Returns false, with the picture unchanged, when a turned copy cannot be
// allocated. scratch, when given, keeps its allocation for the next photo.
[[nodiscard]] bool ApplyOrientation(RasterImage& image, int orientation, RasterImage* scratch = nullptr);

// The orientation a photo file records: the EXIF Orientation of a JPEG's APP1 segment or the
// TIFF Orientation tag, chosen by the reader the file's extension asks for (as the decoder is).
// 1 for every other format (HEIF turns its pictures itself), for a missing or unreadable value
// and for values outside 1..8.
int ReadPhotoOrientation(const std::string& path);

// The EXIF Orientation of the first APP1 segment that holds one, read from the marker segments
// in front of a JPEG's picture data (only their headers are read, the rest is skipped); nullopt
// when the stream is not a JPEG or has none. The value is returned as stored, in range or not.
std::optional<int> ReadJpegOrientation(std::FILE* file);

// Where the stored pixel (x, y) of a width x height picture lands in the picture the code makes
// (see ApplyOrientation).
struct PixelPlace {
  int x = 0;
  int y = 0;
};
PixelPlace PlaceAfterOrientation(int orientation, int width, int height, int x, int y);

// Moves stored rows [top, top + count) of a width x height picture of 3-byte pixels to where
// `orientation` sends them in the picture it makes, whose top-left pixel is at `upright` and whose
// rows lie `stride` bytes apart: so a picture can be turned a few rows at a time as they arrive.
// The rows' pixels of one column land side by side, which keeps a quarter turn's writes close.
void PlaceRowsTurned(int orientation, int width, int height, int top, const uint8_t* const* rows, int count,
                     uint8_t* upright, std::ptrdiff_t stride);

// The one code that does what `orientation` followed by `rotation` quarter turns (the rotation
// codes of RotateQuarterTurns: 0 none, 1 clockwise, 2 half, 3 counter-clockwise) does, so that a
// photo can be turned once, row by row as it decodes. Codes outside 1..8 count as 1.
int CombineOrientation(int orientation, int rotation);

// What is still to be done after the decoder for `decoder` has read a photo recording
// `orientation`. The TIFF reader already undoes the mirrors of the codes 2..4 itself (and mirrors
// 5..8 as if they were 1..4), so only the rest is left; other readers hand over the stored pixels.
int OrientationAfterDecode(ImageFileType decoder, int orientation);

}  // namespace ornalume

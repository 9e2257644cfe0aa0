// SPDX-License-Identifier: MIT
#pragma once

// The plain C boundary between the engine and the separately loaded HEIF reader. libheif brings
// its HEVC and AV1 codecs (x265, libde265, dav1d, aom) with OpenMP and libnuma, which cost every
// program several milliseconds at start-up whether it reads a HEIF file or not, so the reader
// lives in its own module that the engine loads on the first HEIF file. Nothing C++ crosses
// this line.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever the structures or the functions below change meaning.
#define ORNALUME_HEIF_ABI 2

// Where the reader puts the primary image: the engine's picture, 24-bit blue-green-red rows.
struct OrnalumeHeifCanvas {
  void* context;
  // Whether the engine holds a picture of this size; asked before anything is decoded.
  int (*allowed)(void* context, int width, int height);
  // Gives the picture its size; 0 when it cannot be held (the reader then stops).
  int (*resize)(void* context, int width, int height);
  uint8_t* (*row)(void* context, int y);
  // Receives the file's EXIF block as stored (a 4-byte offset to the TIFF header first) after a
  // successful decode; null when the engine does not want it. Returns 0 when it cannot keep it.
  int (*exif)(void* context, const uint8_t* data, size_t size);
  // Receives the file's XMP packet after a successful decode; null when not wanted.
  int (*xmp)(void* context, const uint8_t* data, size_t size);
  // Receives how the file describes its colours after a successful decode: an ICC profile
  // (icc, icc_size), or, without one, the H.273 colour primaries and transfer characteristics
  // (icc null; 2 and 2 when the file says nothing). Null when not wanted.
  int (*colour)(void* context, const uint8_t* icc, size_t icc_size, int primaries, int transfer);
  // Receives what the file holds besides the primary image: gain maps, depth pictures and other
  // pictures (further top-level images, other auxiliary ones; alpha and thumbnails not counted).
  // Null when not wanted.
  void (*extras)(void* context, int gain_maps, int depth_maps, int others);
};

// The primary image as shown, after its rotation and mirror.
struct OrnalumeHeifHeader {
  int width;
  int height;
  int bits_per_sample;
  int samples_per_pixel;
};

// Decodes the primary image, turned and mirrored by the file's own properties, alpha dropped
// after removing any premultiplication. Returns 0 on success, else a CodecError value with a
// reason in message (always terminated).
typedef int (*OrnalumeDecodeHeifFn)(const uint8_t* data, size_t size, const struct OrnalumeHeifCanvas* canvas,
                                    char* message, size_t message_size);
// Returns 1 and fills header when the data is a readable HEIF file, else 0.
typedef int (*OrnalumeReadHeifHeaderFn)(const uint8_t* data, size_t size, struct OrnalumeHeifHeader* header);
typedef int (*OrnalumeHeifAbiFn)(void);

#define ORNALUME_HEIF_DECODE_SYMBOL "ornalume_decode_heif"
#define ORNALUME_HEIF_HEADER_SYMBOL "ornalume_read_heif_header"
#define ORNALUME_HEIF_ABI_SYMBOL "ornalume_heif_abi"

#ifdef __cplusplus
}
#endif

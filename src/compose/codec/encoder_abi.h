// SPDX-License-Identifier: MIT
#pragma once

// The plain C boundary between the engine and the separately loaded AVIF and JPEG XL encoders.
// libavif brings four AV1 codecs and libjxl its own runtime, which would cost every program start
// whether it writes such a file or not, so each encoder lives in a module the engine loads on the
// first picture of its type. Both modules speak this one boundary. Nothing C++ crosses it.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever the structures or the functions below change meaning.
#define ORNALUME_ENCODER_ABI 2

// The picture: rows of 24-bit blue-green-red pixels, `stride` bytes apart.
struct OrnalumeEncodePicture {
  int width;
  int height;
  const uint8_t* pixels;
  ptrdiff_t stride;
};

struct OrnalumeEncodeSettings {
  int quality;   // 1 … 100, when not lossless
  int lossless;  // nonzero: the exact pixels
  int speed;     // the encoder's own speed scale (AVIF: 0 … 10)
  int threads;   // cores the encoder may keep busy
};

// What the file carries besides its pixels; each block absent when its size is 0.
struct OrnalumeEncodeMetadata {
  const uint8_t* icc;  // the colour profile the pixels are in; absent: sRGB
  size_t icc_size;
  const uint8_t* exif;  // EXIF starting at its TIFF header ("II*\0" or "MM\0*")
  size_t exif_size;
  const uint8_t* xmp;  // the XMP packet
  size_t xmp_size;
};

// Receives the encoded file in pieces, in order; returns 0 when it cannot keep them.
struct OrnalumeEncodeOutput {
  void* context;
  int (*append)(void* context, const uint8_t* data, size_t size);
};

// Encodes the picture. Returns 0 on success, else a CodecError value with a reason in message
// (always terminated).
typedef int (*OrnalumeEncodeFn)(const struct OrnalumeEncodePicture* picture,
                                const struct OrnalumeEncodeSettings* settings,
                                const struct OrnalumeEncodeMetadata* metadata,
                                const struct OrnalumeEncodeOutput* output, char* message,
                                size_t message_size);
typedef int (*OrnalumeEncoderAbiFn)(void);

#define ORNALUME_ENCODE_SYMBOL "ornalume_encode"
#define ORNALUME_ENCODER_ABI_SYMBOL "ornalume_encoder_abi"

#ifdef __cplusplus
}
#endif

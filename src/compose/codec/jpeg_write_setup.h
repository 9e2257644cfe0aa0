// SPDX-License-Identifier: MIT
// What the JPEG writers share: libjpeg's error handling, the growing memory output, the
// compressor's settings and the segments carried over from the source photo. Internal to the
// codec folder; it brings libjpeg's own header with it.
#pragma once

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <vector>

#include "compose/codec/image_types.h"
#include "compose/codec/jpeg_codec.h"

namespace ornalume::jpeg_write {

// libjpeg reports errors by calling error_exit, which must not return: we jump back to the
// fenced function that owns the codec object. Only trivially destructible objects live between
// the setjmp and any call that can jump.
struct ErrorHandler {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
void InstallErrorHandler(ErrorHandler& handler);

// A growing buffer as libjpeg's output, starting at out's present size. Growth failing is
// reported as a libjpeg error, so the fenced encode unwinds as for any other failure.
struct MemoryDestination {
  jpeg_destination_mgr pub;
  EncodedBytes* out;
};
void UseMemoryDestination(jpeg_compress_struct* cinfo, MemoryDestination& dest, EncodedBytes& out);
// The start size of an encode's output: near what a photo at high quality takes, so that few
// regrowths copy the output.
size_t OutputGuess(int width, int height);

// Segments are written as given, except two facts that our output makes untrue, rewritten on a
// copy: an EXIF Orientation (the pixels are already turned) and the colour transform of an Adobe
// segment from a CMYK or RGB source (the output is always YCbCr); and a colour profile that is
// not an RGB one is left out.
struct CarriedSegments {
  std::vector<std::vector<uint8_t>> rewritten;
  std::vector<const std::vector<uint8_t>*> data;  // per segment; null leaves it out
};
void PrepareSegments(const JpegWriteParams& params, CarriedSegments& carried);

// The output's parameters, everything a compressor needs before it starts: BGR in, YCbCr 4:2:0,
// optimised Huffman tables, accurate integer DCT, no smoothing, a JFIF header with the density.
void SetParameters(jpeg_compress_struct* cinfo, int width, int height, const JpegWriteParams& p);
// The carried segments, once the file header is written (null data leaves a segment out).
void WriteSegments(jpeg_compress_struct* cinfo, const JpegWriteParams& p,
                   const std::vector<uint8_t>* const* segmentData);

}  // namespace ornalume::jpeg_write

// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <utility>

#include "compose/codec/image_types.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/row_encoder.h"
#include "compose/raster.h"
#include "compose/resample.h"

namespace ornalume {

// The JPEG encode into memory for a picture whose pixels become final in any order (a photo
// stored turned completes a column of output blocks with each strip of rows it decodes): the
// colour conversion, downsampling and DCT of each 16 x 16 block run as soon as its pixels are
// final, on whichever thread hands them over, and only the entropy coding is left for Finish.
// The bytes are those of JpegRowEncoder and EncodeJpegMemory for the same picture and params;
// a baseline file's Huffman statistics are gathered with the blocks, so Finish only writes.
// Calls are made one at a time, from any thread. A failed Start leaves nothing running; another
// failed call leaves the encoder failed, and Abandon (or a new Start, or destruction) drops it.
class JpegBlockEncoder {
 public:
  static constexpr int kBlockSide = 16;  // one 4:2:0 MCU

  JpegBlockEncoder();
  ~JpegBlockEncoder();
  JpegBlockEncoder(const JpegBlockEncoder&) = delete;
  JpegBlockEncoder& operator=(const JpegBlockEncoder&) = delete;

  // out is replaced; it must live until Finish or Abandon. kPortable keeps to plain C++ (the
  // same bytes, slower).
  CodecResult Start(int width, int height, const JpegWriteParams& params, EncodedBytes& out,
                    VectorPath path = VectorPath::kBest);
  // Blocks that meet this rectangle (pixels) wait for Finish: something is still drawn there. A
  // block already taken is taken again at Finish.
  void LeaveForLast(Rect area);
  // The picture's pixels in area are final: transforms every block not yet transformed that lies
  // wholly in area (a block at the right or bottom edge counts only its pixels inside the
  // picture) and meets no rectangle left for last. picture is the whole picture, of the size
  // given to Start. A call costs in proportion to the blocks that are wholly in area but were
  // not wholly in the area of the call before, so areas that grow are cheap.
  CodecResult TakeArea(const RasterImage& picture, Rect area);
  // Every pixel is final: transforms the blocks still waiting (over up to threads threads), then
  // runs the entropy coding into out (cleared on failure).
  CodecResult Finish(const RasterImage& picture, int threads = 1);
  void Abandon();
  bool Running() const { return job_ != nullptr; }

 private:
  struct Job;
  std::unique_ptr<Job> job_;
};

// A baseline JPEG of a picture whose rows become final top to bottom, through JpegBlockEncoder:
// the bytes of JpegRowEncoder in about half its time, since the Huffman statistics are counted as
// the blocks are made instead of in a pass of their own. A progressive file keeps to
// JpegRowEncoder, whose statistics pass it needs for every scan anyway.
class JpegBlockRows final : public RowEncoder {
 public:
  explicit JpegBlockRows(JpegWriteParams params) : params_(std::move(params)) {}
  CodecResult Start(int width, int height, EncodedBytes& out) override;
  // Rows [0, end) of picture are final; the blocks they complete are made.
  CodecResult Take(const RasterImage& picture, int end) override;
  // The rows of every whole row of blocks made: the encoder reads the rest again.
  int Taken() const override { return taken_; }
  bool Running() const override { return encoder_.Running(); }
  CodecResult Finish() override;
  void Abandon() override;

 private:
  JpegWriteParams params_;
  JpegBlockEncoder encoder_;
  const RasterImage* picture_ = nullptr;
  EncodedBytes* out_ = nullptr;
  int height_ = 0;
  int given_ = 0;
  int taken_ = 0;
};

// The bytes of EncodeJpegMemory, through JpegBlockRows for a baseline file.
CodecResult EncodeJpegFast(const RasterImage& image, const JpegWriteParams& params, EncodedBytes& out,
                           const RowsEncodedFn& rowsEncoded = {});

}  // namespace ornalume

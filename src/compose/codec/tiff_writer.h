// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>

#include "compose/codec/image_types.h"
#include "compose/codec/output_metadata.h"
#include "compose/codec/row_encoder.h"
#include "compose/raster.h"

namespace ornalume {

struct TiffWriteParams {
  std::optional<Density> density;  // the resolution tags, in dots per inch, when given
  int threads = 2;
  // The profile, XMP and IPTC as the first directory's tags; EXIF as its EXIF and GPS
  // directories, written by exiv2 once the picture is complete.
  OutputMetadata metadata;
};

// A 24-bit RGB TIFF fed rows (see RowEncoder): Deflate strips with the horizontal predictor, each
// strip compressed on one of up to `threads` cores and handed to libtiff whole. The bytes do not
// depend on the number of threads.
class TiffRowEncoder final : public RowEncoder {
 public:
  explicit TiffRowEncoder(const TiffWriteParams& params);
  ~TiffRowEncoder() override;
  CodecResult Start(int width, int height, EncodedBytes& out) override;
  CodecResult Take(const RasterImage& picture, int end) override;
  int Taken() const override;
  bool Running() const override { return job_ != nullptr; }
  CodecResult Finish() override;
  void Abandon() override;

 private:
  struct Job;
  TiffWriteParams params_;
  std::unique_ptr<Job> job_;
};

CodecResult EncodeTiffMemory(const RasterImage& image, const TiffWriteParams& params, EncodedBytes& out);

}  // namespace ornalume

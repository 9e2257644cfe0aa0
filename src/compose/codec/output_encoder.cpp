// SPDX-License-Identifier: MIT
#include "compose/codec/output_encoder.h"

#include <algorithm>
#include <utility>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/jpeg_block_encoder.h"
#include "compose/codec/module_writers.h"
#include "compose/codec/png_writer.h"
#include "compose/codec/tiff_writer.h"
#include "compose/codec/webp_writer.h"

namespace ornalume {

namespace {

// The JPEG row encoder behind the common face.
class JpegRows final : public RowEncoder {
 public:
  // The params wait here until Start, the only call that passes them to the JPEG row encoder;
  // every other member forwards to it unchanged.
  explicit JpegRows(JpegWriteParams params) : params_(std::move(params)) {}
  CodecResult Start(int width, int height, EncodedBytes& out) override {
    return encoder_.Start(width, height, params_, out);
  }
  CodecResult Take(const RasterImage& picture, int end) override { return encoder_.Take(picture, end); }
  int Taken() const override { return encoder_.Taken(); }
  bool Running() const override { return encoder_.Running(); }
  CodecResult Finish() override { return encoder_.Finish(); }
  void Abandon() override { encoder_.Abandon(); }

 private:
  JpegWriteParams params_;
  JpegRowEncoder encoder_;
};

// A source with no recorded density gets kDefaultDensity, the 300 dpi the header promises.
Density DensityOf(const SourceInfo& source) {
  return source.density.value_or(kDefaultDensity);
}

// The source's metadata as the mode lets it through, in the plain blocks every type but JPEG
// writes in its own places.
OutputMetadata BlocksOf(const SourceInfo& source, MetadataMode mode) {
  // Every caller here writes a type other than JPEG, so the segment list is dropped while the icc,
  // exif, xmp and iptc blocks built from it remain.
  OutputMetadata m = BuildOutputMetadata(source, mode);
  m.jpeg_segments.clear();
  return m;
}

// PNG takes its zlib level from the settings and ignores quality.
PngWriteParams PngParams(const EncodeSettings& settings, const SourceInfo& source) {
  return {settings.pngLevel, DensityOf(source), settings.threads, BlocksOf(source, settings.metadata)};
}

TiffWriteParams TiffParams(const EncodeSettings& settings, const SourceInfo& source) {
  return {DensityOf(source), settings.threads, BlocksOf(source, settings.metadata)};
}

}  // namespace

CodecResult EncodeOutput(const RasterImage& picture, OutputFormat format, const EncodeSettings& settings,
                         const SourceInfo& source, EncodedBytes& out, const RowsEncodedFn& rowsEncoded) {
  switch (format) {
    case OutputFormat::kJpeg:
      // JPEG builds its parameters from the source, the quality and the metadata mode, and is the
      // only type that passes rowsEncoded on.
      return EncodeJpegFast(picture, JpegParamsFromSource(source, settings.quality, settings.metadata), out,
                            rowsEncoded);
    case OutputFormat::kBmp:
      return EncodeBmpMemory(picture, DensityOf(source), out);
    case OutputFormat::kPng:
      return EncodePngMemory(picture, PngParams(settings, source), out);
    case OutputFormat::kTiff:
      return EncodeTiffMemory(picture, TiffParams(settings, source), out);
    case OutputFormat::kWebp:
      return EncodeWebpMemory(
          picture,
          {settings.quality, settings.lossless, settings.threads, BlocksOf(source, settings.metadata)}, out);
    case OutputFormat::kAvif:
      return EncodeAvifMemory(
          picture,
          {settings.quality, settings.avifSpeed, settings.threads, BlocksOf(source, settings.metadata)}, out);
    case OutputFormat::kJxl: {
      // Built field by field, so effort keeps JxlWriteParams' default of 3 and settings.avifSpeed
      // is not read.
      JxlWriteParams params;
      params.quality = settings.quality;
      params.lossless = settings.lossless;
      params.threads = settings.threads;
      params.metadata = BlocksOf(source, settings.metadata);
      return EncodeJxlMemory(picture, params, out);
    }
  }
  // Reached only for a value outside the enumeration, since every listed case returns.
  return CodecResult::Fail(CodecError::kWriteFailed, "unknown output type");
}

std::unique_ptr<RowEncoder> MakeRowEncoder(OutputFormat format, const EncodeSettings& settings,
                                           const SourceInfo& source) {
  switch (format) {
    case OutputFormat::kJpeg: {
      JpegWriteParams params = JpegParamsFromSource(source, settings.quality, settings.metadata);
      // A progressive JPEG goes through JpegRowEncoder wrapped by JpegRows; a non-progressive one
      // goes to JpegBlockRows.
      if (params.progressive)
        return std::make_unique<JpegRows>(std::move(params));
      return std::make_unique<JpegBlockRows>(std::move(params));
    }
    case OutputFormat::kPng:
      return std::make_unique<PngRowEncoder>(PngParams(settings, source));
    case OutputFormat::kTiff:
      return std::make_unique<TiffRowEncoder>(TiffParams(settings, source));
    // BMP, WebP, AVIF and JPEG XL get null, and the caller must then encode the whole picture
    // through EncodeOutput.
    default:
      return nullptr;
  }
}

SizeFit EncodeWithinSize(int highest, size_t maxBytes,
                         const std::function<CodecResult(int, EncodedBytes&)>& encodeAt, EncodedBytes& out) {
  SizeFit fit;
  // A highest outside kLowestQuality … kHighestQuality is clamped first, e.g. 120 becomes 100.
  highest = std::clamp(highest, kLowestQuality, kHighestQuality);
  EncodedBytes probe;
  int encodes = 0;
  // Encodes at q into probe; false when the encoder failed (fit.result says why).
  const auto tryQuality = [&](int q) {
    // Every encode is counted, the first at highest included, and the bisection loop stops once
    // the count reaches kMaxSizeEncodes.
    ++encodes;
    fit.result = encodeAt(q, probe);
    return fit.result.ok();
  };
  // An encoder failure at any step returns at once, with fit.result saying why.
  if (!tryQuality(highest))
    return fit;
  // In the common case one encode is enough: highest already fits, and its bytes are swapped into
  // out without a copy.
  if (probe.size() <= maxBytes) {
    out.swap(probe);
    fit.quality = highest;
    fit.fits = true;
    return fit;
  }
  // The lower middle, so that a picture that fits at no quality reaches the lowest within the
  // encodes allowed.
  int low = kLowestQuality;
  // The search covers kLowestQuality … highest-1, since highest is known not to fit.
  int high = highest - 1;
  int lastTried = highest;
  while (low <= high && encodes < kMaxSizeEncodes) {
    // mid rounds down: with highest 95, low is 1 and high 94, so the first probe is 47; a fit
    // moves low above mid, a miss moves high below it.
    const int mid = low + (high - low) / 2;
    if (!tryQuality(mid))
      return fit;
    lastTried = mid;
    // out keeps the best fitting file so far; the swap hands its older bytes to probe, which the
    // next encode overwrites.
    if (probe.size() <= maxBytes) {
      out.swap(probe);
      fit.quality = mid;
      fit.fits = true;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  if (fit.fits)
    return fit;
  // When the bisection ended on kLowestQuality, probe still holds that file and is not encoded
  // again; otherwise one more encode makes it.
  if (lastTried != kLowestQuality && !tryQuality(kLowestQuality))
    return fit;
  // fits stays false, so the caller gets the lowest quality's file even though it is larger than
  // maxBytes.
  out.swap(probe);
  fit.quality = kLowestQuality;
  return fit;
}

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include <filesystem>

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"
#include "compose/codec/output_encoder.h"

namespace ornalume::cli {

std::optional<OutputFormat> OutputFormatForPath(const std::string& path) {
  // The same extensions the reader takes for PNG, BMP and JPEG, so what we write reads back.
  switch (DecoderForName(path)) {
    case ImageFileType::Png:
      return OutputFormat::kPng;
    case ImageFileType::Bmp:
      return OutputFormat::kBmp;
    case ImageFileType::Jpeg:
      return OutputFormat::kJpeg;
    default:
      break;
  }
  const std::string extension = std::filesystem::path(path).extension().string();
  const std::optional<OutputFormat> format = OutputFormatForExtension(extension);
  if (format == OutputFormat::kWebp || format == OutputFormat::kAvif || format == OutputFormat::kTiff ||
      format == OutputFormat::kJxl)
    return format;
  return std::nullopt;
}

CodecResult WritePictureFile(const std::string& path, const RasterImage& image, const SourceInfo& source,
                             const EncodeSettings& settings, bool plainPng) {
  const OutputFormat format = OutputFormatForPath(path).value_or(OutputFormat::kPng);
  switch (format) {
    case OutputFormat::kPng:
      // Pixels left in the photo's own space need its profile beside them to be read right,
      // which only the batch run's writer gives.
      if (plainPng &&
          (source.colour_converted || BuildOutputMetadata(source, MetadataMode::kNone).icc.empty()))
        return WritePng(path, image);
      break;
    case OutputFormat::kBmp:
      return WriteBmp(path, image, source.density.value_or(kDefaultDensity));
    case OutputFormat::kJpeg:
      return WriteJpeg(path, image, JpegParamsFromSource(source, settings.quality, settings.metadata));
    default:
      break;
  }
  EncodedBytes bytes;
  if (CodecResult encoded = EncodeOutput(image, format, settings, source, bytes); !encoded.ok()) {
    encoded.message = path + ": " + encoded.message;
    return encoded;
  }
  return WriteEncodedFile(path, bytes);
}

}  // namespace ornalume::cli

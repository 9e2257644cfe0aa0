// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include "compose/codec/image_reader.h"
#include "compose/codec/image_writer.h"

namespace ornalume::cli {

std::optional<OutputFileKind> OutputKindFor(const std::string& path) {
  // The same extensions the reader takes for these formats, so what we write reads back.
  switch (DecoderForName(path)) {
    case ImageFileType::Png:
      return OutputFileKind::kPng;
    case ImageFileType::Bmp:
      return OutputFileKind::kBmp;
    case ImageFileType::Jpeg:
      return OutputFileKind::kJpeg;
    default:
      return std::nullopt;
  }
}

CodecResult WritePictureFile(const std::string& path, const RasterImage& image, const SourceInfo& source,
                             int jpegQuality, MetadataMode metadata) {
  switch (OutputKindFor(path).value_or(OutputFileKind::kPng)) {
    case OutputFileKind::kPng:
      return WritePng(path, image);
    case OutputFileKind::kBmp:
      return WriteBmp(path, image, source.density.value_or(kDefaultDensity));
    case OutputFileKind::kJpeg:
      return WriteJpeg(path, image, JpegParamsFromSource(source, jpegQuality, metadata));
  }
  return WritePng(path, image);
}

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#include "cli/output_file.h"

#include "compose/codec/image_writer.h"
#include "platform/ascii_text.h"

namespace ornalume::cli {

std::optional<OutputFileKind> OutputKindFor(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos)
    return std::nullopt;
  const std::string_view ext = std::string_view(path).substr(dot);
  if (EqualsIgnoreAsciiCase(ext, ".png"))
    return OutputFileKind::kPng;
  if (EqualsIgnoreAsciiCase(ext, ".bmp"))
    return OutputFileKind::kBmp;
  if (EqualsIgnoreAsciiCase(ext, ".jpg") || EqualsIgnoreAsciiCase(ext, ".jpeg"))
    return OutputFileKind::kJpeg;
  return std::nullopt;
}

CodecResult WriteOutputFile(const std::string& path, const RasterImage& image, const SourceInfo& source,
                            int jpegQuality) {
  switch (OutputKindFor(path).value_or(OutputFileKind::kPng)) {
    case OutputFileKind::kPng:
      return WritePng(path, image);
    case OutputFileKind::kBmp:
      return WriteBmp(path, image, source.density.value_or(kDefaultDensity));
    case OutputFileKind::kJpeg:
      return WriteJpeg(path, image, JpegParamsFromSource(source, jpegQuality));
  }
  return WritePng(path, image);
}

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#include "compose/codec/image_writer.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/png_codec.h"

namespace ornalume {

namespace {

// Opens a fresh temporary file in the target's folder (so the rename stays on one volume).
std::FILE* OpenTemporary(const std::string& target, std::string& temp_path) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(entropy()));
    temp_path = target + suffix;
    // "x": fail rather than reuse a file that happens to exist under that name.
    if (std::FILE* f = std::fopen(temp_path.c_str(), "wbx"))
      return f;
  }
  return nullptr;
}

CodecResult WriteAtomically(const std::string& path, const std::function<CodecResult(std::FILE*)>& encode) {
  std::string temp;
  std::FILE* file = OpenTemporary(path, temp);
  if (file == nullptr)
    return CodecResult::Fail(CodecError::kWriteFailed, path + ": cannot create a file in its folder");
  CodecResult result = encode(file);
  if (std::fflush(file) != 0 || std::ferror(file)) {
    if (result.ok())
      result = CodecResult::Fail(CodecError::kWriteFailed, "cannot write the file");
  }
  if (std::fclose(file) != 0 && result.ok())
    result = CodecResult::Fail(CodecError::kWriteFailed, "cannot write the file");
  std::error_code ec;
  if (result.ok()) {
    std::filesystem::rename(temp, path, ec);
    if (ec)
      result = CodecResult::Fail(CodecError::kWriteFailed, "cannot replace the file: " + ec.message());
  }
  if (!result.ok()) {
    std::filesystem::remove(temp, ec);
    result.message = path + ": " + result.message;
  }
  return result;
}

}  // namespace

CodecResult WriteBmp(const std::string& path, const RasterImage& image, Density density) {
  return WriteAtomically(path, [&](std::FILE* f) { return EncodeBmpFile(f, image, density); });
}

CodecResult WriteJpeg(const std::string& path, const RasterImage& image, const JpegWriteParams& params) {
  return WriteAtomically(path, [&](std::FILE* f) { return EncodeJpegFile(f, image, params); });
}

CodecResult WritePng(const std::string& path, const RasterImage& image) {
  return WriteAtomically(path, [&](std::FILE* f) { return EncodePngFile(f, image); });
}

CodecResult WriteEncodedFile(const std::string& path, std::span<const uint8_t> bytes) {
  return WriteAtomically(path, [&](std::FILE* f) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
      return CodecResult::Fail(CodecError::kWriteFailed, "cannot write the file");
    return CodecResult::Ok();
  });
}

JpegWriteParams JpegParamsFromSource(const SourceInfo& source, int quality) {
  JpegWriteParams params;
  params.quality = quality;
  params.progressive = source.jpeg_progressive;
  params.density = source.density.value_or(kDefaultDensity);
  params.segments = source.segments;
  return params;
}

}  // namespace ornalume

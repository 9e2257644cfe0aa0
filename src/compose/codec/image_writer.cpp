// SPDX-License-Identifier: MIT
#include "compose/codec/image_writer.h"

#include <cerrno>
#include <memory>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/png_codec.h"

namespace ornalume {

namespace {

// This caps the rename retries, so the loop ends even when nextName keeps offering names that are
// already taken.
constexpr int kMaxRenames = 65536;

// Prefixes the reason with the name it concerns and carries the OutputFile's errno-style code into
// system_error.
CodecResult Failed(const std::string& path, const OutputResult& result) {
  return CodecResult::Fail(CodecError::kWriteFailed, path + ": " + result.reason, result.error);
}

}  // namespace

// OutputFile::Begin opens the pending output and encode writes into its stream. Only when encoding
// succeeds does Commit put the file at its name under the placement's OnExisting rule.
CodecResult WriteWithEncoder(const std::string& path, const std::function<CodecResult(std::FILE*)>& encode,
                             const OutputPlacement& placement) {
  OutputResult opened;
  OutputFileOptions options;
  options.fault = placement.fault;
  std::unique_ptr<OutputFile> file = OutputFile::Begin(path, opened, options);
  if (!file)
    return Failed(path, opened);
  // When the encoder failed without an errno of its own, the stream's error state supplies one.
  if (CodecResult encoded = encode(file->Stream()); !encoded.ok()) {
    encoded.message = path + ": " + encoded.message;
    if (encoded.system_error == 0)
      encoded.system_error = file->StreamError();
    return encoded;  // the file goes with `file`
  }
  std::string wanted = path;
  // With kReplace no EEXIST retry happens. Only kKeep with a nextName enters the loop.
  OutputResult placed = file->Commit(placement.existing);
  // A name taken by another writer since it was found free: the next candidate, as often as the
  // candidates last (each one is a fresh look at the folder).
  for (int tries = 0; placed.error == EEXIST && placement.existing == OnExisting::kKeep &&
                      placement.nextName && tries < kMaxRenames;
       ++tries) {
    // wanted holds the name just found taken, so each call asks for the candidate after it.
    // Retarget moves the pending output there before Commit tries again.
    std::string next = placement.nextName(wanted);
    if (next.empty() || next == wanted)
      break;  // nothing better on offer: the name stays taken and the save fails
    wanted = std::move(next);
    placed = file->Retarget(wanted);
    if (placed.ok())
      placed = file->Commit(placement.existing);
  }
  // The failure names the last name tried, which can differ from path after a retarget.
  if (!placed.ok())
    return Failed(wanted, placed);
  // After any retarget this differs from path, so callers should read the final name here.
  if (placement.writtenPath != nullptr)
    *placement.writtenPath = wanted;
  return CodecResult::Ok();
}

CodecResult WriteEncodedFile(const std::string& path, std::span<const uint8_t> bytes,
                             const OutputPlacement& placement) {
  return WriteWithEncoder(
      path,
      [bytes](std::FILE* f) {
        // Empty input skips fwrite and commits a zero-length file. A short write fails, and
        // WriteWithEncoder then takes the errno from StreamError.
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
          return CodecResult::Fail(CodecError::kWriteFailed, "cannot write the file");
        return CodecResult::Ok();
      },
      placement);
}

// The lambda captures by reference, and WriteWithEncoder calls it before returning.
CodecResult WriteBmp(const std::string& path, const RasterImage& image, Density density,
                     const OutputPlacement& placement) {
  return WriteWithEncoder(
      path, [&](std::FILE* f) { return EncodeBmpFile(f, image, density); }, placement);
}

CodecResult WriteJpeg(const std::string& path, const RasterImage& image, const JpegWriteParams& params,
                      const OutputPlacement& placement) {
  return WriteWithEncoder(
      path, [&](std::FILE* f) { return EncodeJpegFile(f, image, params); }, placement);
}

CodecResult WritePng(const std::string& path, const RasterImage& image, const OutputPlacement& placement) {
  return WriteWithEncoder(
      path, [&](std::FILE* f) { return EncodePngFile(f, image); }, placement);
}

// Density falls back to 300 × 300 when the source gave none. Segments pass through
// BuildOutputMetadata under the metadata mode.
JpegWriteParams JpegParamsFromSource(const SourceInfo& source, int quality, MetadataMode metadata) {
  JpegWriteParams params;
  params.quality = quality;
  params.progressive = source.jpeg_progressive;
  params.density = source.density.value_or(kDefaultDensity);
  params.segments = BuildOutputMetadata(source, metadata).jpeg_segments;
  return params;
}

}  // namespace ornalume

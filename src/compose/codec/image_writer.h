// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "compose/codec/image_types.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/output_metadata.h"
#include "compose/raster.h"
#include "platform/output_file.h"

namespace ornalume {

// How an output reaches its name. By default it replaces what is there (the caller settled the
// overwrite question). A name chosen because it was free is claimed with kKeep: when another
// writer took it meanwhile, `nextName(taken)` offers the next candidate (empty gives up), so no
// output ever replaces another unasked.
struct OutputPlacement {
  OnExisting existing = OnExisting::kReplace;
  std::function<std::string(const std::string& taken)> nextName;
  WriteFault fault;                    // test seam: a failure at byte N
  std::string* writtenPath = nullptr;  // receives the name the file got
};

// Every writer goes through an OutputFile (see platform/output_file.h): a failed write leaves an
// existing file exactly as it was and leaves no partial or temporary file behind.
CodecResult WriteBmp(const std::string& path, const RasterImage& image, Density density = kDefaultDensity,
                     const OutputPlacement& placement = {});
CodecResult WriteJpeg(const std::string& path, const RasterImage& image, const JpegWriteParams& params,
                      const OutputPlacement& placement = {});
CodecResult WritePng(const std::string& path, const RasterImage& image,
                     const OutputPlacement& placement = {});

// The one step that puts an output on disk: whatever `encode` writes to the stream lands at the
// path by the placement's rules. A complete, already encoded file goes through WriteEncodedFile
// (the batch run's one step that touches the output folder).
CodecResult WriteWithEncoder(const std::string& path, const std::function<CodecResult(std::FILE*)>& encode,
                             const OutputPlacement& placement = {});
CodecResult WriteEncodedFile(const std::string& path, std::span<const uint8_t> bytes,
                             const OutputPlacement& placement = {});

// The JPEG parameters an output takes from its own source: progressive only after a
// progressive JPEG, the source's density or 300 × 300, the source's metadata as the mode
// lets it through (see BuildOutputMetadata).
JpegWriteParams JpegParamsFromSource(const SourceInfo& source, int quality,
                                     MetadataMode metadata = MetadataMode::kKeep);

}  // namespace ornalume

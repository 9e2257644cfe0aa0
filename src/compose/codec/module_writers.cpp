// SPDX-License-Identifier: MIT
#include "compose/codec/module_writers.h"

#include <algorithm>
#include <new>
#include <string>

#include "compose/codec/encoder_abi.h"
#include "compose/codec/own_module.h"

namespace ornalume {

namespace {

constexpr const char* kEntryPoints[] = {ORNALUME_ENCODE_SYMBOL};
constexpr OwnModuleWanted kAvifWanted{kAvifModuleName, "the AVIF encoder", ORNALUME_ENCODER_ABI_SYMBOL,
                                      ORNALUME_ENCODER_ABI, kEntryPoints};
constexpr OwnModuleWanted kJxlWanted{kJxlModuleName, "the JPEG XL encoder", ORNALUME_ENCODER_ABI_SYMBOL,
                                     ORNALUME_ENCODER_ABI, kEntryPoints};

// Each loaded on the first picture of its type, once for the process.
const OwnModule& AvifModule() {
  static const OwnModule module = LoadOwnModule(kAvifWanted);
  return module;
}

const OwnModule& JxlModule() {
  static const OwnModule module = LoadOwnModule(kJxlWanted);
  return module;
}

int Append(void* context, const uint8_t* data, size_t size) {
  try {
    auto* out = static_cast<EncodedBytes*>(context);
    out->insert(out->end(), data, data + size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// sizeGuess: room for the file kept from the start (only the pages written cost anything), so
// that a large file does not grow through a series of copies.
CodecResult Encode(const OwnModule& module, const char* type, const RasterImage& image,
                   const OrnalumeEncodeSettings& settings, const OutputMetadata& metadata, EncodedBytes& out,
                   size_t sizeGuess = 0) {
  out.clear();
  if (!module.loaded())
    return CodecResult::Fail(CodecError::kWriteFailed, std::string(type) + ": " + module.failure);
  if (image.Width() < 1 || image.Height() < 1)
    return CodecResult::Fail(CodecError::kWriteFailed, std::string(type) + ": the picture is empty");
  const OrnalumeEncodePicture picture{image.Width(), image.Height(), image.Row(0), image.Stride()};
  const OrnalumeEncodeMetadata blocks{metadata.icc.data(),  metadata.icc.size(), metadata.exif.data(),
                                      metadata.exif.size(), metadata.xmp.data(), metadata.xmp.size()};
  try {
    out.reserve(sizeGuess);
  } catch (const std::bad_alloc&) {
    // Only a guess: the file grows as it comes instead.
  }
  const OrnalumeEncodeOutput output{&out, &Append};
  char message[1024] = {};
  CodecResult result = ModuleOutcome(module.Entry<OrnalumeEncodeFn>(ORNALUME_ENCODE_SYMBOL)(
                                         &picture, &settings, &blocks, &output, message, sizeof message),
                                     message);
  if (!result.ok())
    out.clear();
  return result;
}

}  // namespace

CodecResult EncodeAvifMemory(const RasterImage& image, const AvifWriteParams& params, EncodedBytes& out) {
  const OrnalumeEncodeSettings settings{std::clamp(params.quality, 1, 100), 0,
                                        std::clamp(params.speed, 0, 10), std::max(params.threads, 1)};
  return Encode(AvifModule(), "AVIF", image, settings, params.metadata, out);
}

CodecResult EncodeJxlMemory(const RasterImage& image, const JxlWriteParams& params, EncodedBytes& out) {
  const OrnalumeEncodeSettings settings{std::clamp(params.quality, 1, 100), params.lossless ? 1 : 0,
                                        std::clamp(params.effort, 1, 9), std::max(params.threads, 1)};
  // A lossless file of a photo comes near its raw size; a lossy one takes a fraction of that.
  const size_t raw = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 3;
  return Encode(JxlModule(), "JPEG XL", image, settings, params.metadata, out, raw + (size_t{64} << 10));
}

std::vector<std::filesystem::path> AvifModuleLocations() {
  return OwnModuleLocations(kAvifModuleName);
}

std::vector<std::filesystem::path> JxlModuleLocations() {
  return OwnModuleLocations(kJxlModuleName);
}

}  // namespace ornalume

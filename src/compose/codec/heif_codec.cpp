// SPDX-License-Identifier: MIT
#include "compose/codec/heif_codec.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "compose/codec/heif_abi.h"
#include "compose/codec/own_module.h"

namespace ornalume {

namespace {

constexpr const char* kEntryPoints[] = {ORNALUME_HEIF_DECODE_SYMBOL, ORNALUME_HEIF_HEADER_SYMBOL};
constexpr OwnModuleWanted kWanted{kHeifModuleName, "the HEIF reader", ORNALUME_HEIF_ABI_SYMBOL,
                                  ORNALUME_HEIF_ABI, kEntryPoints};

// Loaded on the first HEIF file, once for the process.
const OwnModule& Module() {
  static const OwnModule module = LoadOwnModule(kWanted);
  return module;
}

// What the reader fills: the picture, and the EXIF block when the caller wants it.
struct Target {
  RasterImage* out;
  std::vector<uint8_t> exif;
};

int Allowed(void*, int width, int height) {
  return PixelCountAllowed(width, height) ? 1 : 0;
}

int Resize(void* context, int width, int height) {
  return PixelCountAllowed(width, height) && static_cast<Target*>(context)->out->Resize(width, height) ? 1
                                                                                                       : 0;
}

uint8_t* Row(void* context, int y) {
  return static_cast<Target*>(context)->out->Row(y);
}

int KeepExif(void* context, const uint8_t* data, size_t size) {
  try {
    static_cast<Target*>(context)->exif.assign(data, data + size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// HEIF keeps EXIF behind a 4-byte offset to its TIFF header; a JPEG keeps it in APP1 behind
// "Exif\0\0". Files without readable EXIF, or with more than one segment can hold, carry none.
void CollectExif(const std::vector<uint8_t>& block, SourceInfo& info) {
  const size_t size = block.size();
  if (size < 4 || size > 1 << 20)
    return;
  const uint32_t offset =
      uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
  if (offset > size - 4)
    return;
  std::vector<uint8_t> tiff(block.begin() + 4 + offset, block.end());
  const uint8_t signature[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Some writers keep the "Exif\0\0" before the TIFF header and count it in the offset.
  if (tiff.size() >= 6 && std::equal(signature, signature + 6, tiff.begin()))
    tiff.erase(tiff.begin(), tiff.begin() + 6);
  const size_t kMaxSegment = 65533;
  if (tiff.size() < 8 || tiff.size() + 6 > kMaxSegment)
    return;
  JpegSegment app1{0xE1, std::vector<uint8_t>(signature, signature + 6)};
  app1.data.insert(app1.data.end(), tiff.begin(), tiff.end());
  info.segments.push_back(std::move(app1));
}

}  // namespace

std::vector<std::filesystem::path> HeifModuleLocations() {
  return OwnModuleLocations(kHeifModuleName);
}

bool ReadHeifHeader(std::span<const uint8_t> data, ImageHeader& header) {
  const OwnModule& module = Module();
  if (!module.loaded())
    return false;
  OrnalumeHeifHeader read{};
  if (module.Entry<OrnalumeReadHeifHeaderFn>(ORNALUME_HEIF_HEADER_SYMBOL)(data.data(), data.size(), &read) ==
      0)
    return false;
  header.type = ImageFileType::Heif;
  header.width = read.width;
  header.height = read.height;
  header.bits_per_sample = read.bits_per_sample;
  header.samples_per_pixel = read.samples_per_pixel;
  return true;
}

CodecResult DecodeHeifMemory(std::span<const uint8_t> data, RasterImage& out, SourceInfo* info) {
  if (info != nullptr)
    *info = SourceInfo{};
  const OwnModule& module = Module();
  if (!module.loaded())
    return CodecResult::Fail(CodecError::kUnsupported, "HEIF: " + module.failure);
  Target target{&out, {}};
  const OrnalumeHeifCanvas canvas{&target, &Allowed, &Resize, &Row, info != nullptr ? &KeepExif : nullptr};
  char message[1024] = {};
  CodecResult result = ModuleOutcome(module.Entry<OrnalumeDecodeHeifFn>(ORNALUME_HEIF_DECODE_SYMBOL)(
                                         data.data(), data.size(), &canvas, message, sizeof message),
                                     message);
  if (result.ok() && info != nullptr)
    CollectExif(target.exif, *info);
  return result;
}

}  // namespace ornalume

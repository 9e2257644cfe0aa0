// SPDX-License-Identifier: MIT
#include "compose/codec/heif_codec.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "compose/codec/heif_abi.h"
#include "compose/codec/own_module.h"
#include "compose/colour_profile.h"

namespace ornalume {

namespace {

// The entry points handed to LoadOwnModule; ReadHeifHeader and DecodeHeifMemory later fetch each
// one through Entry by the same symbol.
constexpr const char* kEntryPoints[] = {ORNALUME_HEIF_DECODE_SYMBOL, ORNALUME_HEIF_HEADER_SYMBOL};
constexpr OwnModuleWanted kWanted{kHeifModuleName, "the HEIF reader", ORNALUME_HEIF_ABI_SYMBOL,
                                  ORNALUME_HEIF_ABI, kEntryPoints};

// Loaded on the first HEIF file, once for the process.
const OwnModule& Module() {
  // A function-local static is initialised once, even under concurrent first calls, and a failed
  // load is kept as well, so every later call sees the same module and the same failure text.
  static const OwnModule module = LoadOwnModule(kWanted);
  return module;
}

// What the reader fills: the picture, and what the caller wants to know besides.
struct Target {
  // The caller's image; Resize and Row reach it through the canvas context pointer.
  RasterImage* out;
  std::vector<uint8_t> exif;
  std::vector<uint8_t> xmp;
  std::vector<uint8_t> icc;
  // Stay at these starting values when KeepColour is never called, and feed ProfileFromCodePoints
  // only when no embedded profile arrives.
  int primaries = 2;
  int transfer = 2;
  // At most one entry per kind, in gain map, depth map, other order.
  std::vector<ExtraPicture> extras;
};

// Lets the reader refuse a size before decoding; the context is not needed for the check.
int Allowed(void*, int width, int height) {
  return PixelCountAllowed(width, height) ? 1 : 0;
}

// The pixel count is checked before allocating, so an oversized size is refused without a resize;
// 1 only when the check and the image's own Resize both succeed.
int Resize(void* context, int width, int height) {
  return PixelCountAllowed(width, height) && static_cast<Target*>(context)->out->Resize(width, height) ? 1
                                                                                                       : 0;
}

// Start of row y of the image sized by Resize, written by the reader directly.
uint8_t* Row(void* context, int y) {
  return static_cast<Target*>(context)->out->Row(y);
}

// An allocation failure becomes a 0 return, so no exception crosses into the module behind the C
// interface.
int KeepExif(void* context, const uint8_t* data, size_t size) {
  try {
    static_cast<Target*>(context)->exif.assign(data, data + size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int KeepXmp(void* context, const uint8_t* data, size_t size) {
  try {
    static_cast<Target*>(context)->xmp.assign(data, data + size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// The code points are stored even when copying the profile fails; a null icc keeps the profile
// vector as it was.
int KeepColour(void* context, const uint8_t* icc, size_t size, int primaries, int transfer) {
  auto* target = static_cast<Target*>(context);
  target->primaries = primaries;
  target->transfer = transfer;
  try {
    if (icc != nullptr)
      target->icc.assign(icc, icc + size);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Returns nothing, so a failed push_back just leaves the list shorter; the counts only decide
// whether a kind is present.
void KeepExtras(void* context, int gainMaps, int depthMaps, int others) {
  auto* target = static_cast<Target*>(context);
  try {
    if (gainMaps > 0)
      target->extras.push_back(ExtraPicture::kGainMap);
    if (depthMaps > 0)
      target->extras.push_back(ExtraPicture::kDepthMap);
    if (others > 0)
      target->extras.push_back(ExtraPicture::kOther);
  } catch (const std::bad_alloc&) {
  }
}

// The XMP packet as a JPEG keeps it: APP1 behind the XMP namespace and a NUL.
void CollectXmp(const std::vector<uint8_t>& packet, SourceInfo& info) {
  constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";
  // sizeof kXmp counts the closing NUL, 29 bytes, so packets over 65504 bytes are left out, as is
  // an empty one.
  if (packet.empty() || packet.size() + sizeof kXmp > 65533)
    return;
  JpegSegment app1{0xE1, std::vector<uint8_t>(kXmp, kXmp + sizeof kXmp)};
  app1.data.insert(app1.data.end(), packet.begin(), packet.end());
  info.segments.push_back(std::move(app1));
}

// HEIF keeps EXIF behind a 4-byte offset to its TIFF header; a JPEG keeps it in APP1 behind
// "Exif\0\0". Files without readable EXIF, or with more than one segment can hold, carry none.
void CollectExif(const std::vector<uint8_t>& block, SourceInfo& info) {
  const size_t size = block.size();
  // Blocks over 1 MiB are dropped before any copy.
  if (size < 4 || size > 1 << 20)
    return;
  // Big-endian: bytes 00 00 00 06 give 6, so the TIFF data starts at byte 10 of the block.
  const uint32_t offset =
      uint32_t{block[0]} << 24 | uint32_t{block[1]} << 16 | uint32_t{block[2]} << 8 | block[3];
  // Written as a comparison with size - 4 so 4 + offset cannot overflow; size is at least 4 here,
  // so the subtraction cannot wrap.
  if (offset > size - 4)
    return;
  std::vector<uint8_t> tiff(block.begin() + 4 + offset, block.end());
  const uint8_t signature[6] = {'E', 'x', 'i', 'f', 0, 0};
  // Some writers keep the "Exif\0\0" before the TIFF header and count it in the offset.
  if (tiff.size() >= 6 && std::equal(signature, signature + 6, tiff.begin()))
    tiff.erase(tiff.begin(), tiff.begin() + 6);
  const size_t kMaxSegment = 65533;
  // Fewer than 8 bytes cannot hold a TIFF header; with the 6-byte signature, TIFF data up to 65527
  // bytes fits one segment.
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

// header is filled only on success; on any failure it is left as the caller passed it.
bool ReadHeifHeader(std::span<const uint8_t> data, ImageHeader& header) {
  const OwnModule& module = Module();
  if (!module.loaded())
    return false;
  OrnalumeHeifHeader read{};
  // A zero return from the header entry means the bytes were not accepted.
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

CodecResult DecodeHeifMemory(std::span<const uint8_t> data, RasterImage& out, SourceInfo* info,
                             std::vector<uint8_t>* icc) {
  // Reset first so a failed decode leaves no stale EXIF, XMP or extras from an earlier call.
  if (info != nullptr)
    *info = SourceInfo{};
  const OwnModule& module = Module();
  if (!module.loaded())
    return CodecResult::Fail(CodecError::kUnsupported, "HEIF: " + module.failure);
  Target target{&out, {}, {}, {}, 2, 2, {}};
  // Callbacks for parts the caller did not ask for are null, so nothing is kept for them.
  const OrnalumeHeifCanvas canvas{&target,
                                  &Allowed,
                                  &Resize,
                                  &Row,
                                  info != nullptr ? &KeepExif : nullptr,
                                  info != nullptr ? &KeepXmp : nullptr,
                                  icc != nullptr ? &KeepColour : nullptr,
                                  info != nullptr ? &KeepExtras : nullptr};
  // Zeroed so the message reads as empty when the reader writes nothing.
  char message[1024] = {};
  CodecResult result = ModuleOutcome(module.Entry<OrnalumeDecodeHeifFn>(ORNALUME_HEIF_DECODE_SYMBOL)(
                                         data.data(), data.size(), &canvas, message, sizeof message),
                                     message);
  // On failure info stays reset and *icc untouched.
  if (!result.ok())
    return result;
  // EXIF is collected before XMP, so its segment comes first.
  if (info != nullptr) {
    CollectExif(target.exif, *info);
    CollectXmp(target.xmp, *info);
    info->left_out = std::move(target.extras);
  }
  if (icc != nullptr) {
    // An embedded profile wins; otherwise one is made from the code points, and when none is made
    // *icc keeps whatever the caller passed.
    if (!target.icc.empty()) {
      *icc = std::move(target.icc);
    } else if (auto made = ProfileFromCodePoints(target.primaries, target.transfer)) {
      *icc = std::move(*made);
    }
  }
  return result;
}

}  // namespace ornalume

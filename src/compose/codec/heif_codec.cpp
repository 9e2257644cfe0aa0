// SPDX-License-Identifier: MIT
#include "compose/codec/heif_codec.h"

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ornalume {

namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

CodecResult Fail(CodecError e, const std::string& why) {
  return CodecResult::Fail(e, "HEIF: " + why);
}

CodecResult FromError(const heif_error& error, const char* fallback) {
  const CodecError e =
      error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype
          ? CodecError::kUnsupported
      : error.code == heif_error_Memory_allocation_error ? CodecError::kTooLarge
                                                         : CodecError::kCorrupt;
  return Fail(e, error.message != nullptr && error.message[0] != '\0' ? error.message : fallback);
}

// Opens the file's primary image; the data must outlive the context.
CodecResult OpenPrimary(std::span<const uint8_t> data, Context& context, Handle& handle) {
  context.reset(heif_context_alloc());
  if (!context)
    return Fail(CodecError::kTooLarge, "out of memory");
  heif_error error =
      heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr);
  if (error.code != heif_error_Ok)
    return FromError(error, "not a readable HEIF file");
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  if (error.code != heif_error_Ok)
    return FromError(error, "no primary image");
  handle.reset(primary);
  return CodecResult::Ok();
}

// HEIF keeps EXIF behind a 4-byte offset to its TIFF header; a JPEG keeps it in APP1 behind
// "Exif\0\0". Files without readable EXIF, or with more than one segment can hold, carry none.
void CollectExif(heif_image_handle* handle, SourceInfo& info) {
  heif_item_id id = 0;
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
    return;
  const size_t size = heif_image_handle_get_metadata_size(handle, id);
  if (size < 4 || size > 1 << 20)
    return;
  std::vector<uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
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

uint8_t Unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0)
    return 0;
  return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2u) / a));
}

}  // namespace

bool ReadHeifHeader(std::span<const uint8_t> data, ImageHeader& header) {
  Context context;
  Handle handle;
  if (!OpenPrimary(data, context, handle).ok())
    return false;
  header.type = ImageFileType::Heif;
  header.width = heif_image_handle_get_width(handle.get());
  header.height = heif_image_handle_get_height(handle.get());
  const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
  header.bits_per_sample = bits > 0 ? bits : 8;
  header.samples_per_pixel = heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3;
  return true;
}

CodecResult DecodeHeifMemory(std::span<const uint8_t> data, RasterImage& out, SourceInfo* info) {
  if (info != nullptr)
    *info = SourceInfo{};
  Context context;
  Handle handle;
  CodecResult opened = OpenPrimary(data, context, handle);
  if (!opened.ok())
    return opened;
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0)
    return Fail(CodecError::kCorrupt, "bad size");
  if (!PixelCountAllowed(width, height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options)
    return Fail(CodecError::kTooLarge, "out of memory");
  options->ignore_transformations = 0;  // rotation and mirror are part of the picture
  options->convert_hdr_to_8bit = 1;
  heif_image* decoded = nullptr;
  const heif_error error = heif_decode_image(
      handle.get(), &decoded, heif_colorspace_RGB,
      premultiplied ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
  std::unique_ptr<heif_image, ImageRelease> image(decoded);
  if (error.code != heif_error_Ok || !image)
    return FromError(error, "cannot decode the picture");
  int stride = 0;
  const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (pixels == nullptr || w <= 0 || h <= 0 || stride <= 0)
    return Fail(CodecError::kCorrupt, "cannot decode the picture");
  if (!PixelCountAllowed(w, h) || !out.Resize(w, h))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  const int step = premultiplied ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* d = out.Row(y);
    for (int x = 0; x < w; ++x, s += step, d += 3) {
      if (premultiplied) {
        d[0] = Unpremultiply(s[2], s[3]);
        d[1] = Unpremultiply(s[1], s[3]);
        d[2] = Unpremultiply(s[0], s[3]);
      } else {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
  }
  if (info != nullptr)
    CollectExif(handle.get(), *info);
  return CodecResult::Ok();
}

}  // namespace ornalume

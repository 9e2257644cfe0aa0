// SPDX-License-Identifier: MIT
// The HEIF reader on libheif, and the entry points the engine looks up after loading this module.
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "compose/codec/heif_abi.h"
#include "compose/codec/image_types.h"
#include "compose/codec/module_message.h"

namespace {

using ornalume::CodecError;

// These deleters release the libheif objects on every return path, including when std::bad_alloc
// unwinds.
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

// A default Outcome means success and carries an empty message.
struct Outcome {
  CodecError error = CodecError::kNone;
  std::string message;
  bool ok() const { return error == CodecError::kNone; }
};

Outcome Fail(CodecError e, const std::string& why) {
  return {e, "HEIF: " + why};
}

// Unsupported features and file types become kUnsupported, an allocation failure becomes
// kTooLarge, and every other libheif error becomes kCorrupt. libheif's own text is used unless it
// is null or empty.
Outcome FromError(const heif_error& error, const char* fallback) {
  const CodecError e =
      error.code == heif_error_Unsupported_feature || error.code == heif_error_Unsupported_filetype
          ? CodecError::kUnsupported
      : error.code == heif_error_Memory_allocation_error ? CodecError::kTooLarge
                                                         : CodecError::kCorrupt;
  return Fail(e, error.message != nullptr && error.message[0] != '\0' ? error.message : fallback);
}

// Opens the file's primary image; the data must outlive the context.
Outcome OpenPrimary(const uint8_t* data, size_t size, Context& context, Handle& handle) {
  // Any earlier context is released here. The handle is set only on success, so callers check the
  // outcome before using it.
  context.reset(heif_context_alloc());
  if (!context)
    return Fail(CodecError::kTooLarge, "out of memory");
  heif_error error = heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr);
  if (error.code != heif_error_Ok)
    return FromError(error, "not a readable HEIF file");
  heif_image_handle* primary = nullptr;
  error = heif_context_get_primary_image_handle(context.get(), &primary);
  if (error.code != heif_error_Ok)
    return FromError(error, "no primary image");
  handle.reset(primary);
  return {};
}

// Hands the EXIF block over as stored; the engine makes a JPEG segment of it. Blocks larger
// than any segment could hold are not even read.
void HandOverExif(heif_image_handle* handle, const OrnalumeHeifCanvas& canvas) {
  heif_item_id id = 0;
  // Only the first Exif block's id is asked for; a file without one hands nothing over.
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1)
    return;
  const size_t size = heif_image_handle_get_metadata_size(handle, id);
  // Blocks under 4 bytes or over 1 MiB (1 << 20) are skipped rather than read.
  if (size < 4 || size > 1 << 20)
    return;
  std::vector<uint8_t> block(size);
  if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
    return;
  (void)canvas.exif(canvas.context, block.data(), block.size());
}

// The XMP packet: a metadata block of MIME type "application/rdf+xml".
void HandOverXmp(heif_image_handle* handle, const OrnalumeHeifCanvas& canvas) {
  const int count = heif_image_handle_get_number_of_metadata_blocks(handle, "mime");
  // At most 64 MIME blocks are listed, which bounds the id buffer.
  if (count <= 0 || count > 64)
    return;
  std::vector<heif_item_id> ids(static_cast<size_t>(count));
  // libheif may list fewer ids than it counted, so the loop runs over what was listed.
  const int listed = heif_image_handle_get_list_of_metadata_block_IDs(handle, "mime", ids.data(), count);
  for (int i = 0; i < listed; ++i) {
    const char* type = heif_image_handle_get_metadata_content_type(handle, ids[static_cast<size_t>(i)]);
    if (type == nullptr || std::string_view(type) != "application/rdf+xml")
      continue;
    const size_t size = heif_image_handle_get_metadata_size(handle, ids[static_cast<size_t>(i)]);
    // The first block of the XMP type ends the search whether or not it is handed over. An empty
    // or oversized one is dropped rather than passed over for a later one.
    if (size == 0 || size > 1 << 20)
      return;
    std::vector<uint8_t> block(size);
    if (heif_image_handle_get_metadata(handle, ids[static_cast<size_t>(i)], block.data()).code ==
        heif_error_Ok)
      (void)canvas.xmp(canvas.context, block.data(), block.size());
    return;
  }
}

// An ICC profile when the file has one, else the colour code points.
void HandOverColour(heif_image_handle* handle, const OrnalumeHeifCanvas& canvas) {
  const size_t size = heif_image_handle_get_raw_color_profile_size(handle);
  // Profiles up to 64 MiB are read. An empty, oversized or unreadable one falls through to the
  // code points.
  if (size > 0 && size <= size_t{64} << 20) {
    std::vector<uint8_t> icc(size);
    if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
      (void)canvas.colour(canvas.context, icc.data(), icc.size(), 2, 2);
      return;
    }
  }
  heif_color_profile_nclx* nclx = nullptr;
  // Code points are handed over only when libheif yields an nclx profile; otherwise no colour is
  // reported.
  if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code == heif_error_Ok && nclx != nullptr) {
    (void)canvas.colour(canvas.context, nullptr, 0, static_cast<int>(nclx->color_primaries),
                        static_cast<int>(nclx->transfer_characteristics));
  }
  heif_nclx_color_profile_free(nclx);
}

// Matches "gainmap" or "hdrgm" anywhere in the auxiliary type name.
bool IsGainMapType(std::string_view type) {
  return type.find("gainmap") != std::string_view::npos || type.find("hdrgm") != std::string_view::npos;
}

// Pictures the file holds besides the primary one. Alpha planes and thumbnails belong to a
// picture and are not counted.
void HandOverExtras(heif_context* context, heif_image_handle* handle, const OrnalumeHeifCanvas& canvas) {
  int gainMaps = 0;
  // Each top-level image except the primary counts as another picture. With no images the count
  // stays 0 rather than -1.
  int others = std::max(0, heif_context_get_number_of_top_level_images(context) - 1);
  const int depth = std::max(0, heif_image_handle_get_number_of_depth_images(handle));
  // Alpha and depth auxiliaries are filtered out because depth is counted separately above, so
  // neither is counted twice.
  const int filter = LIBHEIF_AUX_IMAGE_FILTER_OMIT_ALPHA | LIBHEIF_AUX_IMAGE_FILTER_OMIT_DEPTH;
  const int count = heif_image_handle_get_number_of_auxiliary_images(handle, filter);
  if (count > 0 && count <= 64) {
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_auxiliary_image_IDs(handle, filter, ids.data(), count);
    for (int i = 0; i < listed; ++i) {
      heif_image_handle* aux = nullptr;
      // An auxiliary image whose handle cannot be opened still counts as another picture.
      if (heif_image_handle_get_auxiliary_image_handle(handle, ids[static_cast<size_t>(i)], &aux).code !=
              heif_error_Ok ||
          aux == nullptr) {
        ++others;
        continue;
      }
      // The auxiliary handle is released at the end of each iteration.
      Handle held(aux);
      const char* type = nullptr;
      if (heif_image_handle_get_auxiliary_type(aux, &type).code == heif_error_Ok && type != nullptr &&
          IsGainMapType(type)) {
        ++gainMaps;
      } else {
        ++others;
      }
      heif_image_handle_free_auxiliary_types(aux, &type);
    }
  }
  // The engine is told about extras only when there are some.
  if (gainMaps + depth + others > 0)
    canvas.extras(canvas.context, gainMaps, depth, others);
}

// Divides colour by opacity with rounding. For example, c 64 at a 128 gives (16320 + 64) / 128 =
// 128. Results above 255 clamp, and zero opacity gives black.
uint8_t Unpremultiply(uint8_t c, uint8_t a) {
  if (a == 0)
    return 0;
  return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2u) / a));
}

Outcome Decode(const uint8_t* data, size_t size, const OrnalumeHeifCanvas& canvas) {
  Context context;
  Handle handle;
  Outcome opened = OpenPrimary(data, size, context, handle);
  if (!opened.ok())
    return opened;
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (width <= 0 || height <= 0)
    return Fail(CodecError::kCorrupt, "bad size");
  // The size is checked before anything is decoded, so an oversized file costs only its header.
  if (canvas.allowed(canvas.context, width, height) == 0)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
  // Premultiplied colour needs its alpha to be divided back. Straight alpha is left out by
  // decoding to RGB.
  const bool premultiplied = alpha && heif_image_handle_is_premultiplied_alpha(handle.get()) != 0;
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options)
    return Fail(CodecError::kTooLarge, "out of memory");
  options->ignore_transformations = 0;  // rotation and mirror are part of the picture
  // Deeper samples come out as 8 bits, the only depth the copy loop reads.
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
  // The canvas is sized to the decoded image's own dimensions, not the handle's.
  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (pixels == nullptr || w <= 0 || h <= 0 || stride <= 0)
    return Fail(CodecError::kCorrupt, "cannot decode the picture");
  if (canvas.resize(canvas.context, w, h) == 0)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  // Source pixels are RGBA when premultiplied and RGB otherwise; the canvas always takes 3 bytes.
  const int step = premultiplied ? 4 : 3;
  for (int y = 0; y < h; ++y) {
    // The offset is computed in size_t so that row times stride cannot overflow an int.
    const uint8_t* s = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* d = canvas.row(canvas.context, y);
    for (int x = 0; x < w; ++x, s += step, d += 3) {
      if (premultiplied) {
        // Canvas rows hold blue, green, red, so the source's red goes to the third byte.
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
  // Metadata follows the pixels, each kind only when its callback is set. Its failures do not fail
  // the decode.
  if (canvas.exif != nullptr)
    HandOverExif(handle.get(), canvas);
  if (canvas.xmp != nullptr)
    HandOverXmp(handle.get(), canvas);
  if (canvas.colour != nullptr)
    HandOverColour(handle.get(), canvas);
  if (canvas.extras != nullptr)
    HandOverExtras(context.get(), handle.get(), canvas);
  return {};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ornalume_heif_abi(void) {
  return ORNALUME_HEIF_ABI;
}

// Only std::bad_alloc is caught, and it is reported as kTooLarge. The message is copied out on
// every return, empty on success, and the CodecError value is returned.
extern "C" __attribute__((visibility("default"))) int ornalume_decode_heif(const uint8_t* data, size_t size,
                                                                           const OrnalumeHeifCanvas* canvas,
                                                                           char* message,
                                                                           size_t message_size) {
  Outcome outcome;
  try {
    if (canvas == nullptr)
      outcome = Fail(CodecError::kUnsupported, "nothing to decode into");
    else
      outcome = Decode(data, size, *canvas);
  } catch (const std::bad_alloc&) {
    outcome = Fail(CodecError::kTooLarge, "out of memory");
  }
  ornalume::CopyModuleMessage(outcome.message, message, message_size);
  return static_cast<int>(outcome.error);
}

// Returns 1 with the header filled in, or 0 when header is null, the file cannot be opened or
// memory runs out. No pixels are decoded.
extern "C" __attribute__((visibility("default"))) int ornalume_read_heif_header(const uint8_t* data,
                                                                                size_t size,
                                                                                OrnalumeHeifHeader* header) {
  if (header == nullptr)
    return 0;
  try {
    Context context;
    Handle handle;
    if (!OpenPrimary(data, size, context, handle).ok())
      return 0;
    header->width = heif_image_handle_get_width(handle.get());
    header->height = heif_image_handle_get_height(handle.get());
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    // A non-positive luma depth from libheif is reported as 8 bits.
    header->bits_per_sample = bits > 0 ? bits : 8;
    // Reports four samples when the file has alpha, although Decode hands over three.
    header->samples_per_pixel = heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3;
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

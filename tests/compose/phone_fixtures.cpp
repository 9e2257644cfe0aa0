// SPDX-License-Identifier: MIT
#include "compose/phone_fixtures.h"

#include <libheif/heif.h>
#include <webp/encode.h>

#include <cstdlib>
#include <memory>

namespace ornalume::testing {

namespace {

// libheif writer callback: appends each block handed to it to the Bytes vector passed as userdata,
// so the whole file collects in that vector across calls, and it reports success every time.
heif_error CollectBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

// Returns an empty vector when no HEVC encoder is available or when encoding, attaching EXIF or
// writing fails; every libheif object made here is released before returning.
Bytes MakeHeic(const RasterImage& image, int orientation, const Bytes& exif, int quality) {
  Bytes out;
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  heif_error err = heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder);
  if (err.code != heif_error_Ok) {
    heif_context_free(ctx);
    return out;
  }
  heif_encoder_set_lossy_quality(encoder, quality);
  heif_image* img = nullptr;
  // The plane is 8-bit interleaved RGB, three bytes per pixel, but rows are addressed through the
  // stride libheif reports, which can be wider than three times the width.
  heif_image_create(image.Width(), image.Height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
  heif_image_add_plane(img, heif_channel_interleaved, image.Width(), image.Height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      // Byte offset of pixel (x, y): for example y = 2, stride = 24, x = 1 gives 48 + 3 = 51. The
      // size_t casts keep the product from overflowing int on large images.
      uint8_t* d = plane + static_cast<size_t>(y) * static_cast<size_t>(stride) + 3 * static_cast<size_t>(x);
      d[0] = p.r;
      d[1] = p.g;
      d[2] = p.b;
    }
  heif_encoding_options* options = heif_encoding_options_alloc();
  // EXIF orientation numbers 1 to 8 map directly onto libheif's heif_orientation values, so the
  // number is cast without translation.
  options->image_orientation = static_cast<heif_orientation>(orientation);
  heif_image_handle* handle = nullptr;
  bool ok = heif_context_encode_image(ctx, img, encoder, options, &handle).code == heif_error_Ok;
  // The EXIF block needs the handle from a successful encode, so it is only attached when encoding
  // worked.
  if (ok && !exif.empty())
    ok = heif_context_add_exif_metadata(ctx, handle, exif.data(), static_cast<int>(exif.size())).code ==
         heif_error_Ok;
  // Writer interface version 1 with CollectBytes; &out becomes the callback's userdata in
  // heif_context_write.
  heif_writer writer{1, &CollectBytes};
  // On any failure the bytes written so far are dropped, so callers see failure only as an empty
  // result.
  if (!ok || heif_context_write(ctx, &writer, &out).code != heif_error_Ok)
    out.clear();
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_image_release(img);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  return out;
}

// Packs the raster tightly as RGBA, four bytes per pixel with a row stride of w * 4. It returns
// empty when libwebp's init or encode fails.
Bytes MakeWebp(const RasterImage& image, bool lossless, bool with_alpha) {
  const int w = image.Width();
  const int h = image.Height();
  Bytes rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Bgr p = image.Pixel(x, y);
      uint8_t* d =
          rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      d[0] = p.r;
      d[1] = p.g;
      d[2] = p.b;
      // With alpha the value varies with position, for example x = 1, y = 1 gives (97 + 31) % 256
      // = 128; without alpha every pixel is opaque.
      d[3] = with_alpha ? static_cast<uint8_t>((x * 97 + y * 31) % 256) : 255;
    }
  WebPConfig config;
  WebPPicture picture;
  // These init calls fail only on a libwebp version mismatch; the result is then empty.
  if (!WebPConfigInit(&config) || !WebPPictureInit(&picture))
    return {};
  config.lossless = lossless ? 1 : 0;
  config.quality = lossless ? 100.0f : 95.0f;
  config.exact = 1;  // keep the colour under transparent pixels, which the reader shows
  picture.use_argb = 1;
  picture.width = w;
  picture.height = h;
  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  // The encoder streams its output into the memory writer named by custom_ptr.
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  // The && keeps WebPEncode from running when the import into the picture failed.
  const bool ok = WebPPictureImportRGBA(&picture, rgba.data(), w * 4) && WebPEncode(&config, &picture);
  // The output is copied out before WebPMemoryWriterClear frees the writer's buffer.
  Bytes out = ok ? Bytes(writer.mem, writer.mem + writer.size) : Bytes();
  WebPMemoryWriterClear(&writer);
  WebPPictureFree(&picture);
  return out;
}

namespace {

// Same RGB conversion as the first MakeHeic. The caller owns the returned image and must release
// it.
heif_image* HeifPicture(const RasterImage& image) {
  heif_image* img = nullptr;
  heif_image_create(image.Width(), image.Height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
  heif_image_add_plane(img, heif_channel_interleaved, image.Width(), image.Height(), 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Bgr p = image.Pixel(x, y);
      uint8_t* d = plane + static_cast<size_t>(y) * static_cast<size_t>(stride) + 3 * static_cast<size_t>(x);
      d[0] = p.r;
      d[1] = p.g;
      d[2] = p.b;
    }
  return img;
}

// Appends the low four bytes of v, least significant first: 0x01020304 becomes 04 03 02 01. Higher
// bits are dropped.
void Le32(Bytes& to, size_t v) {
  for (int i = 0; i < 4; ++i)
    to.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends one RIFF chunk: four name bytes with no terminator written, the unpadded payload length,
// the payload, then one zero byte when the length is odd. For example, size 5 gives 8 + 5 + 1 = 14
// bytes.
void Chunk(Bytes& to, const char* name, const uint8_t* data, size_t size) {
  to.insert(to.end(), name, name + 4);
  Le32(to, size);
  to.insert(to.end(), data, data + size);
  if (size & 1)
    to.push_back(0);
}

}  // namespace

Bytes MakeHeic(const HeicFixture& f) {
  Bytes out;
  heif_context* ctx = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  if (heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
    heif_context_free(ctx);
    return out;
  }
  heif_encoder_set_lossy_quality(encoder, f.quality);
  heif_image* img = HeifPicture(f.image);
  if (!f.icc.empty())
    heif_image_set_raw_color_profile(img, "prof", f.icc.data(), f.icc.size());
  // The nclx profile is allocated on every path so that the single free at the end covers it; it
  // is only attached when primaries is nonzero, and transfer is ignored otherwise.
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  if (f.primaries != 0) {
    heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(f.primaries));
    heif_nclx_color_profile_set_transfer_characteristics(nclx, static_cast<uint16_t>(f.transfer));
    heif_image_set_nclx_color_profile(img, nclx);
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  if (f.primaries != 0) {
    // libheif leaves the code points out by default, for an old macOS that refused them.
    options->macOS_compatibility_workaround_no_nclx_profile = 0;
    // The options only point at nclx, so nclx is freed after the options at the end.
    options->output_nclx_profile = nclx;
  }
  heif_image_handle* handle = nullptr;
  bool ok = heif_context_encode_image(ctx, img, encoder, options, &handle).code == heif_error_Ok;
  if (ok && !f.xmp.empty())
    ok = heif_context_add_XMP_metadata(ctx, handle, f.xmp.data(), static_cast<int>(f.xmp.size())).code ==
         heif_error_Ok;
  // The second picture reuses the same raster with default options, so it carries no ICC, nclx or
  // XMP. The first handle is then set as primary explicitly.
  heif_image* second = nullptr;
  heif_image_handle* secondHandle = nullptr;
  if (ok && f.second_picture) {
    second = HeifPicture(f.image);
    ok = heif_context_encode_image(ctx, second, encoder, nullptr, &secondHandle).code == heif_error_Ok &&
         heif_context_set_primary_image(ctx, handle).code == heif_error_Ok;
  }
  heif_writer writer{1, &CollectBytes};
  // Any earlier failure, or a failed write, leaves the result empty.
  if (!ok || heif_context_write(ctx, &writer, &out).code != heif_error_Ok)
    out.clear();
  heif_image_handle_release(secondHandle);
  heif_image_release(second);
  heif_image_handle_release(handle);
  heif_encoding_options_free(options);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(img);
  heif_encoder_release(encoder);
  heif_context_free(ctx);
  return out;
}

// Rewraps a simple WebP as the extended format. Below 20 bytes (the 12-byte RIFF/WEBP header plus
// an 8-byte chunk header) the encode is treated as failed and the result is empty.
Bytes MakeWebpWithProfile(const RasterImage& image, const Bytes& icc, const Bytes& exif, const Bytes& xmp,
                          bool lossless) {
  const Bytes simple = MakeWebp(image, lossless);
  if (simple.size() < 20)
    return {};
  // The simple file's one chunk (VP8L or VP8) goes after a VP8X header whose flags announce a profile.
  Bytes body = {'W', 'E', 'B', 'P'};
  // VP8X payload: a flags byte with 0x20 for ICC, 0x08 for EXIF and 0x04 for XMP, the alpha flag
  // never set, then three reserved zero bytes.
  Bytes vp8x = {
      static_cast<uint8_t>((icc.empty() ? 0 : 0x20) | (exif.empty() ? 0 : 0x08) | (xmp.empty() ? 0 : 0x04)),
      0, 0, 0};
  // Canvas width minus one, then height minus one, each in 24 bits least significant first; 640
  // gives 639 = 0x27F, so 7F 02 00. With the flags this makes the 10-byte payload.
  for (int v : {image.Width() - 1, image.Height() - 1})
    for (int i = 0; i < 3; ++i)
      vp8x.push_back(static_cast<uint8_t>(v >> (8 * i)));
  Chunk(body, "VP8X", vp8x.data(), vp8x.size());
  // ICCP goes before the image data and EXIF and XMP after it, the chunk order the WebP container
  // specifies.
  if (!icc.empty())
    Chunk(body, "ICCP", icc.data(), icc.size());
  // Skips the simple file's 12-byte RIFF header and copies its image chunk, padding included,
  // unchanged.
  body.insert(body.end(), simple.begin() + 12, simple.end());
  if (!exif.empty())
    Chunk(body, "EXIF", exif.data(), exif.size());
  if (!xmp.empty())
    Chunk(body, "XMP ", xmp.data(), xmp.size());
  Bytes out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts everything after the size field, which is the body starting at "WEBP".
  Le32(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace ornalume::testing

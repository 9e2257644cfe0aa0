// SPDX-License-Identifier: MIT
#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compose/metafile/renderers.h"
#include "compose/raster.h"

namespace ornalume::metafile {

namespace {

// Resolution at which a metafile's physical size becomes pixels, as on a standard screen.
constexpr double kScreenDpi = 96.0;

struct WmfApi {
  wmfAPI* api = nullptr;
  void Destroy() {
    if (api != nullptr)
      wmf_api_destroy(api);
    api = nullptr;
  }
  ~WmfApi() { Destroy(); }
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

struct PngImageFree {
  void operator()(png_image* image) const { png_image_free(image); }
};

bool ReadBack(std::FILE* file, std::vector<uint8_t>& bytes) {
  if (std::fflush(file) != 0)
    return false;
  const long size = std::ftell(file);
  if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
    return false;
  bytes.resize(static_cast<size_t>(size));
  return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

Outcome Fail(CodecError e, const char* why) {
  return Failure(e, "WMF", why);
}

// The drawing comes back from libwmf as a PNG of our own making; read it into the canvas.
Outcome CopyPng(const std::vector<uint8_t>& png, const OrnalumeMetafileCanvas& canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  std::unique_ptr<png_image, PngImageFree> guard(&image);
  image.format = PNG_FORMAT_BGRA;
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  if (canvas.resize(canvas.context, width, height) == 0)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  CopyBgrxRows(pixels.data(), static_cast<size_t>(width) * 4, width, height, canvas);
  return {};
}

}  // namespace

Outcome RenderWmf(std::span<const uint8_t> data, const OrnalumeMetafileCanvas& canvas) {
  if (data.empty())
    return Fail(CodecError::kUnknownFormat, "empty file");
  // libwmf wants a writable buffer; give it its own copy rather than cast away const.
  std::vector<unsigned char> copy(data.begin(), data.end());
  WmfApi w;
  wmfAPI_Options options;
  std::memset(&options, 0, sizeof options);
  options.function = wmf_gd_function;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&w.api, flags, &options) != wmf_E_None)
    return Fail(CodecError::kUnsupported, "renderer unavailable");
  auto* device = WMF_GD_GetData(w.api);
  // libwmf hands out its drawing surface only as an image it offers no way to free, so the
  // drawing comes back as a lossless PNG in a temporary file instead, and we read that.
  if ((device->flags & WMF_GD_SUPPORTS_PNG) == 0)
    return Fail(CodecError::kUnsupported, "renderer without PNG output");
  std::unique_ptr<std::FILE, FileCloser> png_file(std::tmpfile());
  if (!png_file)
    return Fail(CodecError::kUnsupported, "no temporary file for the drawing");
  device->type = wmf_gd_png;
  device->file = png_file.get();
  device->flags |= WMF_GD_OUTPUT_FILE;
  if (wmf_mem_open(w.api, copy.data(), static_cast<long>(copy.size())) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "cannot open the metafile");
  wmfD_Rect bbox;
  if (wmf_scan(w.api, 0, &bbox) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "damaged metafile");
  unsigned int width = 0;
  unsigned int height = 0;
  if (wmf_display_size(w.api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None || width == 0 ||
      height == 0)
    return Fail(CodecError::kCorrupt, "no drawing size");
  if (int64_t{width} * height > kMaxPixels)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  device->width = width;
  device->height = height;
  device->bbox = bbox;
  if (wmf_play(w.api, 0, &bbox) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  w.Destroy();  // closing the device writes the PNG
  std::vector<uint8_t> png;
  if (!ReadBack(png_file.get(), png))
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  return CopyPng(png, canvas);
}

}  // namespace ornalume::metafile

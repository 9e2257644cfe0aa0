// SPDX-License-Identifier: MIT
#include "compose/codec/wmf_codec.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ornalume {

namespace {

// Resolution at which a metafile's physical size becomes pixels, as on a standard screen.
constexpr double kScreenDpi = 96.0;

// Destroys the libwmf API on every return once wmf_api_create has filled it.
struct WmfApi {
  wmfAPI* api = nullptr;
  ~WmfApi() {
    if (api != nullptr)
      wmf_api_destroy(api);
  }
};

CodecResult Fail(CodecError e, const char* why) {
  return CodecResult::Fail(e, std::string("WMF: ") + why);
}

}  // namespace

CodecResult DecodeWmfMemory(std::span<const uint8_t> data, RasterImage& out) {
  if (data.empty())
    return Fail(CodecError::kUnknownFormat, "empty file");
  // libwmf wants a writable buffer; give it its own copy rather than cast away const.
  std::vector<unsigned char> copy(data.begin(), data.end());
  WmfApi w;
  wmfAPI_Options options;
  // The options are zeroed so that only the fields named in flags carry values.
  std::memset(&options, 0, sizeof options);
  options.function = wmf_gd_function;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&w.api, flags, &options) != wmf_E_None)
    return Fail(CodecError::kUnsupported, "renderer unavailable");
  auto* device = WMF_GD_GetData(w.api);
  // Selects gd's in-memory image as the drawing target; the pixels are read back from it after
  // wmf_play.
  device->type = wmf_gd_image;
  if (wmf_mem_open(w.api, copy.data(), static_cast<long>(copy.size())) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "cannot open the metafile");
  wmfD_Rect bbox;
  // The scan yields the drawing's bounding box, which both the size query and the playback use.
  if (wmf_scan(w.api, 0, &bbox) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "damaged metafile");
  unsigned int width = 0;
  unsigned int height = 0;
  if (wmf_display_size(w.api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None)
    return Fail(CodecError::kCorrupt, "no drawing size");
  // A zero side is refused here before any picture is sized from it.
  if (width == 0 || height == 0)
    return Fail(CodecError::kCorrupt, "no drawing size");
  if (!PixelCountAllowed(width, height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  device->width = width;
  device->height = height;
  // Size and box must be set on the device before wmf_play, which draws the box onto a picture of
  // this size.
  device->bbox = bbox;
  if (wmf_play(w.api, 0, &bbox) != wmf_E_None || device->gd_image == nullptr)
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  const int* pixels = wmf_gd_image_pixels(device->gd_image);
  if (pixels == nullptr)
    return Fail(CodecError::kCorrupt, "cannot draw the metafile");
  if (!out.Resize(static_cast<int>(width), static_cast<int>(height)))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  for (unsigned y = 0; y < height; ++y) {
    uint8_t* d = out.Row(static_cast<int>(y));
    // gd's pixels are one int each, with width ints to a row and no padding.
    const int* s = pixels + static_cast<size_t>(y) * width;
    for (unsigned x = 0; x < width; ++x, d += 3) {
      // The low byte goes to d[0] (blue), the next to green, the third to red, and the top byte is
      // dropped. For example, 0x00FF8000 becomes the bytes 00, 80, FF.
      const unsigned v = static_cast<unsigned>(s[x]);
      d[0] = static_cast<uint8_t>(v);
      d[1] = static_cast<uint8_t>(v >> 8);
      d[2] = static_cast<uint8_t>(v >> 16);
    }
  }
  return CodecResult::Ok();
}

}  // namespace ornalume

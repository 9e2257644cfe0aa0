// SPDX-License-Identifier: MIT
#include "compose/codec/webp_codec.h"

#include <webp/decode.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace ornalume {

namespace {

CodecResult Fail(CodecError e, const std::string& why) {
  return CodecResult::Fail(e, "WebP: " + why);
}

}  // namespace

bool ReadWebpHeader(std::span<const uint8_t> data, ImageHeader& header) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK)
    return false;
  header.type = ImageFileType::Webp;
  header.width = features.width;
  header.height = features.height;
  header.bits_per_sample = 8;
  header.samples_per_pixel = features.has_alpha ? 4 : 3;
  return true;
}

std::span<const uint8_t> FindWebpChunk(std::span<const uint8_t> data, const char (&name)[5]) {
  auto le32 = [&data](size_t at) {
    return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
           uint32_t{data[at + 3]} << 24;
  };
  if (data.size() < 12 || !std::equal(data.begin(), data.begin() + 4, "RIFF") ||
      !std::equal(data.begin() + 8, data.begin() + 12, "WEBP"))
    return {};
  // The RIFF size may claim less than the file holds (trailing bytes) or more (a cut file).
  const size_t end = std::min<size_t>(data.size(), size_t{le32(4)} + 8);
  for (size_t at = 12; at + 8 <= end;) {
    const size_t size = le32(at + 4);
    if (size > end - at - 8)
      return {};
    if (std::equal(name, name + 4, data.begin() + static_cast<std::ptrdiff_t>(at)))
      return data.subspan(at + 8, size);
    at += 8 + size + (size & 1);
  }
  return {};
}

namespace {

// The decoder set up for the file, its size read from the header and allowed.
CodecResult ReadFeatures(std::span<const uint8_t> data, WebPDecoderConfig& config) {
  if (!WebPInitDecoderConfig(&config))
    return Fail(CodecError::kUnsupported, "decoder version mismatch");
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (status == VP8_STATUS_UNSUPPORTED_FEATURE)
    return Fail(CodecError::kUnsupported, "unsupported variant");
  if (status != VP8_STATUS_OK)
    return Fail(status == VP8_STATUS_NOT_ENOUGH_DATA ? CodecError::kCorrupt : CodecError::kUnknownFormat,
                "not a readable WebP file");
  if (!PixelCountAllowed(config.input.width, config.input.height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  return CodecResult::Ok();
}

}  // namespace

CodecResult DecodeWebpMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc) {
  WebPDecoderConfig config;
  if (const CodecResult read = ReadFeatures(data, config); !read.ok())
    return read;
  const int width = config.input.width;
  const int height = config.input.height;
  if (!out.Resize(width, height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  // Straight into the picture's rows; the decoder drops alpha for a BGR target.
  config.output.colorspace = MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = out.Data();
  config.output.u.RGBA.stride = static_cast<int>(out.Stride());
  config.output.u.RGBA.size = out.ByteSize();
  const VP8StatusCode decoded = WebPDecode(data.data(), data.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK)
    return Fail(decoded == VP8_STATUS_OUT_OF_MEMORY ? CodecError::kTooLarge : CodecError::kCorrupt,
                "damaged picture data");
  if (icc != nullptr) {
    const std::span<const uint8_t> profile = FindWebpChunk(data, "ICCP");
    icc->assign(profile.begin(), profile.end());
  }
  return CodecResult::Ok();
}

bool WebpRowsReadable(std::span<const uint8_t> data, bool& transparent) {
  WebPBitstreamFeatures features;
  transparent = false;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK || features.has_animation)
    return false;
  transparent = features.has_alpha != 0;
  // A lossless picture is decoded into a whole-size picture of the decoder's own before any row
  // is handed on: by rows it would only be held twice over, beside the canvas.
  constexpr int kLossless = 2;
  return features.format != kLossless;
}

CodecResult DecodeWebpRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc) {
  WebPDecoderConfig config;
  if (const CodecResult read = ReadFeatures(data, config); !read.ok())
    return read;
  const int width = config.input.width;
  const int height = config.input.height;
  if (icc != nullptr) {
    const std::span<const uint8_t> profile = FindWebpChunk(data, "ICCP");
    icc->assign(profile.begin(), profile.end());
  }
  if (!sink.Begin(width, height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  // The incremental decoder writes every row into one block of the whole picture's size: the
  // sink's own where its rows lie so, else a picture of ours whose rows are copied on. The rows
  // go on to the sink as soon as they are final, so whatever comes after the decode runs beside it.
  const size_t row_bytes = static_cast<size_t>(width) * 3;
  RowSink::Block block = sink.RowBlock();
  RasterImage picture;
  if (block.top == nullptr || block.stride < static_cast<std::ptrdiff_t>(row_bytes) ||
      block.stride > INT_MAX) {
    if (!picture.Resize(width, height))
      return Fail(CodecError::kTooLarge, "the picture is too large to hold");
    block = {picture.Data(), picture.Stride()};
  }
  config.output.colorspace = MODE_BGR;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = block.top;
  config.output.u.RGBA.stride = static_cast<int>(block.stride);
  config.output.u.RGBA.size = static_cast<size_t>(block.stride) * static_cast<size_t>(height - 1) + row_bytes;
  struct DecoderDelete {
    void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
  };
  std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(WebPIDecode(nullptr, 0, &config));
  if (!decoder)
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  // The data is fed a piece at a time so that rows come out while the rest is decoded.
  constexpr size_t kPiece = size_t{64} << 10;
  int handed = 0;
  VP8StatusCode decoded = VP8_STATUS_SUSPENDED;
  for (size_t fed = 0; decoded == VP8_STATUS_SUSPENDED && fed < data.size();) {
    fed = std::min(data.size(), fed + kPiece);
    decoded = WebPIUpdate(decoder.get(), data.data(), fed);
    int last = 0;
    if (decoded != VP8_STATUS_OK && decoded != VP8_STATUS_SUSPENDED)
      break;
    if (WebPIDecGetRGB(decoder.get(), &last, nullptr, nullptr, nullptr) == nullptr)
      last = 0;
    last = std::min(last, height);
    while (handed < last) {
      const int end = std::min(last, handed + 8);
      for (int y = handed; y < end; ++y) {
        uint8_t* row = sink.Row(y);
        const uint8_t* made = block.top + static_cast<std::ptrdiff_t>(y) * block.stride;
        if (row != made)
          std::memcpy(row, made, row_bytes);
      }
      handed = end;
      sink.RowsDone(handed);
    }
  }
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK || handed != height) {
    // A file cut short leaves the decoder waiting for more.
    return Fail(decoded == VP8_STATUS_OUT_OF_MEMORY ? CodecError::kTooLarge : CodecError::kCorrupt,
                "damaged picture data");
  }
  return CodecResult::Ok();
}

CodecResult DecodeWebpMemory(std::span<const uint8_t> data, RasterImage& out) {
  return DecodeWebpMemory(data, out, nullptr);
}

}  // namespace ornalume

namespace ornalume {

CodecResult DecodeWebpOpacityMemory(std::span<const uint8_t> data, AlphaMask& mask, bool& has_alpha) {
  has_alpha = false;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config))
    return Fail(CodecError::kUnsupported, "decoder version mismatch");
  const VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
  if (status != VP8_STATUS_OK)
    return Fail(CodecError::kCorrupt, "not a readable WebP file");
  if (!config.input.has_alpha)
    return CodecResult::Ok();
  const int width = config.input.width;
  const int height = config.input.height;
  if (!PixelCountAllowed(width, height) || !mask.Resize(width, height))
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  std::vector<uint8_t> bgra;
  try {
    bgra.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  } catch (const std::bad_alloc&) {
    return Fail(CodecError::kTooLarge, "the picture is too large to hold");
  }
  config.output.colorspace = MODE_BGRA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = bgra.data();
  config.output.u.RGBA.stride = width * 4;
  config.output.u.RGBA.size = bgra.size();
  const VP8StatusCode decoded = WebPDecode(data.data(), data.size(), &config);
  WebPFreeDecBuffer(&config.output);
  if (decoded != VP8_STATUS_OK)
    return Fail(CodecError::kCorrupt, "damaged picture data");
  for (int y = 0; y < height; ++y) {
    const uint8_t* s = bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4 + 3;
    uint8_t* d = mask.Row(y);
    for (int x = 0; x < width; ++x, s += 4)
      d[x] = *s;
  }
  has_alpha = true;
  return CodecResult::Ok();
}

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "compose/codec/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ornalume {

namespace {

CodecResult Fail(const std::string& why, CodecError error = CodecError::kWriteFailed) {
  return CodecResult::Fail(error, "WebP: " + why);
}

// Carries the output vector to the encoder's writer callback; full records that an append ran out
// of memory, so the caller can report that instead of the encoder's own error code.
struct Sink {
  EncodedBytes* out;
  bool full = false;
};

// The libwebp writer callback; picture->custom_ptr must point at a Sink. Returning 0 makes
// WebPEncode stop and fail, and 1 lets it go on.
int AppendBytes(const uint8_t* data, size_t size, const WebPPicture* picture) {
  auto* sink = static_cast<Sink*>(picture->custom_ptr);
  try {
    sink->out->insert(sink->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    sink->full = true;
    return 0;
  }
  return 1;
}

struct PictureFree {
  void operator()(WebPPicture* p) const { WebPPictureFree(p); }
};

// Unknown codes keep their number in the message, so a failure still names the encoder's exact
// code.
std::string Reason(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "the picture is larger than 16383 pixels on a side";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the picture does not fit in a WebP file";
    default:
      return "the encoder failed (" + std::to_string(static_cast<int>(error)) + ")";
  }
}

struct MuxFree {
  void operator()(WebPMux* m) const { WebPMuxDelete(m); }
};

// The encoded picture with the metadata's chunks, through libwebpmux, which writes the VP8X
// header that announces them.
CodecResult AddChunks(const OutputMetadata& metadata, EncodedBytes& out) {
  const WebPData picture{out.data(), out.size()};
  // The mux is created with copy_data 0, so it reads out's bytes in place, and out must stay
  // unchanged until the mux is gone.
  std::unique_ptr<WebPMux, MuxFree> mux(WebPMuxCreate(&picture, 0));
  if (!mux)
    return Fail("cannot add the metadata");
  const std::pair<const char*, const std::vector<uint8_t>*> chunks[] = {
      {"ICCP", &metadata.icc}, {"EXIF", &metadata.exif}, {"XMP ", &metadata.xmp}};
  for (const auto& [name, bytes] : chunks) {
    const WebPData chunk{bytes->data(), bytes->size()};
    // Empty vectors are skipped, so only the chunks that have data reach the VP8X file.
    if (!bytes->empty() && WebPMuxSetChunk(mux.get(), name, &chunk, 0) != WEBP_MUX_OK)
      return Fail("cannot add the metadata");
  }
  WebPData assembled;
  WebPDataInit(&assembled);
  const WebPMuxError made = WebPMuxAssemble(mux.get(), &assembled);
  // The mux is released here because it points into out, which is overwritten just below.
  mux.reset();
  if (made != WEBP_MUX_OK) {
    WebPDataClear(&assembled);
    return Fail(made == WEBP_MUX_MEMORY_ERROR ? "out of memory" : "cannot add the metadata");
  }
  // The assembled buffer belongs to libwebp and is cleared whether or not the copy succeeds.
  bool copied = true;
  try {
    out.assign(assembled.bytes, assembled.bytes + assembled.size);
  } catch (const std::bad_alloc&) {
    copied = false;
  }
  WebPDataClear(&assembled);
  if (!copied) {
    out.clear();
    return Fail("out of memory");
  }
  return CodecResult::Ok();
}

}  // namespace

CodecResult EncodeWebpMemory(const RasterImage& image, const WebpWriteParams& params, EncodedBytes& out) {
  out.clear();
  if (image.Width() < 1 || image.Height() < 1)
    return Fail("the picture is empty");
  // Checked before the encoder runs, so an oversized side reports kTooLarge rather than
  // kWriteFailed.
  if (image.Width() > kMaxWebpSide || image.Height() > kMaxWebpSide)
    return Fail(Reason(VP8_ENC_ERROR_BAD_DIMENSION), CodecError::kTooLarge);
  WebPConfig config;
  if (!WebPConfigInit(&config))
    return Fail("the library does not match");
  // Quality outside the range is clamped, so 0 becomes 1 and 150 becomes 100.
  config.quality = static_cast<float>(std::clamp(params.quality, 1, 100));
  if (params.lossless) {
    // Lossless effort as cwebp -lossless gives it by default.
    config.lossless = 1;
    config.quality = 75;
    config.exact = 1;
  }
  config.thread_level = params.threads > 1 ? 1 : 0;
  if (!WebPValidateConfig(&config))
    return Fail("bad settings");
  WebPPicture picture;
  if (!WebPPictureInit(&picture))
    return Fail("the library does not match");
  // Frees the picture's internal buffers on every return below; the struct itself lives on the
  // stack.
  std::unique_ptr<WebPPicture, PictureFree> owned(&picture);
  picture.width = image.Width();
  picture.height = image.Height();
  // Lossless works on ARGB; a lossy picture is turned into YUV straight from the rows.
  picture.use_argb = params.lossless ? 1 : 0;
  // If the import fails but error_code still says OK, the failure is reported as out of memory.
  if (!WebPPictureImportBGR(&picture, image.Row(0), static_cast<int>(image.Stride())))
    return Fail(Reason(picture.error_code == VP8_ENC_OK ? VP8_ENC_ERROR_OUT_OF_MEMORY : picture.error_code));
  Sink sink{&out};
  picture.writer = AppendBytes;
  picture.custom_ptr = &sink;
  try {
    // Reserves half a byte per pixel plus 4 KiB so that AppendBytes rarely reallocates. For
    // example, 4000×3000 reserves 6,004,096 bytes.
    out.reserve(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) / 2 + 4096);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory");
  }
  if (!WebPEncode(&config, &picture)) {
    // sink.full is checked first because a refused write otherwise shows only as the encoder's
    // generic write error.
    const std::string why = sink.full ? "out of memory" : Reason(picture.error_code);
    out.clear();
    return Fail(why);
  }
  const OutputMetadata& m = params.metadata;
  if (m.icc.empty() && m.exif.empty() && m.xmp.empty())
    return CodecResult::Ok();
  owned.reset();  // the picture's own memory goes before the file is copied once more
  const CodecResult added = AddChunks(m, out);
  // Clearing out on failure means the caller never receives a file that lacks its metadata.
  if (!added.ok())
    out.clear();
  return added;
}

}  // namespace ornalume

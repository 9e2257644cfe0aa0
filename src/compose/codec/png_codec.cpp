// SPDX-License-Identifier: MIT
#include "compose/codec/png_codec.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "compose/codec/byte_source.h"

namespace ornalume {

namespace {

// The length field of the chunk at `at`, which must lie within the data.
uint32_t ChunkLength(std::span<const uint8_t> data, size_t at) {
  // Big-endian, as PNG stores it: the bytes 00 00 00 0D give 13, the length of an IHDR chunk.
  return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
}

// ReadPng and DecodePngRows refuse a file whose raw_bytes exceed its size times this. For a 10000
// × 10000 RGB picture, (30000 + 1) × 10000 = 300,010,000 raw bytes need a file of at least about
// 290,707 bytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

// State shared by libpng's callbacks and the setjmp-fenced functions. It is handed to libpng as
// both the error pointer and the I/O pointer. Callers zero it with {}, so message starts empty and
// png and info start null.
struct PngJob {
  png_structp png;
  png_infop info;
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[256];
  png_uint_32 width;
  png_uint_32 height;
  int color_type;
  int channels;  // after the transforms: 3 (BGR) or 4 (BGRA)
  int passes;
  uint64_t raw_bytes;
  png_bytep icc;  // the iCCP chunk's profile, owned by libpng until the job is destroyed
  png_uint_32 icc_size;
  bool writing;
  std::FILE* file;
};

// libpng calls this on an error and must not get control back: copy the reason, then jump to
// the setjmp of the fenced function that is running.
[[noreturn]] void PngError(png_structp png, png_const_charp message) {
  // The reason is cut to 255 characters; Failure reports it prefixed with "PNG: ".
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings are dropped; only errors end a read or a write.
void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // pos never exceeds size, so size - pos cannot wrap. png_error ends in PngError, which jumps out
  // of the read.
  if (length > job->size - job->pos)
    png_error(png, "unexpected end of data");
  std::memcpy(out, job->data + job->pos, length);
  job->pos += length;
}

// The writing flag chooses the matching destroy call. Destroying also frees the iCCP bytes that
// job->icc points into, so they must be copied out first.
void DestroyPngJob(PngJob* job) {
  if (job->png != nullptr) {
    if (job->writing) {
      png_destroy_write_struct(&job->png, &job->info);
    } else {
      png_destroy_read_struct(&job->png, &job->info, nullptr);
    }
  }
  job->png = nullptr;
  job->info = nullptr;
}

// Reads the header and sets up the transforms to 8-bit BGR(A). Returns 0 on success.
int RunReadHeader(PngJob* job) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
  if (job->png == nullptr)
    return 1;
  // setjmp returns nonzero when PngError jumps back. The fenced work lives in small functions that
  // hold no C++ objects whose destructors the jump would skip.
  if (setjmp(png_jmpbuf(job->png)))
    return 1;
  job->info = png_create_info_struct(job->png);
  if (job->info == nullptr)
    return 1;
  png_set_read_fn(job->png, job, PngRead);
  png_read_info(job->png, job->info);
  job->width = png_get_image_width(job->png, job->info);
  job->height = png_get_image_height(job->png, job->info);
  job->color_type = png_get_color_type(job->png, job->info);
  png_charp icc_name = nullptr;
  int icc_compression = 0;
  // Zero means the file has no iCCP chunk; the fields are cleared so callers copy an empty
  // profile.
  if (png_get_iCCP(job->png, job->info, &icc_name, &icc_compression, &job->icc, &job->icc_size) == 0) {
    job->icc = nullptr;
    job->icc_size = 0;
  }
  // Code 2 lets Failure report kTooLarge rather than kCorrupt.
  if (!PixelCountAllowed(job->width, job->height))
    return 2;
  // Filter bytes and samples of every row, as stored before any transform.
  job->raw_bytes = (static_cast<uint64_t>(png_get_rowbytes(job->png, job->info)) + 1) * job->height;
  png_set_expand(job->png);  // palette to colour, small greys to 8 bits; a tRNS chunk becomes alpha
  png_set_scale_16(job->png);
  png_set_gray_to_rgb(job->png);
  png_set_bgr(job->png);
  // Seven passes for Adam7, otherwise one.
  job->passes = png_set_interlace_handling(job->png);
  png_read_update_info(job->png, job->info);
  job->channels = png_get_channels(job->png, job->info);
  // After expansion and grey-to-RGB, only 3 or 4 channels are expected. Anything else fails with
  // code 1 and an empty message, which Failure reports as unreadable data.
  return (job->channels == 3 || job->channels == 4) ? 0 : 1;
}

// Reads every row of every pass into rows[y] (each row channels × width bytes).
int RunReadRows(PngJob* job, png_bytep* rows) {
  if (setjmp(png_jmpbuf(job->png)))
    return 1;
  // For interlaced data, every pass fills part of every row, so all the row buffers must stay
  // alive until the last pass.
  for (int pass = 0; pass < job->passes; ++pass)
    for (png_uint_32 y = 0; y < job->height; ++y)
      png_read_row(job->png, rows[y], nullptr);
  return 0;
}

CodecResult Failure(const PngJob& job, int rc) {
  if (rc == 2)
    return CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
  // An empty message means libpng never called PngError, for example when a struct could not be
  // created or the channel count was unexpected.
  if (job.message[0] == '\0')
    return CodecResult::Fail(CodecError::kCorrupt, "PNG: cannot read the data");
  return CodecResult::Fail(CodecError::kCorrupt, std::string("PNG: ") + job.message);
}

// Decodes into picture and, for 4-channel data, an interleaved BGRA buffer that the caller
// splits. Rows of 3-channel data go straight into the picture.
CodecResult ReadPng(std::span<const uint8_t> data, RasterImage& picture, std::vector<uint8_t>& bgra,
                    PngJob& job) {
  job.data = data.data();
  job.size = data.size();
  int rc = RunReadHeader(&job);
  if (rc != 0)
    return Failure(job, rc);
  // Deflate packs at most 1032 bytes into one, so a file too small for its claimed size is
  // refused before that size is allocated.
  if (job.raw_bytes / kMaxDeflateRatio > data.size())
    return CodecResult::Fail(CodecError::kCorrupt, "PNG: too little data for the picture's size");
  if (!picture.Resize(static_cast<int>(job.width), static_cast<int>(job.height)))
    return CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
  std::vector<png_bytep> rows;
  // Allocation failure here is reported as too large rather than thrown.
  try {
    rows.resize(job.height);
    if (job.channels == 4)
      bgra.resize(size_t{job.width} * job.height * 4);
  } catch (const std::bad_alloc&) {
    return CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
  }
  for (png_uint_32 y = 0; y < job.height; ++y)
    rows[y] = job.channels == 3 ? picture.Row(static_cast<int>(y)) : bgra.data() + size_t{y} * job.width * 4;
  rc = RunReadRows(&job, rows.data());
  if (rc != 0)
    return Failure(job, rc);
  if (job.channels == 4) {
    for (png_uint_32 y = 0; y < job.height; ++y) {
      const uint8_t* s = rows[y];
      uint8_t* d = picture.Row(static_cast<int>(y));
      // Keeps B, G and R of each pixel and skips its alpha byte.
      for (png_uint_32 x = 0; x < job.width; ++x, s += 4, d += 3)
        std::memcpy(d, s, 3);
    }
  }
  return CodecResult::Ok();
}

// Reads the rows of a picture that is not interlaced into the sink's rows, eight at a time;
// bgra holds a row of 4-channel data before its alpha is dropped.
int RunReadRowsInto(PngJob* job, RowSink* sink, png_bytep bgra) {
  if (setjmp(png_jmpbuf(job->png)))
    return 1;
  constexpr png_uint_32 kRowsAtATime = 8;
  for (png_uint_32 y = 0; y < job->height; ++y) {
    // One bgra row is reused for each line of 4-channel data, because the stream never holds the
    // whole picture.
    uint8_t* row = sink->Row(static_cast<int>(y));
    if (job->channels == 3) {
      png_read_row(job->png, row, nullptr);
    } else {
      png_read_row(job->png, bgra, nullptr);
      const uint8_t* s = bgra;
      for (png_uint_32 x = 0; x < job->width; ++x, s += 4, row += 3)
        std::memcpy(row, s, 3);
    }
    // Reports how many rows are finished every eighth row and after the last. A 20-row picture
    // reports 8, 16 and 20.
    if ((y + 1) % kRowsAtATime == 0 || y + 1 == job->height)
      sink->RowsDone(static_cast<int>(y + 1));
  }
  return 0;
}

// rc stays 1 unless the last step is reached, so any jump back from PngError leaves it as a
// failure. writing is set before the struct exists so that DestroyPngJob calls the write destroy.
void RunWrite(PngJob* job, const RasterImage* image, int* rc) {
  *rc = 1;
  job->writing = true;
  job->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
  if (job->png == nullptr)
    return;
  if (setjmp(png_jmpbuf(job->png)))
    return;
  job->info = png_create_info_struct(job->png);
  if (job->info == nullptr)
    return;
  png_init_io(job->png, job->file);
  // Written as 8-bit RGB, not interlaced, with no alpha and no profile.
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(image->Width()),
               static_cast<png_uint_32>(image->Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(job->png, job->info);
  // The rows are BGR in memory; libpng swaps them to RGB as it writes.
  png_set_bgr(job->png);
  for (int y = 0; y < image->Height(); ++y)
    png_write_row(job->png, image->Row(y));
  png_write_end(job->png, nullptr);
  *rc = 0;
}

}  // namespace

CodecResult DecodePngMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc) {
  PngJob job{};
  std::vector<uint8_t> bgra;
  CodecResult result = ReadPng(data, out, bgra, job);
  // The profile is copied before DestroyPngJob frees libpng's copy, and only after a successful
  // read.
  if (result.ok() && icc != nullptr && job.icc != nullptr)
    icc->assign(job.icc, job.icc + job.icc_size);
  DestroyPngJob(&job);
  return result;
}

CodecResult DecodePngRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc) {
  PngJob job{};
  job.data = data.data();
  job.size = data.size();
  CodecResult result;
  int rc = RunReadHeader(&job);
  std::vector<uint8_t> bgra;
  if (rc != 0) {
    result = Failure(job, rc);
  } else if (job.passes != 1) {
    result = CodecResult::Fail(CodecError::kUnsupported, "PNG: an interlaced picture is read whole");
  } else if (job.raw_bytes / kMaxDeflateRatio > data.size()) {
    result = CodecResult::Fail(CodecError::kCorrupt, "PNG: too little data for the picture's size");
  } else {
    try {
      if (icc != nullptr)
        icc->assign(job.icc, job.icc + job.icc_size);
      if (job.channels == 4)
        bgra.resize(size_t{job.width} * 4);
    } catch (const std::bad_alloc&) {
      result = CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
    }
    if (result.ok() && !sink.Begin(static_cast<int>(job.width), static_cast<int>(job.height)))
      result = CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
    if (result.ok() && RunReadRowsInto(&job, &sink, bgra.data()) != 0)
      result = Failure(job, 1);
  }
  DestroyPngJob(&job);
  return result;
}

// Reads IHDR at fixed offsets: the 8-byte signature, 4 bytes of length and 4 of type, then data
// from offset 16, so the colour type is byte 25 and the interlace method byte 28. 33 bytes hold
// the signature and the whole 25-byte IHDR chunk.
bool PngRowsReadable(std::span<const uint8_t> data, bool& transparent) {
  transparent = false;
  // The signature, then IHDR: width, height, depth, colour type, compression, filter, interlace.
  if (data.size() < 33 || std::memcmp(data.data() + 12, "IHDR", 4) != 0)
    return false;
  const int colourType = data[25];
  transparent = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  if (data[28] != PNG_INTERLACE_NONE)
    return false;
  // A transparency chunk comes before the picture data.
  for (size_t at = 8; at + 12 <= data.size();) {
    const size_t size = ChunkLength(data, at);
    // A length running past the data ends the scan. The answer then rests on what was seen up to
    // there.
    if (size > data.size() - at - 12)
      break;
    if (std::memcmp(data.data() + at + 4, "tRNS", 4) == 0)
      transparent = true;
    if (std::memcmp(data.data() + at + 4, "IDAT", 4) == 0)
      break;
    at += 12 + size;
  }
  return true;
}

PngPictureResult LoadPngPictureMemory(std::span<const uint8_t> data, RasterImage& picture, AlphaMask& mask) {
  PngJob job{};
  std::vector<uint8_t> bgra;
  PngPictureResult out;
  out.result = ReadPng(data, picture, bgra, job);
  DestroyPngJob(&job);
  if (!out.result.ok())
    return out;
  if (!mask.Resize(picture.Width(), picture.Height())) {
    out.result = CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
    return out;
  }
  // A palette or tRNS picture also decodes to 4 channels, yet has_alpha stays false for it and its
  // alpha is not copied into the mask.
  out.has_alpha = job.color_type == PNG_COLOR_TYPE_GRAY_ALPHA || job.color_type == PNG_COLOR_TYPE_RGB_ALPHA;
  if (out.has_alpha) {
    const size_t w = static_cast<size_t>(picture.Width());
    for (int y = 0; y < picture.Height(); ++y) {
      // The alpha is the fourth byte of each BGRA pixel, at offset 3.
      const uint8_t* s = bgra.data() + static_cast<size_t>(y) * w * 4 + 3;
      uint8_t* d = mask.Row(y);
      for (size_t x = 0; x < w; ++x, s += 4)
        d[x] = *s;
    }
  }
  return out;
}

PngPictureResult DecodePngOpacityMemory(std::span<const uint8_t> data, AlphaMask& mask) {
  PngJob job{};
  std::vector<uint8_t> bgra;
  RasterImage picture;
  PngPictureResult out;
  out.result = ReadPng(data, picture, bgra, job);
  DestroyPngJob(&job);
  // Unlike LoadPngPictureMemory, any 4-channel result counts here, including one made from a tRNS
  // chunk. With 3 channels, has_alpha stays false and the mask is not resized.
  if (!out.result.ok() || job.channels != 4)
    return out;
  if (!mask.Resize(picture.Width(), picture.Height())) {
    out.result = CodecResult::Fail(CodecError::kTooLarge, "PNG: the picture is too large to hold");
    return out;
  }
  out.has_alpha = true;
  const size_t w = static_cast<size_t>(picture.Width());
  for (int y = 0; y < picture.Height(); ++y) {
    const uint8_t* s = bgra.data() + static_cast<size_t>(y) * w * 4 + 3;
    uint8_t* d = mask.Row(y);
    for (size_t x = 0; x < w; ++x, s += 4)
      d[x] = *s;
  }
  return out;
}

PngPictureResult LoadPngPicture(const std::string& path, RasterImage& picture, AlphaMask& mask) {
  std::vector<uint8_t> bytes;
  CodecResult read = ReadWholeFile(path, bytes);
  if (!read.ok())
    return {read, false};
  PngPictureResult out = LoadPngPictureMemory(bytes, picture, mask);
  if (!out.result.ok())
    out.result.message = path + ": " + out.result.message;
  return out;
}

CodecResult EncodePngFile(std::FILE* file, const RasterImage& image) {
  PngJob job{};
  job.file = file;
  int rc = 1;
  RunWrite(&job, &image, &rc);
  DestroyPngJob(&job);
  // The message stays in the job after DestroyPngJob, which clears only the two pointers.
  if (rc != 0)
    return CodecResult::Fail(CodecError::kWriteFailed, std::string("PNG: ") + job.message);
  return CodecResult::Ok();
}

CodecResult DecodePngMemory(std::span<const uint8_t> data, RasterImage& out) {
  return DecodePngMemory(data, out, nullptr);
}

void FindPngMetadata(std::span<const uint8_t> data, std::vector<uint8_t>& exif, std::vector<uint8_t>& xmp) {
  exif.clear();
  xmp.clear();
  // PNG allows metadata chunks before the picture data, so the scan stops at IDAT or IEND. Only
  // the first eXIf and the first XMP iTXt are kept.
  for (size_t at = 8; at + 12 <= data.size();) {
    const size_t size = ChunkLength(data, at);
    if (size > data.size() - at - 12)
      return;
    const std::span<const uint8_t> body = data.subspan(at + 8, size);
    const std::string_view type(reinterpret_cast<const char*>(data.data() + at + 4), 4);
    if (type == "IDAT" || type == "IEND")
      return;
    if (type == "eXIf" && exif.empty()) {
      exif.assign(body.begin(), body.end());
    } else if (type == "iTXt" && xmp.empty()) {
      // keyword \0, compression flag, method, language \0, translated keyword \0, text
      constexpr std::string_view kKeyword("XML:com.adobe.xmp\0", 18);
      // The byte after the keyword is the compression flag. Only uncompressed text (0) is taken;
      // pos then skips the flag and the method byte.
      if (body.size() > kKeyword.size() + 2 && std::equal(kKeyword.begin(), kKeyword.end(), body.begin()) &&
          body[kKeyword.size()] == 0) {
        size_t pos = kKeyword.size() + 2;
        // Skips the two null-terminated fields, the language and the translated keyword.
        for (int field = 0; field < 2 && pos < body.size(); ++field) {
          while (pos < body.size() && body[pos] != 0)
            ++pos;
          ++pos;
        }
        // When the fields run to the end of the chunk, no text is left and xmp stays empty.
        if (pos < body.size())
          xmp.assign(body.begin() + static_cast<std::ptrdiff_t>(pos), body.end());
      }
    }
    at += 12 + size;
  }
}

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "compose/codec/tiff_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace ornalume {

namespace {

// Rows per band in the RGBA path; the band buffer holds width times this many 32-bit pixels, so
// 6000 columns take about 1.5 MB.
constexpr uint32_t kBandRows = 64;

// The file's bytes in memory, or the open file itself (read where libtiff asks, a piece at a time).
struct MemoryStream {
  // Null when the bytes come from file instead.
  const uint8_t* data;
  toff_t size;
  // The read position, which a seek may put past size; reads there return nothing.
  toff_t pos;
  // The first libtiff error text, empty until one comes. The brace initialisers in the decode
  // entry points zero it.
  char message[256];
  std::FILE* file = nullptr;
};

// Serves libtiff's reads from memory or the file, never past size, and advances pos by what was
// actually read.
tmsize_t StreamRead(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<MemoryStream*>(h);
  if (n <= 0 || s->pos >= s->size)
    return 0;
  const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), s->size - s->pos);
  if (s->file != nullptr) {
    // The file is sought to pos before every read because libtiff's seeks move only pos, not the
    // FILE's own position.
    if (fseeko(s->file, static_cast<off_t>(s->pos), SEEK_SET) != 0)
      return 0;
    // fread may return fewer bytes than asked; only those are counted.
    const size_t read = std::fread(buf, 1, count, s->file);
    s->pos += read;
    return static_cast<tmsize_t>(read);
  }
  std::memcpy(buf, s->data + s->pos, count);
  s->pos += count;
  return static_cast<tmsize_t>(count);
}
// The stream is opened for reading only, so writes are refused.
tmsize_t StreamWrite(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t StreamSeek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<MemoryStream*>(h);
  // SEEK_SET takes 0 as the base; the result is not bounded by size.
  toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  s->pos = base + off;
  return s->pos;
}
int StreamClose(thandle_t) {
  return 0;
}
toff_t StreamSize(thandle_t h) {
  return static_cast<MemoryStream*>(h)->size;
}
// No mapping is offered, so libtiff reads through StreamRead.
int StreamMap(thandle_t, void**, toff_t*) {
  return 0;
}
void StreamUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* s = static_cast<MemoryStream*>(user);
  if (s->message[0] != '\0')
    return 1;  // keep the first reason; later ones follow from it
  char text[200];
  // The text is cut at 199 characters by the fixed buffer.
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::snprintf(s->message, sizeof s->message, "%s: %s", module ? module : "TIFF", text);
  return 1;
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};
struct RgbaImageEnd {
  void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};
struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// Prefers libtiff's own reason, when one was recorded, over the fallback.
CodecResult Fail(const MemoryStream& s, CodecError e, const char* fallback) {
  return CodecResult::Fail(e, std::string("TIFF: ") + (s.message[0] != '\0' ? s.message : fallback));
}

// Divides out alpha with rounding and clamps to 255. For example, c 64 and a 128 give (16320 + 64)
// / 128 = 128; zero alpha gives 0.
uint8_t Unpremultiply(uint32_t c, uint32_t a) {
  if (a == 0)
    return 0;
  return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
}

// Greyscale of a sample depth the RGBA interface refuses (12 bits from scanners and medical
// cameras, and the other depths up to 16 it does not take): one sample per pixel in strips.
bool IsPackedGrey(TIFF* tif) {
  uint16_t bits = 0, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  // Photometric has no default here, so a file without the tag is not taken as grey.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    return false;
  // Tiled files are left out because DecodePackedGrey reads with TIFFReadScanline.
  return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples == 1 &&
         bits >= 2 && bits <= 16 && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT &&
         !TIFFIsTiled(tif);
}

// Tells the sink of every eighth row and of the last, so it never has more than 8 rows pending.
void RowDone(RowSink& sink, uint32_t y, uint32_t h) {
  // For h = 20, the sink hears of rows 8, 16 and 20.
  if ((y + 1) % 8 == 0 || y + 1 == h)
    sink.RowsDone(static_cast<int>(y + 1));
}

CodecResult DecodePackedGrey(TIFF* tif, const MemoryStream& stream, uint32_t w, uint32_t h, RowSink& sink) {
  uint16_t bits = 0, photometric = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  const tmsize_t line_size = TIFFScanlineSize(tif);
  // Each line must hold w * bits bits: 100 samples of 12 bits need 1200 bits, that is at least 150
  // bytes.
  if (line_size <= 0 || static_cast<uint64_t>(line_size) * 8 < uint64_t{w} * bits)
    return Fail(stream, CodecError::kCorrupt, "bad line size");
  std::unique_ptr<uint8_t[]> line(new (std::nothrow) uint8_t[static_cast<size_t>(line_size)]);
  // The line buffer is made before Begin, so the sink is not started for a picture that cannot be
  // read; either failure is reported as too large.
  if (!line || !sink.Begin(static_cast<int>(w), static_cast<int>(h)))
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: the picture is too large to hold");
  // The largest sample value; 12 bits give 4095.
  const uint32_t max = (1u << bits) - 1;
  const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
  for (uint32_t y = 0; y < h; ++y) {
    // A line is read before the sink's Row is asked for, so a failed read leaves no row half
    // written.
    if (TIFFReadScanline(tif, line.get(), y, 0) < 0)
      return Fail(stream, CodecError::kCorrupt, "cannot read the pixels");
    uint8_t* d = sink.Row(static_cast<int>(y));
    // Reset to zero for each line, since every scanline starts on a byte of its own.
    uint64_t bit = 0;
    for (uint32_t x = 0; x < w; ++x, d += 3) {
      // Samples are packed from the most significant bit of each byte on.
      uint32_t v = 0;
      for (uint16_t i = 0; i < bits; ++i, ++bit)
        v = v << 1 | ((line[bit / 8] >> (7 - bit % 8)) & 1u);
      // Scales to 0..255 with rounding: with 12 bits, 4095 gives 255 and 2048 gives 128.
      uint8_t level = static_cast<uint8_t>((v * 255 + max / 2) / max);
      // Inverted after scaling, so a white-is-zero 0 becomes 255.
      if (inverted)
        level = static_cast<uint8_t>(255 - level);
      d[0] = d[1] = d[2] = level;
    }
    RowDone(sink, y, h);
  }
  return CodecResult::Ok();
}

// Grey with an alpha sample, each in its own plane (PlanarConfiguration 2), which libtiff's RGBA
// interface misreads: 8-bit samples in strips.
bool IsSeparateGreyAlpha(TIFF* tif) {
  uint16_t bits = 0, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
    return false;
  return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples == 2 &&
         bits == 8 && planar == PLANARCONFIG_SEPARATE && format == SAMPLEFORMAT_UINT && !TIFFIsTiled(tif);
}

CodecResult DecodeSeparateGreyAlpha(TIFF* tif, const MemoryStream& stream, uint32_t w, uint32_t h,
                                    RowSink& sink) {
  uint16_t photometric = 0;
  uint16_t extraCount = 0;
  const uint16_t* extra = nullptr;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
  // Associated alpha has the grey multiplied in; a photo drops its alpha, so that is undone.
  const bool associated = extraCount >= 1 && extra != nullptr && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const tmsize_t line_size = TIFFScanlineSize(tif);
  // One 8-bit sample per pixel in each plane, so a line needs at least w bytes.
  if (line_size <= 0 || static_cast<uint64_t>(line_size) < w)
    return Fail(stream, CodecError::kCorrupt, "bad line size");
  std::unique_ptr<uint8_t[]> alpha(new (std::nothrow) uint8_t[static_cast<size_t>(line_size)]);
  std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[static_cast<size_t>(line_size)]);
  if (!alpha || !grey || !sink.Begin(static_cast<int>(w), static_cast<int>(h)))
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: the picture is too large to hold");
  for (uint32_t y = 0; y < h; ++y) {
    // Sample plane 0 holds the grey and plane 1 the alpha, read for the same row.
    if (TIFFReadScanline(tif, grey.get(), y, 0) < 0 || TIFFReadScanline(tif, alpha.get(), y, 1) < 0)
      return Fail(stream, CodecError::kCorrupt, "cannot read the pixels");
    uint8_t* d = sink.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < w; ++x, d += 3) {
      // The premultiplication is undone before inverting, because the stored level is the one
      // alpha was multiplied into.
      uint8_t level = associated ? Unpremultiply(grey[x], alpha[x]) : grey[x];
      if (photometric == PHOTOMETRIC_MINISWHITE)
        level = static_cast<uint8_t>(255 - level);
      d[0] = d[1] = d[2] = level;
    }
    RowDone(sink, y, h);
  }
  return CodecResult::Ok();
}

// The whole picture as a sink's rows.
class PictureSink final : public RowSink {
 public:
  // Fills the whole RasterImage: Begin resizes it, each row is decoded straight into it, and there
  // is nothing to release when rows are done.
  explicit PictureSink(RasterImage& out) : out_(out) {}
  bool Begin(int width, int height) override { return out_.Resize(width, height); }
  uint8_t* Row(int y) override { return out_.Row(y); }
  void RowsDone(int) override {}

 private:
  RasterImage& out_;
};

}  // namespace

namespace {

void CopyProfile(TIFF* tif, std::vector<uint8_t>* icc) {
  uint32_t size = 0;
  const uint8_t* profile = nullptr;
  // libtiff returns the profile's size and a pointer into its own memory, which is copied here so
  // it outlives the TIFF handle.
  if (icc != nullptr && TIFFGetField(tif, TIFFTAG_ICCPROFILE, &size, &profile) && profile != nullptr)
    icc->assign(profile, profile + size);
}

}  // namespace

CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out, std::vector<uint8_t>* icc) {
  // The whole-picture decode runs the same row path, with rows landing in out.
  PictureSink sink(out);
  return DecodeTiffRows(data, sink, icc);
}

namespace {

CodecResult ReadTiffRows(MemoryStream& stream, RowSink& sink, std::vector<uint8_t>* icc) {
  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options)
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: out of memory");
  // Errors are routed to stream so Fail can report libtiff's first reason.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &stream);
  // No single buffer beyond what our largest picture needs, whatever the file claims.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxPixels * 4));
  // "rm" opens for reading without memory mapping; the TIFF is closed by TiffCloser on every
  // return.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &stream, StreamRead, StreamWrite,
                                                          StreamSeek, StreamClose, StreamSize, StreamMap,
                                                          StreamUnmap, options.get()));
  if (!tif)
    return Fail(stream, CodecError::kCorrupt, "not a readable TIFF file");
  uint32_t w = 0;
  uint32_t h = 0;
  // A missing width or height tag leaves 0, which the next check refuses.
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0)
    return Fail(stream, CodecError::kCorrupt, "bad size");
  if (!PixelCountAllowed(w, h))
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: the picture is too large to hold");
  // The profile is copied before any sink's Begin; assign may throw on a large profile.
  try {
    CopyProfile(tif.get(), icc);
  } catch (const std::bad_alloc&) {
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: out of memory");
  }
  // Tested before TIFFRGBAImageOK because that check accepts this layout, which the RGBA interface
  // then misreads.
  if (IsSeparateGreyAlpha(tif.get()))
    return DecodeSeparateGreyAlpha(tif.get(), stream, w, h, sink);
  char why[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), why)) {
    // The packed-grey path is tried only when the RGBA interface refuses the file.
    if (IsPackedGrey(tif.get()))
      return DecodePackedGrey(tif.get(), stream, w, h, sink);
    return CodecResult::Fail(CodecError::kUnsupported, std::string("TIFF: ") + why);
  }
  TIFFRGBAImage reader{};
  // Stop-on-error is set, so the first damaged piece fails the read.
  if (!TIFFRGBAImageBegin(&reader, tif.get(), 1, why))
    return CodecResult::Fail(CodecError::kUnsupported, std::string("TIFF: ") + why);
  // The guard is made only after Begin succeeds, so End runs only on a reader that was begun.
  std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> reader_guard(&reader);
  // Asks libtiff for rows top first, left to right, whatever the file's Orientation.
  reader.req_orientation = ORIENTATION_TOPLEFT;
  // Bands of rows keep the packed intermediate small instead of a second whole picture.
  const uint32_t band = std::min<uint32_t>(h, kBandRows);
  std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t{w} * band]);
  if (!raster || !sink.Begin(static_cast<int>(w), static_cast<int>(h)))
    return CodecResult::Fail(CodecError::kTooLarge, "TIFF: the picture is too large to hold");
  // libtiff turns a picture stored bottom up over within the rows it is asked for: the band for
  // the top rows comes from the bottom of the file.
  const bool bottomUp =
      reader.orientation == ORIENTATION_BOTRIGHT || reader.orientation == ORIENTATION_BOTLEFT ||
      reader.orientation == ORIENTATION_RIGHTBOT || reader.orientation == ORIENTATION_LEFTBOT;
  for (uint32_t top = 0; top < h; top += band) {
    const uint32_t rows = std::min(band, h - top);
    // For h = 100 and bands of 64 in a bottom-up file, the first band reads file rows 36 to 99 and
    // the second reads rows 0 to 35.
    reader.row_offset = static_cast<int>(bottomUp ? h - top - rows : top);
    reader.col_offset = 0;
    if (!TIFFRGBAImageGet(&reader, raster.get(), w, rows))
      return Fail(stream, CodecError::kCorrupt, "cannot read the pixels");
    for (uint32_t y = 0; y < rows; ++y) {
      const uint32_t* s = raster.get() + size_t{y} * w;
      uint8_t* d = sink.Row(static_cast<int>(top + y));
      if (reader.alpha != 0) {
        // libtiff hands out alpha pictures premultiplied, whichever kind the file holds; a photo
        // drops its alpha, so the colour must be the plain one or transparent parts darken.
        for (uint32_t x = 0; x < w; ++x, d += 3) {
          // TIFFGetR, G, B and A pull the bytes out of libtiff's packed pixel; the sink's rows are
          // B, G, R.
          const uint32_t a = TIFFGetA(s[x]);
          d[0] = Unpremultiply(TIFFGetB(s[x]), a);
          d[1] = Unpremultiply(TIFFGetG(s[x]), a);
          d[2] = Unpremultiply(TIFFGetR(s[x]), a);
        }
      } else {
        for (uint32_t x = 0; x < w; ++x, d += 3) {
          d[0] = static_cast<uint8_t>(TIFFGetB(s[x]));
          d[1] = static_cast<uint8_t>(TIFFGetG(s[x]));
          d[2] = static_cast<uint8_t>(TIFFGetR(s[x]));
        }
      }
      RowDone(sink, top + y, h);
    }
  }
  return CodecResult::Ok();
}

}  // namespace

CodecResult DecodeTiffRows(std::span<const uint8_t> data, RowSink& sink, std::vector<uint8_t>* icc) {
  // Memory mode: data is set and file stays null.
  MemoryStream stream{data.data(), static_cast<toff_t>(data.size()), 0, {}};
  return ReadTiffRows(stream, sink, icc);
}

CodecResult DecodeTiffFileRows(std::FILE* file, RowSink& sink, std::vector<uint8_t>* icc) {
  // The size is measured by seeking to the end; StreamRead seeks again before each read, so the
  // FILE's position does not matter afterwards.
  if (fseeko(file, 0, SEEK_END) != 0)
    return CodecResult::Fail(CodecError::kOpenFailed, "TIFF: cannot read the file");
  const off_t size = ftello(file);
  if (size < 0)
    return CodecResult::Fail(CodecError::kOpenFailed, "TIFF: cannot read the file");
  // File mode: no bytes are held and pos starts at 0.
  MemoryStream stream{nullptr, static_cast<toff_t>(size), 0, {}, file};
  return ReadTiffRows(stream, sink, icc);
}

// The same decode with the colour profile dropped.
CodecResult DecodeTiffMemory(std::span<const uint8_t> data, RasterImage& out) {
  return DecodeTiffMemory(data, out, nullptr);
}

}  // namespace ornalume

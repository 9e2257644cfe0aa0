// SPDX-License-Identifier: MIT
#include "compose/codec/tiff_writer.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compose/codec/ordered_jobs.h"

namespace ornalume {

namespace {

// Raw bytes per strip: large enough to compress well, small enough to share among cores.
constexpr size_t kStripBytes = size_t{1} << 20;
// zlib's compression level, on its scale of 0 to 9.
constexpr int kDeflateLevel = 6;

// Prefixes the reason with the format's name.
CodecResult Fail(CodecError e, const std::string& why) {
  return CodecResult::Fail(e, "TIFF: " + why);
}

// The file in memory as libtiff writes it: it seeks back to patch offsets and reads its own
// directory again.
struct MemoryFile {
  // The bytes being written, owned by the caller of Start.
  EncodedBytes* out = nullptr;
  // May lie past the end after a seek; the next write fills the gap.
  size_t pos = 0;
  // The first libtiff error text, or a reason set by this code, reported when the encoder fails.
  std::string message;
};

// Lets libtiff read back bytes it has already written, never past the end.
tmsize_t FileRead(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n <= 0 || f->pos >= f->out->size())
    return 0;
  const size_t count = std::min(static_cast<size_t>(n), f->out->size() - f->pos);
  std::memcpy(buf, f->out->data() + f->pos, count);
  f->pos += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t FileWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n <= 0)
    return 0;
  const size_t count = static_cast<size_t>(n);
  try {
    // The file grows to pos + count. When a seek left pos past the old end, the gap between them
    // is set to zero.
    if (f->pos + count > f->out->size()) {
      const size_t old = f->out->size();
      f->out->resize(f->pos + count);
      if (f->pos > old)
        std::memset(f->out->data() + old, 0, f->pos - old);
    }
  } catch (const std::bad_alloc&) {
    // A write that cannot grow the bytes returns -1, which libtiff takes as a failed write.
    return -1;
  }
  std::memcpy(f->out->data() + f->pos, buf, count);
  f->pos += count;
  return n;
}

toff_t FileSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  // SEEK_SET takes 0 as the base, and the result is not bounded by the size.
  const size_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->out->size() : 0;
  f->pos = base + static_cast<size_t>(off);
  return f->pos;
}

int FileClose(thandle_t) {
  return 0;
}

toff_t FileSize(thandle_t h) {
  return static_cast<MemoryFile*>(h)->out->size();
}

// No mapping is offered, so libtiff uses FileRead.
int FileMap(thandle_t, void**, toff_t*) {
  return 0;
}

void FileUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* f = static_cast<MemoryFile*>(user);
  if (!f->message.empty())
    return 1;
  char text[200];
  std::vsnprintf(text, sizeof text, fmt, ap);
  // Only the first error is kept; later ones return early above.
  f->message = std::string(module != nullptr ? module : "libtiff") + ": " + text;
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct OptionsFree {
  void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// One compressed strip; ok is false when deflate failed, and then bytes is empty.
struct Strip {
  std::vector<uint8_t> bytes;
  bool ok = false;
};

Strip CompressStrip(const std::vector<uint8_t>& raw) {
  Strip s;
  // compressBound gives deflate's worst case, so a single compress2 call always has room; size
  // then shrinks to the real length.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  s.bytes.resize(size);
  s.ok = compress2(s.bytes.data(), &size, raw.data(), static_cast<uLong>(raw.size()), kDeflateLevel) == Z_OK;
  s.bytes.resize(s.ok ? size : 0);
  return s;
}

}  // namespace

struct TiffRowEncoder::Job {
  // Each finished strip is routed to Deliver.
  explicit Job(int threads) : jobs(threads, [this](Strip&& strip) { Deliver(std::move(strip)); }) {}
  ~Job() {
    // The jobs are cancelled before the TIFF is closed, as Deliver writes into tif.
    jobs.Cancel();
    if (tif != nullptr)
      TIFFClose(tif);
  }

  void Deliver(Strip&& strip) {
    // After the first failure, later strips are dropped.
    if (failed)
      return;
    if (!strip.ok) {
      failed = true;
      file.message = "deflate failed";
      return;
    }
    // Strips are written under consecutive numbers, so they must arrive in the order they were
    // submitted. The bytes are already deflated and are written as they are.
    if (TIFFWriteRawStrip(tif, written++, strip.bytes.data(), static_cast<tmsize_t>(strip.bytes.size())) <
        0) {
      failed = true;
      if (file.message.empty())
        file.message = "cannot write a strip";
    }
  }

  void Submit() {
    // The raw strip is moved into the job, and clear leaves the moved-from vector empty and ready
    // to fill again.
    jobs.Add([raw = std::move(strip)] { return CompressStrip(raw); });
    strip.clear();
    strip.reserve(rowsPerStrip * rowBytes);
  }

  MemoryFile file;
  TIFF* tif = nullptr;
  int height = 0;
  // The number of rows copied so far, which is also the next row Take reads.
  int taken = 0;
  // Three bytes per pixel; the rows are stored as RGB.
  size_t rowBytes = 0;
  size_t rowsPerStrip = 1;
  // The number the next delivered strip is written under.
  uint32_t written = 0;
  // Predicted rows waiting to fill a strip.
  std::vector<uint8_t> strip;
  // Once set it stays set; Take and Finish then fail.
  bool failed = false;
  // Declared last, so it is built after the fields its callback uses and destroyed before them.
  OrderedJobs<Strip> jobs;
};

TiffRowEncoder::TiffRowEncoder(const TiffWriteParams& params) : params_(params) {}
TiffRowEncoder::~TiffRowEncoder() = default;

CodecResult TiffRowEncoder::Start(int width, int height, EncodedBytes& out) {
  // A new Start drops any encoding still in progress.
  job_.reset();
  out.clear();
  if (width < 1 || height < 1)
    return Fail(CodecError::kWriteFailed, "the picture is empty");
  try {
    auto job = std::make_unique<Job>(params_.threads);
    job->file.out = &out;
    job->height = height;
    job->rowBytes = size_t{3} * static_cast<size_t>(width);
    // About 1 MiB of raw rows per strip: width 6000 gives 18000-byte rows and 58 rows per strip. A
    // row wider than 1 MiB gives 0, clamped to 1, and a short picture gives its height.
    job->rowsPerStrip = std::clamp<size_t>(kStripBytes / job->rowBytes, 1, static_cast<size_t>(height));
    // Room for the uncompressed pixels plus 64 KiB for tags, so deflated output seldom needs the
    // bytes to grow.
    out.reserve(job->rowBytes * static_cast<size_t>(height) + 65536);
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options)
      return Fail(CodecError::kWriteFailed, "out of memory");
    // &job->file stays valid after job moves into job_, because only the pointer moves.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnError, &job->file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnWarning, &job->file);
    // Opened for writing through the MemoryFile callbacks, so the whole TIFF goes into out.
    job->tif = TIFFClientOpenExt("output", "w", &job->file, FileRead, FileWrite, FileSeek, FileClose,
                                 FileSize, FileMap, FileUnmap, options.get());
    if (job->tif == nullptr)
      return Fail(CodecError::kWriteFailed, job->file.message.empty() ? "cannot start" : job->file.message);
    TIFF* tif = job->tif;
    bool set = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
               TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
               TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
               TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
               TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
               TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
               TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
               TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(job->rowsPerStrip));
    // The optional density is written as pixels per inch.
    if (set && params_.density) {
      set = TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(params_.density->x)) &&
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(params_.density->y));
    }
    const OutputMetadata& m = params_.metadata;
    if (set && !m.icc.empty())
      set = TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(m.icc.size()), m.icc.data());
    if (set && !m.xmp.empty())
      set = TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<uint32_t>(m.xmp.size()), m.xmp.data());
    if (set && !m.iptc.empty())
      set = TIFFSetField(tif, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(m.iptc.size()), m.iptc.data());
    if (!set)
      return Fail(CodecError::kWriteFailed,
                  job->file.message.empty() ? "cannot set the tags" : job->file.message);
    // Reserved only once all tags are set; job_ is set only on success.
    job->strip.reserve(job->rowsPerStrip * job->rowBytes);
    job_ = std::move(job);
  } catch (const std::bad_alloc&) {
    job_.reset();
    out.clear();
    return Fail(CodecError::kWriteFailed, "out of memory");
  }
  return CodecResult::Ok();
}

CodecResult TiffRowEncoder::Take(const RasterImage& picture, int end) {
  if (!job_ || job_->failed)
    return Fail(CodecError::kWriteFailed, "the encoder is not running");
  Job& job = *job_;
  // Rows already taken are skipped, and an end beyond the height is cut to it.
  end = std::min(end, job.height);
  try {
    for (; job.taken < end && !job.failed; ++job.taken) {
      const uint8_t* bgr = picture.Row(job.taken);
      const size_t at = job.strip.size();
      job.strip.resize(at + job.rowBytes);
      uint8_t* d = job.strip.data() + at;
      // RGB with the horizontal predictor: each sample less the same sample of the pixel before.
      uint8_t left[3] = {0, 0, 0};
      for (size_t i = 0; i < job.rowBytes; i += 3) {
        const uint8_t r = bgr[i + 2], g = bgr[i + 1], b = bgr[i];
        d[i] = static_cast<uint8_t>(r - left[0]);
        d[i + 1] = static_cast<uint8_t>(g - left[1]);
        d[i + 2] = static_cast<uint8_t>(b - left[2]);
        left[0] = r;
        left[1] = g;
        left[2] = b;
      }
      // A full strip is handed to the compressing jobs at once.
      if (job.strip.size() >= job.rowsPerStrip * job.rowBytes)
        job.Submit();
    }
  } catch (const std::bad_alloc&) {
    job.failed = true;
    job.file.message = "out of memory";
  }
  if (job.failed)
    return Fail(CodecError::kWriteFailed, job.file.message);
  return CodecResult::Ok();
}

int TiffRowEncoder::Taken() const {
  return job_ ? job_->taken : 0;
}

CodecResult TiffRowEncoder::Finish() {
  if (!job_ || job_->failed)
    return Fail(CodecError::kWriteFailed, "the encoder is not running");
  Job& job = *job_;
  if (job.taken != job.height) {
    // Abandon clears out, so a partial file is never left behind.
    Abandon();
    return Fail(CodecError::kWriteFailed, "rows are missing");
  }
  try {
    // The last strip may hold fewer rows than rowsPerStrip.
    if (!job.strip.empty())
      job.Submit();
    // Drain waits for every strip to be delivered before the directory is written.
    job.jobs.Drain();
  } catch (const std::bad_alloc&) {
    job.failed = true;
    job.file.message = "out of memory";
  }
  // TIFFFlush writes the directory after the strips.
  if (!job.failed && TIFFFlush(job.tif) != 1) {
    job.failed = true;
    if (job.file.message.empty())
      job.file.message = "cannot write the directory";
  }
  CodecResult result = job.failed ? Fail(CodecError::kWriteFailed, job.file.message) : CodecResult::Ok();
  // out is saved first because job_ owns the pointer.
  EncodedBytes* out = job.file.out;
  job_.reset();  // closes the file
  // Exif is added to the finished bytes only after the TIFF is closed.
  if (result.ok() && !params_.metadata.exif.empty()) {
    std::string why;
    if (!AddExifToTiff(*out, params_.metadata.exif, why))
      result = Fail(CodecError::kWriteFailed, why);
  }
  // On any failure, out is left empty.
  if (!result.ok())
    out->clear();
  return result;
}

void TiffRowEncoder::Abandon() {
  if (!job_)
    return;
  // job_ owns the pointer to out, so it is saved before the reset.
  EncodedBytes* out = job_->file.out;
  job_.reset();
  out->clear();
}

// Encodes a whole picture by feeding every row to a TiffRowEncoder.
CodecResult EncodeTiffMemory(const RasterImage& image, const TiffWriteParams& params, EncodedBytes& out) {
  TiffRowEncoder encoder(params);
  return EncodeAllRows(encoder, image, out);
}

}  // namespace ornalume

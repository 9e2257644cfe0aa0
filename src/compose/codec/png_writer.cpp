// SPDX-License-Identifier: MIT
#include "compose/codec/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "compose/codec/ordered_jobs.h"

namespace ornalume {

namespace {

constexpr size_t kWindow = 32768;
// Filtered bytes per band deflated as one piece: large enough that priming and flushing cost
// nothing measurable, small enough that two bands keep two cores busy on a modest picture.
constexpr size_t kBandBytes = size_t{4} << 20;

CodecResult Fail(CodecError e, const std::string& why) {
  return CodecResult::Fail(e, "PNG: " + why);
}

// One band of the zlib stream: raw deflate data ending on a byte boundary (or the stream's end
// for the last band), and the Adler-32 of the bytes it holds.
struct Deflated {
  EncodedBytes bytes;
  uLong adler = 1;
  size_t length = 0;
  bool ok = false;
};

Deflated DeflateBand(int level, const std::vector<uint8_t>& primer, const EncodedBytes& band, bool last) {
  Deflated d;
  d.length = band.size();
  d.adler = adler32(adler32(0, nullptr, 0), band.data(), static_cast<uInt>(band.size()));
  z_stream z{};
  // zlib's plain strategy: on filtered photo rows it is both quicker and tighter than the
  // Z_FILTERED libpng picks by default.
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return d;
  if (!primer.empty())
    deflateSetDictionary(&z, primer.data(), static_cast<uInt>(primer.size()));
  d.bytes.resize(deflateBound(&z, band.size()) + 16);
  z.next_in = const_cast<Bytef*>(band.data());
  z.avail_in = static_cast<uInt>(band.size());
  z.next_out = d.bytes.data();
  z.avail_out = static_cast<uInt>(d.bytes.size());
  const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  d.ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && z.avail_in == 0;
  d.bytes.resize(d.bytes.size() - z.avail_out);
  deflateEnd(&z);
  return d;
}

// The two bytes before the deflate data, with the level class zlib itself would record.
std::array<uint8_t, 2> ZlibHeader(int level) {
  const int levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  const int cmf = 0x78;
  int flg = levelClass << 6;
  flg += 31 - (cmf * 256 + flg) % 31;
  return {static_cast<uint8_t>(cmf), static_cast<uint8_t>(flg)};
}

inline uint32_t Magnitude(uint8_t v) {
  // The byte read as signed, without its sign: libpng's measure of a filtered row.
  return std::min<uint8_t>(v, static_cast<uint8_t>(-v));
}

inline uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The row with the filter whose bytes are smallest in sum, the first of equals winning (None,
// Sub, Up, Average, Paeth), as libpng chooses; into out: the filter type, then the bytes.
void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t n, bool adaptive, uint8_t* scratch,
               uint8_t* out) {
  if (!adaptive) {
    out[0] = 0;
    std::memcpy(out + 1, cur, n);
    return;
  }
  uint8_t* sub = scratch;
  uint8_t* up = scratch + n;
  uint8_t* avg = scratch + 2 * n;
  uint8_t* paeth = scratch + 3 * n;
  uint32_t sums[5] = {};
  constexpr size_t bpp = 3;
  for (size_t i = 0; i < n; ++i)
    sums[0] += Magnitude(cur[i]);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t left = i >= bpp ? cur[i - bpp] : 0;
    sub[i] = static_cast<uint8_t>(cur[i] - left);
    up[i] = static_cast<uint8_t>(cur[i] - prev[i]);
    avg[i] = static_cast<uint8_t>(cur[i] - ((left + prev[i]) >> 1));
  }
  for (size_t i = 0; i < bpp && i < n; ++i)
    paeth[i] = static_cast<uint8_t>(cur[i] - prev[i]);
  for (size_t i = bpp; i < n; ++i)
    paeth[i] = static_cast<uint8_t>(cur[i] - Paeth(cur[i - bpp], prev[i], prev[i - bpp]));
  for (size_t i = 0; i < n; ++i) {
    sums[1] += Magnitude(sub[i]);
    sums[2] += Magnitude(up[i]);
    sums[3] += Magnitude(avg[i]);
    sums[4] += Magnitude(paeth[i]);
  }
  int best = 0;
  for (int f = 1; f < 5; ++f) {
    if (sums[f] < sums[best])
      best = f;
  }
  out[0] = static_cast<uint8_t>(best);
  std::memcpy(out + 1, best == 0 ? cur : scratch + static_cast<size_t>(best - 1) * n, n);
}

// libpng writing chunks into memory. Every call that can fail goes through a function of its own
// that catches libpng's jump.
struct Container {
  png_structp png = nullptr;
  png_infop info = nullptr;
  EncodedBytes* out = nullptr;
  std::string message;
  // The XMP packet as libpng reads text: up to its terminating zero. Made before libpng can
  // jump, so that nothing is built where a jump would skip its destruction.
  std::string xmp;
};

void OnPngError(png_structp png, png_const_charp text) {
  auto* c = static_cast<Container*>(png_get_error_ptr(png));
  if (c->message.empty())
    c->message = text != nullptr ? text : "libpng failed";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, size_t size) {
  auto* c = static_cast<Container*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    c->out->insert(c->out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown)
    png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

bool WriteHeader(Container& c, int width, int height, const std::optional<Density>& density,
                 const OutputMetadata& metadata) {
  if (setjmp(png_jmpbuf(c.png)))
    return false;
  png_set_write_fn(c.png, &c, AppendBytes, NoFlush);
  // The engine's own pixel limit applies; libpng's default width limit is not the program's.
  png_set_user_limits(c.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(c.png, c.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (density) {
    const auto perMetre = [](int dpi) { return static_cast<png_uint_32>(std::lround(dpi / 0.0254)); };
    png_set_pHYs(c.png, c.info, perMetre(density->x), perMetre(density->y), PNG_RESOLUTION_METER);
  }
  if (!metadata.icc.empty()) {
    // libpng would refuse a profile it finds doubtful; it has already been read by lcms2.
    png_set_benign_errors(c.png, 1);
    png_set_iCCP(c.png, c.info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                 static_cast<png_uint_32>(metadata.icc.size()));
  } else {
    png_set_sRGB(c.png, c.info, PNG_sRGB_INTENT_PERCEPTUAL);
  }
  if (!metadata.exif.empty())
    png_set_eXIf_1(c.png, c.info, static_cast<png_uint_32>(metadata.exif.size()),
                   const_cast<png_bytep>(metadata.exif.data()));
  if (!c.xmp.empty()) {
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("XML:com.adobe.xmp");
    text.text = c.xmp.data();
    text.itxt_length = c.xmp.size();
    text.lang = const_cast<png_charp>("");
    text.lang_key = const_cast<png_charp>("");
    png_set_text(c.png, c.info, &text, 1);
  }
  png_write_info(c.png, c.info);
  return true;
}

bool WriteChunk(Container& c, const char* name, const uint8_t* data, size_t size) {
  if (setjmp(png_jmpbuf(c.png)))
    return false;
  png_write_chunk(c.png, reinterpret_cast<png_const_bytep>(name), data, size);
  return true;
}

}  // namespace

struct PngRowEncoder::Job {
  Job(const PngWriteParams& params)
      : level(std::clamp(params.level, 0, 9)),
        jobs(params.threads, [this](Deflated&& band) { Deliver(std::move(band)); }) {}
  ~Job() {
    jobs.Cancel();
    png_destroy_write_struct(&container.png, &container.info);
  }

  void Deliver(Deflated&& band);
  void Submit(bool last);

  int level;
  Container container;
  int width = 0;
  int height = 0;
  int taken = 0;
  size_t rowBytes = 0;
  size_t rowsPerBand = 1;
  std::vector<uint8_t> cur;
  std::vector<uint8_t> prev;
  std::vector<uint8_t> scratch;
  EncodedBytes band;  // filtered rows, each written in full before it is read
  std::vector<uint8_t> primer;
  bool headerPending = true;
  uLong adler = 1;
  size_t delivered = 0;
  size_t submitted = 0;
  bool failed = false;
  OrderedJobs<Deflated> jobs;
};

void PngRowEncoder::Job::Deliver(Deflated&& band) {
  ++delivered;
  if (failed)
    return;
  if (!band.ok) {
    failed = true;
    container.message = "deflate failed";
    return;
  }
  adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.length));
  EncodedBytes& bytes = band.bytes;
  if (headerPending) {
    const std::array<uint8_t, 2> header = ZlibHeader(level);
    bytes.insert(bytes.begin(), header.begin(), header.end());
    headerPending = false;
  }
  const bool last = delivered == submitted && taken == height;
  if (last) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(static_cast<uint8_t>(adler >> shift));
  }
  if (!WriteChunk(container, "IDAT", bytes.data(), bytes.size()))
    failed = true;
}

void PngRowEncoder::Job::Submit(bool last) {
  std::vector<uint8_t> next;
  // The next band's primer: the last 32 KB of the stream up to here.
  if (!last) {
    if (band.size() >= kWindow) {
      next.assign(band.end() - static_cast<std::ptrdiff_t>(kWindow), band.end());
    } else {
      next = primer;
      next.insert(next.end(), band.begin(), band.end());
      if (next.size() > kWindow)
        next.erase(next.begin(), next.end() - static_cast<std::ptrdiff_t>(kWindow));
    }
  }
  ++submitted;
  jobs.Add([level = level, primer = std::move(primer), band = std::move(band), last] {
    return DeflateBand(level, primer, band, last);
  });
  primer = std::move(next);
  band.clear();
  band.reserve(rowsPerBand * (rowBytes + 1));
}

PngRowEncoder::PngRowEncoder(const PngWriteParams& params) : params_(params) {}
PngRowEncoder::~PngRowEncoder() = default;

CodecResult PngRowEncoder::Start(int width, int height, EncodedBytes& out) {
  job_.reset();
  out.clear();
  if (width < 1 || height < 1)
    return Fail(CodecError::kWriteFailed, "the picture is empty");
  try {
    auto job = std::make_unique<Job>(params_);
    Container& c = job->container;
    c.out = &out;
    c.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &c, OnPngError, OnPngWarning);
    if (c.png == nullptr || (c.info = png_create_info_struct(c.png)) == nullptr)
      return Fail(CodecError::kWriteFailed, "out of memory");
    job->width = width;
    job->height = height;
    job->rowBytes = size_t{3} * static_cast<size_t>(width);
    job->rowsPerBand = std::max<size_t>(1, kBandBytes / (job->rowBytes + 1));
    job->cur.resize(job->rowBytes);
    job->prev.assign(job->rowBytes, 0);
    job->scratch.resize(4 * job->rowBytes);
    job->band.reserve(job->rowsPerBand * (job->rowBytes + 1));
    // Room for the whole file at about the raw size; only the pages written are ever touched.
    out.reserve(job->rowBytes * static_cast<size_t>(height) + static_cast<size_t>(height) + 65536);
    c.xmp.assign(params_.metadata.xmp.begin(), params_.metadata.xmp.end());
    if (!WriteHeader(c, width, height, params_.density, params_.metadata))
      return Fail(CodecError::kWriteFailed, c.message);
    job_ = std::move(job);
  } catch (const std::bad_alloc&) {
    job_.reset();
    out.clear();
    return Fail(CodecError::kWriteFailed, "out of memory");
  }
  return CodecResult::Ok();
}

CodecResult PngRowEncoder::Take(const RasterImage& picture, int end) {
  if (!job_ || job_->failed)
    return Fail(CodecError::kWriteFailed, "the encoder is not running");
  Job& job = *job_;
  end = std::min(end, job.height);
  try {
    for (; job.taken < end; ++job.taken) {
      const uint8_t* bgr = picture.Row(job.taken);
      uint8_t* rgb = job.cur.data();
      for (size_t i = 0; i < job.rowBytes; i += 3) {
        rgb[i] = bgr[i + 2];
        rgb[i + 1] = bgr[i + 1];
        rgb[i + 2] = bgr[i];
      }
      const size_t at = job.band.size();
      job.band.resize(at + job.rowBytes + 1);
      FilterRow(rgb, job.prev.data(), job.rowBytes, job.level > 0, job.scratch.data(), job.band.data() + at);
      std::swap(job.cur, job.prev);
      if (job.band.size() >= job.rowsPerBand * (job.rowBytes + 1) && job.taken + 1 < job.height)
        job.Submit(false);
      if (job.failed)
        break;
    }
  } catch (const std::bad_alloc&) {
    job.failed = true;
    job.container.message = "out of memory";
  }
  if (job.failed)
    return Fail(CodecError::kWriteFailed, job.container.message);
  return CodecResult::Ok();
}

int PngRowEncoder::Taken() const {
  return job_ ? job_->taken : 0;
}

CodecResult PngRowEncoder::Finish() {
  if (!job_ || job_->failed)
    return Fail(CodecError::kWriteFailed, "the encoder is not running");
  Job& job = *job_;
  if (job.taken != job.height) {
    Abandon();
    return Fail(CodecError::kWriteFailed, "rows are missing");
  }
  try {
    job.Submit(true);
    job.jobs.Drain();
  } catch (const std::bad_alloc&) {
    job.failed = true;
    job.container.message = "out of memory";
  }
  if (!job.failed && !WriteChunk(job.container, "IEND", nullptr, 0))
    job.failed = true;
  const CodecResult result =
      job.failed ? Fail(CodecError::kWriteFailed, job.container.message) : CodecResult::Ok();
  if (!result.ok())
    job.container.out->clear();
  job_.reset();
  return result;
}

void PngRowEncoder::Abandon() {
  if (job_)
    job_->container.out->clear();
  job_.reset();
}

CodecResult EncodePngMemory(const RasterImage& image, const PngWriteParams& params, EncodedBytes& out) {
  PngRowEncoder encoder(params);
  return EncodeAllRows(encoder, image, out);
}

}  // namespace ornalume

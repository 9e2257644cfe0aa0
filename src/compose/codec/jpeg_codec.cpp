// SPDX-License-Identifier: MIT
#include "compose/codec/jpeg_codec.h"

#include "compose/codec/jpeg_write_setup.h"

#include <jerror.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "compose/codec/exif_orientation.h"
#include "compose/colour_profile.h"

namespace ornalume {

namespace {

using jpeg_write::CarriedSegments;
using jpeg_write::InstallErrorHandler;
using jpeg_write::MemoryDestination;
using jpeg_write::PrepareSegments;
using JpegErrorHandler = jpeg_write::ErrorHandler;

// Everything between creating the compressor and its first row: the output's parameters and
// the carried segments (null data leaves a segment out on purpose).
void SetUpCompress(jpeg_compress_struct* cinfo, int width, int height, const JpegWriteParams& p,
                   const std::vector<uint8_t>* const* segmentData) {
  jpeg_write::SetParameters(cinfo, width, height, p);
  jpeg_start_compress(cinfo, TRUE);
  jpeg_write::WriteSegments(cinfo, p, segmentData);
}

// A hostile progressive file can ask libjpeg for a whole-picture coefficient buffer of several
// hundred megabytes, and for thousands of scans over it, before its data runs out. No photo
// needs either: a 170-megapixel progressive photo fits this buffer, and cameras and editors
// write fewer than twenty scans.
constexpr long kJpegMemoryCap = 512L << 20;
constexpr int kMaxJpegScans = 300;

void LimitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor)
    return;
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans)
    return;
  auto* handler = reinterpret_cast<JpegErrorHandler*>(cinfo->err);
  std::snprintf(handler->message, sizeof handler->message, "more than %d scans", kMaxJpegScans);
  std::longjmp(handler->jump, 1);
}

void InstallLimits(jpeg_decompress_struct* cinfo, jpeg_progress_mgr* progress) {
  cinfo->mem->max_memory_to_use = kJpegMemoryCap;
  progress->progress_monitor = LimitScans;
  cinfo->progress = progress;
}

// The embedded ICC profile's chunks ("ICC_PROFILE\0", sequence number, count, data) in order;
// empty when there is none or its chunks do not add up.
std::vector<uint8_t> EmbeddedIccProfile(const jpeg_decompress_struct& cinfo) {
  constexpr uint8_t kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  std::vector<std::vector<uint8_t>> chunks;
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 2 || m->data_length < 14 || !std::equal(kTag, kTag + 12, m->data))
      continue;
    const unsigned sequence = m->data[12];
    const unsigned count = m->data[13];
    if (count == 0 || sequence == 0 || sequence > count)
      return {};
    if (chunks.empty())
      chunks.resize(count);
    if (chunks.size() != count || !chunks[sequence - 1].empty())
      return {};
    chunks[sequence - 1].assign(m->data + 14, m->data + m->data_length);
  }
  std::vector<uint8_t> profile;
  for (const std::vector<uint8_t>& chunk : chunks) {
    if (chunk.empty())
      return {};
    profile.insert(profile.end(), chunk.begin(), chunk.end());
  }
  return profile;
}

// A transform from the file's own CMYK profile to sRGB, or null when the file has no usable
// CMYK profile (the plain conversion is used then). Adobe's inverted convention (255 = no ink)
// is the profile's reversed flavour.
cmsHTRANSFORM CmykTransform(const jpeg_decompress_struct& cinfo, bool inverted) {
  try {
    const std::vector<uint8_t> icc = EmbeddedIccProfile(cinfo);
    if (icc.empty())
      return nullptr;
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    if (source == nullptr)
      return nullptr;
    cmsHTRANSFORM transform = nullptr;
    if (cmsGetColorSpace(source) == cmsSigCmykData) {
      cmsHPROFILE srgb = cmsCreate_sRGBProfile();
      if (srgb != nullptr) {
        transform = cmsCreateTransform(source, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8, srgb, TYPE_BGR_8,
                                       INTENT_PERCEPTUAL, 0);
        cmsCloseProfile(srgb);
      }
    }
    cmsCloseProfile(source);
    return transform;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

struct DecodeJob {
  jpeg_decompress_struct cinfo;
  JpegErrorHandler err;
  jpeg_progress_mgr progress;
  cmsHTRANSFORM cmyk_transform;
  ColourIntent colour;
  std::optional<ColourTransform> rgb_transform;  // the photo's own RGB profile to sRGB
  bool created;
  std::FILE* file;
  const uint8_t* data;
  unsigned long size;
  int scale;
  RasterImage* out;
  RowSink* sink;  // when set, rows go here instead of into out
  SourceInfo* info;
  CodecError failure;  // set when we refuse something ourselves (size, allocation)
};

void DestroyDecodeJob(DecodeJob* job) {
  if (job->cmyk_transform != nullptr)
    cmsDeleteTransform(job->cmyk_transform);
  job->cmyk_transform = nullptr;
  job->rgb_transform.reset();
  if (job->created)
    jpeg_destroy_decompress(&job->cinfo);
  job->created = false;
}

// Copies the saved markers into info. Kept out of the fenced function because it allocates.
bool CollectSegments(jpeg_decompress_struct* cinfo, SourceInfo* info) {
  try {
    bool first = true;
    for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next, first = false) {
      // The writer makes its own JFIF header, so a leading APP0 is not carried.
      if (first && m->marker == JPEG_APP0)
        continue;
      info->segments.push_back({static_cast<uint8_t>(m->marker), {m->data, m->data + m->data_length}});
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::optional<Density> JfifDensity(const jpeg_decompress_struct& cinfo) {
  if (!cinfo.saw_JFIF_marker || cinfo.X_density == 0 || cinfo.Y_density == 0)
    return std::nullopt;
  if (cinfo.density_unit == 1)
    return Density{cinfo.X_density, cinfo.Y_density};
  if (cinfo.density_unit == 2)  // dots per centimetre
    return Density{static_cast<int>(cinfo.X_density * 2.54 + 0.5),
                   static_cast<int>(cinfo.Y_density * 2.54 + 0.5)};
  return std::nullopt;  // an aspect ratio only
}

void CmykRowToBgr(const JSAMPLE* cmyk, uint8_t* bgr, JDIMENSION width, bool inverted) {
  for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    // Adobe writes inverted CMYK (255 = no ink); plain CMYK has 255 = full ink.
    const unsigned c = inverted ? cmyk[0] : 255u - cmyk[0];
    const unsigned m = inverted ? cmyk[1] : 255u - cmyk[1];
    const unsigned y = inverted ? cmyk[2] : 255u - cmyk[2];
    const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    bgr[0] = static_cast<uint8_t>((y * k + 127) / 255);
    bgr[1] = static_cast<uint8_t>((m * k + 127) / 255);
    bgr[2] = static_cast<uint8_t>((c * k + 127) / 255);
  }
}

// libjpeg's own file source reads 4 KiB per call, which for a photo of several megabytes is
// thousands of system calls; this one reads 64 KiB at a time and otherwise behaves the same: the
// same bytes, a missing file end read as an end-of-image marker with a warning, an empty file an
// error.
struct FileSource {
  jpeg_source_mgr pub;
  std::FILE* file;
  JOCTET* buffer;
  bool atStart;
};
constexpr size_t kFileSourceBuffer = size_t{64} << 10;

void FileSourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<FileSource*>(cinfo->src)->atStart = true;
}

boolean FileSourceFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<FileSource*>(cinfo->src);
  size_t n = std::fread(src->buffer, 1, kFileSourceBuffer, src->file);
  if (n == 0) {
    if (src->atStart)
      ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->atStart = false;
  return TRUE;
}

void FileSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0)
    return;
  jpeg_source_mgr* src = cinfo->src;
  auto left = static_cast<size_t>(count);
  while (left > src->bytes_in_buffer) {
    left -= src->bytes_in_buffer;
    (void)FileSourceFill(cinfo);  // never suspends: at the end it supplies a marker
  }
  src->next_input_byte += left;
  src->bytes_in_buffer -= left;
}

void FileSourceTerm(j_decompress_ptr) {}

void UseFileSource(j_decompress_ptr cinfo, std::FILE* file) {
  auto* src = static_cast<FileSource*>(
      (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
  src->buffer = static_cast<JOCTET*>(
      (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kFileSourceBuffer));
  src->file = file;
  src->atStart = true;
  src->pub.init_source = FileSourceInit;
  src->pub.fill_input_buffer = FileSourceFill;
  src->pub.skip_input_data = FileSourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = FileSourceTerm;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  cinfo->src = &src->pub;
}

// An RGB photo's embedded profile: reported in info, and with kToSrgb a transform to sRGB is
// kept for the rows when the profile is not sRGB already. Kept out of the fenced function
// because it allocates.
void PrepareRgbProfile(DecodeJob* job) {
  try {
    std::vector<uint8_t> icc = EmbeddedIccProfile(job->cinfo);
    if (icc.empty() || !IsRgbProfile(icc))
      return;
    if (job->colour == ColourIntent::kToSrgb)
      job->rgb_transform = ColourTransform::ToSrgb(icc);
    if (job->info != nullptr) {
      job->info->colour_converted = job->rgb_transform.has_value();
      job->info->icc_profile = std::move(icc);
    }
  } catch (const std::bad_alloc&) {
    job->rgb_transform.reset();
  }
}

bool StartsWith(const jpeg_saved_marker_ptr m, const char* tag, size_t size) {
  return m->data_length >= size && std::equal(tag, tag + size, m->data);
}

// What the file holds besides its main picture, as far as its markers tell: an MPF index of
// further pictures (an Ultra HDR photo's gain map is the second one, named in its XMP).
void NoteIndexedPictures(DecodeJob* job) {
  bool indexed = false;
  bool gainMap = false;
  for (jpeg_saved_marker_ptr m = job->cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 2 && StartsWith(m, "MPF\0", 4))
      indexed = true;
    constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kXmp, sizeof kXmp)) {
      const std::string_view packet(reinterpret_cast<const char*>(m->data), m->data_length);
      gainMap = gainMap || packet.find("hdrgm:") != std::string_view::npos;
    }
  }
  if (!indexed && !gainMap)
    return;
  try {
    job->info->left_out.push_back(gainMap ? ExtraPicture::kGainMap : ExtraPicture::kOther);
  } catch (const std::bad_alloc&) {
  }
}

// A second JPEG right after the main picture's end (how gain maps and MPF pictures are
// stored): noted when the file's markers did not already tell of it.
void NoteAppendedPicture(DecodeJob* job) {
  if (!job->info->left_out.empty())
    return;
  jpeg_source_mgr* src = job->cinfo.src;
  uint8_t head[3];
  size_t have = std::min<size_t>(src->bytes_in_buffer, sizeof head);
  std::copy(src->next_input_byte, src->next_input_byte + have, head);
  if (have < sizeof head && job->file != nullptr)
    have += std::fread(head + have, 1, sizeof head - have, job->file);
  if (have == sizeof head && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    try {
      job->info->left_out.push_back(ExtraPicture::kOther);
    } catch (const std::bad_alloc&) {
    }
  }
}

// The fence: returns 0 on success, 1 after a libjpeg error, 2 after a refusal of ours.
int RunDecode(DecodeJob* job) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  InstallErrorHandler(job->err);
  cinfo->err = &job->err.pub;
  if (setjmp(job->err.jump))
    return 1;
  jpeg_create_decompress(cinfo);
  job->created = true;
  InstallLimits(cinfo, &job->progress);
  if (job->file != nullptr) {
    UseFileSource(cinfo, job->file);
  } else {
    jpeg_mem_src(cinfo, job->data, job->size);
  }
  if (job->info != nullptr) {
    jpeg_save_markers(cinfo, JPEG_COM, 0xFFFF);
    for (int n = 0; n < 16; ++n)
      jpeg_save_markers(cinfo, JPEG_APP0 + n, 0xFFFF);
  } else {
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);  // a CMYK photo's colour profile
  }
  jpeg_read_header(cinfo, TRUE);
  if (!PixelCountAllowed(cinfo->image_width, cinfo->image_height)) {
    job->failure = CodecError::kTooLarge;
    return 2;
  }
  if (job->info != nullptr) {
    job->info->jpeg_progressive = cinfo->progressive_mode != 0;
    job->info->density = JfifDensity(*cinfo);
    if (!CollectSegments(cinfo, job->info)) {
      job->failure = CodecError::kTooLarge;
      return 2;
    }
    NoteIndexedPictures(job);
  }
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo->scale_num = 1;
  cinfo->scale_denom = static_cast<unsigned>(job->scale);
  cinfo->dct_method = JDCT_ISLOW;
  jpeg_start_decompress(cinfo);
  if (!cmyk && cinfo->num_components == 3)
    PrepareRgbProfile(job);
  const int width = static_cast<int>(cinfo->output_width);
  const int height = static_cast<int>(cinfo->output_height);
  if (job->sink != nullptr ? !job->sink->Begin(width, height) : !job->out->Resize(width, height)) {
    job->failure = CodecError::kTooLarge;
    return 2;
  }
  RowSink* sink = job->sink;
  RasterImage* out = job->out;
  auto rowOf = [sink, out](JDIMENSION y) {
    return sink != nullptr ? sink->Row(static_cast<int>(y)) : out->Row(static_cast<int>(y));
  };
  if (cmyk) {
    JSAMPARRAY scratch = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                     cinfo->output_width * 4, 1);
    const bool inverted = cinfo->saw_Adobe_marker != 0;
    job->cmyk_transform = CmykTransform(*cinfo, inverted);
    while (cinfo->output_scanline < cinfo->output_height) {
      const JDIMENSION y = cinfo->output_scanline;
      jpeg_read_scanlines(cinfo, scratch, 1);
      if (job->cmyk_transform != nullptr)
        cmsDoTransform(job->cmyk_transform, scratch[0], rowOf(y), cinfo->output_width);
      else
        CmykRowToBgr(scratch[0], rowOf(y), cinfo->output_width, inverted);
      if (sink != nullptr)
        sink->RowsDone(static_cast<int>(cinfo->output_scanline));
    }
  } else {
    // Straight into the picture's rows: no intermediate copy. A photo in its own colour space is
    // converted there, row by row, before anyone is told of the rows.
    const ColourTransform* convert = job->rgb_transform ? &*job->rgb_transform : nullptr;
    JSAMPROW rows[8];
    while (cinfo->output_scanline < cinfo->output_height) {
      const JDIMENSION y = cinfo->output_scanline;
      const JDIMENSION n = std::min<JDIMENSION>(8, cinfo->output_height - y);
      for (JDIMENSION i = 0; i < n; ++i)
        rows[i] = rowOf(y + i);
      jpeg_read_scanlines(cinfo, rows, n);
      if (convert != nullptr)
        for (JDIMENSION i = 0; i < cinfo->output_scanline - y; ++i)
          convert->Apply(rows[i], static_cast<int>(cinfo->output_width));
      if (sink != nullptr)
        sink->RowsDone(static_cast<int>(cinfo->output_scanline));
    }
  }
  jpeg_finish_decompress(cinfo);
  if (job->info != nullptr)
    NoteAppendedPicture(job);
  return 0;
}

CodecResult Decode(DecodeJob& job, int scale, RasterImage* out, SourceInfo* info) {
  if (scale != 1 && scale != 2 && scale != 4 && scale != 8)
    return CodecResult::Fail(CodecError::kUnsupported, "JPEG decode scale must be 1, 2, 4 or 8");
  if (info != nullptr)
    *info = SourceInfo{};
  job.scale = scale;
  job.out = out;
  job.info = info;
  job.failure = CodecError::kNone;
  const int rc = RunDecode(&job);
  DestroyDecodeJob(&job);
  if (rc == 1 &&
      (job.err.pub.msg_code == JERR_NO_BACKING_STORE || job.err.pub.msg_code == JERR_OUT_OF_MEMORY))
    return CodecResult::Fail(CodecError::kTooLarge,
                             "JPEG: the picture needs more memory than a photo may take");
  if (rc == 1)
    return CodecResult::Fail(CodecError::kCorrupt, std::string("JPEG: ") + job.err.message);
  if (rc == 2)
    return CodecResult::Fail(job.failure, "JPEG: the picture is too large to hold");
  return CodecResult::Ok();
}

struct EncodeJob {
  jpeg_compress_struct cinfo;
  JpegErrorHandler err;
  bool created;
  std::FILE* file;
  const RasterImage* image;
  const JpegWriteParams* params;
  const std::vector<uint8_t>* const* segment_data;  // per segment, possibly a rewritten copy
};

void DestroyEncodeJob(EncodeJob* job) {
  if (job->created)
    jpeg_destroy_compress(&job->cinfo);
  job->created = false;
}

// Rows [next_scanline, end) of image into the compressor.
void TakeRows(jpeg_compress_struct* cinfo, const RasterImage& image, JDIMENSION end) {
  JSAMPROW rows[8];
  while (cinfo->next_scanline < end) {
    const JDIMENSION y = cinfo->next_scanline;
    const JDIMENSION n = std::min<JDIMENSION>(8, end - y);
    // libjpeg's row type is not const, but the encoder only reads the rows.
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = const_cast<JSAMPROW>(image.Row(static_cast<int>(y + i)));
    jpeg_write_scanlines(cinfo, rows, n);
  }
}

int RunEncode(EncodeJob* job) {
  jpeg_compress_struct* cinfo = &job->cinfo;
  InstallErrorHandler(job->err);
  cinfo->err = &job->err.pub;
  if (setjmp(job->err.jump))
    return 1;
  jpeg_create_compress(cinfo);
  job->created = true;
  jpeg_stdio_dest(cinfo, job->file);
  SetUpCompress(cinfo, job->image->Width(), job->image->Height(), *job->params, job->segment_data);
  TakeRows(cinfo, *job->image, cinfo->image_height);
  jpeg_finish_compress(cinfo);
  return 0;
}

}  // namespace

CodecResult DecodeJpegFile(std::FILE* file, int scale_denominator, RasterImage& out, SourceInfo* info,
                           ColourIntent colour) {
  DecodeJob job{};
  job.file = file;
  job.colour = colour;
  return Decode(job, scale_denominator, &out, info);
}

CodecResult DecodeJpegRows(std::FILE* file, RowSink& sink, SourceInfo* info, ColourIntent colour) {
  DecodeJob job{};
  job.file = file;
  job.colour = colour;
  job.sink = &sink;
  return Decode(job, 1, nullptr, info);
}

CodecResult DecodeJpegMemory(std::span<const uint8_t> data, int scale_denominator, RasterImage& out,
                             SourceInfo* info, ColourIntent colour) {
  DecodeJob job{};
  job.colour = colour;
  job.data = data.data();
  job.size = static_cast<unsigned long>(data.size());
  return Decode(job, scale_denominator, &out, info);
}

namespace {

CodecResult Encode(std::FILE* file, const RasterImage& image, const JpegWriteParams& params) {
  CarriedSegments carried;
  PrepareSegments(params, carried);
  EncodeJob job{};
  job.file = file;
  job.image = &image;
  job.params = &params;
  job.segment_data = carried.data.data();
  const int rc = RunEncode(&job);
  DestroyEncodeJob(&job);
  if (rc != 0)
    return CodecResult::Fail(CodecError::kWriteFailed, std::string("JPEG: ") + job.err.message);
  return CodecResult::Ok();
}

}  // namespace

CodecResult EncodeJpegFile(std::FILE* file, const RasterImage& image, const JpegWriteParams& params) {
  return Encode(file, image, params);
}

// Each call that enters libjpeg sets its own return point, so an error inside any of them
// unwinds to that call only; after one the encoder stays failed.
struct JpegRowEncoder::Job {
  jpeg_compress_struct cinfo{};
  JpegErrorHandler err{};
  MemoryDestination dest{};
  bool created = false;
  bool failed = false;
  JpegWriteParams params;
  CarriedSegments carried;

  ~Job() {
    if (created)
      jpeg_destroy_compress(&cinfo);
  }
  CodecResult Failure() {
    failed = true;
    return CodecResult::Fail(CodecError::kWriteFailed, std::string("JPEG: ") + err.message);
  }
};

JpegRowEncoder::JpegRowEncoder() = default;
JpegRowEncoder::~JpegRowEncoder() = default;

CodecResult JpegRowEncoder::Start(int width, int height, const JpegWriteParams& params, EncodedBytes& out) {
  job_.reset();
  try {
    job_ = std::make_unique<Job>();
    job_->params = params;
    PrepareSegments(job_->params, job_->carried);
    out.resize(jpeg_write::OutputGuess(width, height));
  } catch (const std::bad_alloc&) {
    job_.reset();
    out.clear();
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: out of memory");
  }
  Job& job = *job_;
  InstallErrorHandler(job.err);
  job.cinfo.err = &job.err.pub;
  if (setjmp(job.err.jump))
    return job.Failure();
  jpeg_create_compress(&job.cinfo);
  job.created = true;
  jpeg_write::UseMemoryDestination(&job.cinfo, job.dest, out);
  SetUpCompress(&job.cinfo, width, height, job.params, job.carried.data.data());
  return CodecResult::Ok();
}

CodecResult JpegRowEncoder::Take(const RasterImage& picture, int end) {
  if (!job_ || job_->failed)
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: the encoder is not running");
  Job& job = *job_;
  if (setjmp(job.err.jump))
    return job.Failure();
  TakeRows(&job.cinfo, picture, std::min(static_cast<JDIMENSION>(std::max(end, 0)), job.cinfo.image_height));
  return CodecResult::Ok();
}

int JpegRowEncoder::Taken() const {
  return job_ ? static_cast<int>(job_->cinfo.next_scanline) : 0;
}

CodecResult JpegRowEncoder::Finish() {
  if (!job_ || job_->failed)
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: the encoder is not running");
  Job& job = *job_;
  EncodedBytes& out = *job.dest.out;
  if (job.cinfo.next_scanline != job.cinfo.image_height) {
    job_.reset();
    out.clear();
    return CodecResult::Fail(CodecError::kWriteFailed, "JPEG: rows missing at the end");
  }
  if (setjmp(job.err.jump)) {
    CodecResult failure = job.Failure();
    job_.reset();
    out.clear();
    return failure;
  }
  jpeg_finish_compress(&job.cinfo);
  out.resize(out.size() - job.dest.pub.free_in_buffer);
  job_.reset();
  return CodecResult::Ok();
}

void JpegRowEncoder::Abandon() {
  job_.reset();
}

CodecResult EncodeJpegMemory(const RasterImage& image, const JpegWriteParams& params, EncodedBytes& out,
                             const RowsEncodedFn& rowsEncoded) {
  JpegRowEncoder encoder;
  CodecResult result = encoder.Start(image.Width(), image.Height(), params, out);
  for (int y = 0; result.ok() && y < image.Height();) {
    y = std::min(y + 8, image.Height());
    result = encoder.Take(image, y);
    if (result.ok() && rowsEncoded)
      rowsEncoded(y);
  }
  if (result.ok())
    result = encoder.Finish();
  if (!result.ok())
    out.clear();
  return result;
}

}  // namespace ornalume

#if defined(__linux__)
// libjpeg takes every large buffer (the encoder's coefficient planes for optimised tables, the
// progressive decoder's) from its system layer. A program that exports these two (ornalume-cli
// and ornalume do, by their link options) replaces the library's own, so those buffers are
// huge-page backed like our pixel planes; elsewhere the library keeps its own.
extern "C" void* jpeg_get_large(j_common_ptr, size_t size) {
  return ornalume::plane_memory::Allocate(size);
}

extern "C" void jpeg_free_large(j_common_ptr, void* object, size_t) {
  ornalume::plane_memory::Release(static_cast<uint8_t*>(object));
}
#endif

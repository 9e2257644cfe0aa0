// SPDX-License-Identifier: MIT
#include "compose/codec/jpeg_write_setup.h"

#include <jerror.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "compose/codec/exif_orientation.h"

namespace ornalume::jpeg_write {

namespace {

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* handler = reinterpret_cast<ErrorHandler*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, handler->message);
  std::longjmp(handler->jump, 1);
}

// Warnings are not printed. A file that ends before its last scan is damaged, not a photo with
// a grey lower half, so premature end of data fails the decode.
void EmitMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
    ErrorExit(cinfo);
}

// The Adobe APP14 segment: "Adobe", version, two flag words, then the colour transform byte
// (0 none: RGB or CMYK, 1 YCbCr, 2 YCCK).
constexpr size_t kAdobeTransform = 11;
bool IsAdobeSegment(const std::vector<uint8_t>& data) {
  return data.size() >= 12 && std::equal(data.begin(), data.begin() + 5, "Adobe");
}

// Our output is always RGB (YCbCr in the file), so a carried colour profile must describe RGB:
// a CMYK or grey profile from the source would make colour-managed viewers misread every pixel.
// True when the segments hold an ICC profile whose colour space is not RGB (or cannot be told).
bool CarriesForeignIccProfile(const std::vector<JpegSegment>& segments) {
  constexpr uint8_t kTag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
  bool any = false;
  for (const JpegSegment& s : segments) {
    if (s.marker != JPEG_APP0 + 2 || s.data.size() < 14 || !std::equal(kTag, kTag + 12, s.data.begin()))
      continue;
    any = true;
    // The profile header's colour space lies 16 bytes into the profile, in its first chunk.
    if (s.data[12] == 1)
      return !(s.data.size() >= 14 + 20 && std::equal(s.data.begin() + 30, s.data.begin() + 34, "RGB "));
  }
  return any;
}

bool IsIccSegment(const JpegSegment& s) {
  return s.marker == JPEG_APP0 + 2 && s.data.size() >= 12 &&
         std::equal(s.data.begin(), s.data.begin() + 12, "ICC_PROFILE");
}

void MemoryInitDestination(j_compress_ptr) {}

boolean MemoryEmptyBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<MemoryDestination*>(cinfo->dest);
  const size_t used = dest->out->size();
  bool grown = true;
  try {
    dest->out->resize(used * 2);
  } catch (const std::bad_alloc&) {
    grown = false;
  } catch (const std::length_error&) {
    grown = false;
  }
  if (!grown)
    ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  dest->pub.next_output_byte = dest->out->data() + used;
  dest->pub.free_in_buffer = dest->out->size() - used;
  return TRUE;
}

void MemoryTermDestination(j_compress_ptr) {}

JDIMENSION ClampDensity(int v) {
  return static_cast<JDIMENSION>(std::clamp(v, 1, 65535));
}

}  // namespace

void InstallErrorHandler(ErrorHandler& handler) {
  jpeg_std_error(&handler.pub);
  handler.pub.error_exit = ErrorExit;
  handler.pub.emit_message = EmitMessage;
  handler.message[0] = '\0';
}

void UseMemoryDestination(jpeg_compress_struct* cinfo, MemoryDestination& dest, EncodedBytes& out) {
  dest.out = &out;
  dest.pub.init_destination = MemoryInitDestination;
  dest.pub.empty_output_buffer = MemoryEmptyBuffer;
  dest.pub.term_destination = MemoryTermDestination;
  dest.pub.next_output_byte = out.data();
  dest.pub.free_in_buffer = out.size();
  cinfo->dest = &dest.pub;
}

size_t OutputGuess(int width, int height) {
  return std::clamp<size_t>(static_cast<size_t>(width) * static_cast<size_t>(height) / 2, size_t{1} << 16,
                            size_t{1} << 26);
}

void PrepareSegments(const JpegWriteParams& params, CarriedSegments& carried) {
  carried.rewritten.clear();
  carried.rewritten.reserve(params.segments.size());  // the pointers below stay valid
  carried.data.assign(params.segments.size(), nullptr);
  const bool drop_icc = CarriesForeignIccProfile(params.segments);
  for (size_t i = 0; i < params.segments.size(); ++i) {
    const JpegSegment& s = params.segments[i];
    carried.data[i] = &s.data;
    if (drop_icc && IsIccSegment(s)) {
      carried.data[i] = nullptr;
      continue;
    }
    const bool exif = s.marker == JPEG_APP0 + 1 && ExifOrientation(s.data).value_or(1) != 1;
    const bool adobe = s.marker == JPEG_APP0 + 14 && IsAdobeSegment(s.data) && s.data[kAdobeTransform] != 1;
    if (!exif && !adobe)
      continue;
    carried.rewritten.push_back(s.data);
    if (exif)
      SetExifOrientationToNormal(carried.rewritten.back());
    if (adobe)
      carried.rewritten.back()[kAdobeTransform] = 1;
    carried.data[i] = &carried.rewritten.back();
  }
}

void SetParameters(jpeg_compress_struct* cinfo, int width, int height, const JpegWriteParams& p) {
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(cinfo);
  jpeg_set_colorspace(cinfo, JCS_YCbCr);
  jpeg_set_quality(cinfo, std::clamp(p.quality, 1, 100), TRUE);
  cinfo->optimize_coding = TRUE;
  cinfo->dct_method = JDCT_ISLOW;
  cinfo->smoothing_factor = 0;
  if (p.progressive)
    jpeg_simple_progression(cinfo);
  cinfo->write_JFIF_header = TRUE;
  cinfo->density_unit = 1;
  cinfo->X_density = static_cast<UINT16>(ClampDensity(p.density.x));
  cinfo->Y_density = static_cast<UINT16>(ClampDensity(p.density.y));
}

void WriteSegments(jpeg_compress_struct* cinfo, const JpegWriteParams& p,
                   const std::vector<uint8_t>* const* segmentData) {
  for (size_t i = 0; i < p.segments.size(); ++i) {
    if (segmentData[i] == nullptr)
      continue;  // left out on purpose
    const std::vector<uint8_t>& data = *segmentData[i];
    if (data.size() > 65533)
      continue;  // cannot be a marker segment; never written by a decoder
    jpeg_write_marker(cinfo, p.segments[i].marker, data.data(), static_cast<unsigned>(data.size()));
  }
}

}  // namespace ornalume::jpeg_write

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ornalume {

// The formats the photo reader recognises by content. Unknown is the "not recognised" value (0).
enum class ImageFileType { Unknown = 0, Jpeg, Png, Bmp, Tiff, Pcx, Tga, Pnm, Ico, Cur, Wmf, Emf, Heif, Webp };

// One picture type the reader decodes. This table is the one list of them: the reader picks its
// decoder by these extensions, the add dialog offers them under these captions (types sharing a
// caption share a line), and the desktop entry announces these MIME types.
struct ImageTypeInfo {
  ImageFileType type;
  const char* name;        // lower-case short name ("jpeg", "png", …)
  const char* caption;     // the add dialog's file-type line
  const char* extensions;  // lower case, without dots, separated by spaces
  const char* mime_types;  // freedesktop.org MIME types, each followed by ';'
};

// Every type except Unknown, in the enumeration's order.
std::span<const ImageTypeInfo> ImageTypeTable();

// Lower-case short name ("jpeg", "png", …); "unknown" for Unknown.
const char* ImageFileTypeName(ImageFileType type);

struct ImageHeader {
  ImageFileType type = ImageFileType::Unknown;
  int width = 0;
  int height = 0;
  int bits_per_sample = 0;
  int samples_per_pixel = 0;
};

enum class CodecError {
  kNone = 0,
  kOpenFailed,     // the file cannot be opened or read
  kUnknownFormat,  // the content is not what the decoder reads
  kUnsupported,    // a valid file using a variant we do not decode
  kCorrupt,        // damaged or truncated data
  kTooLarge,       // the picture's size is beyond what we agree to hold
  kWriteFailed,    // the output could not be written completely
};

struct CodecResult {
  CodecError error = CodecError::kNone;
  std::string message;   // file and reason, for the user or a log
  int system_error = 0;  // the system's errno-style code behind a failed write, when known
  bool ok() const { return error == CodecError::kNone; }
  static CodecResult Ok() { return {}; }
  static CodecResult Fail(CodecError error, std::string message, int systemError = 0) {
    return {error, std::move(message), systemError};
  }
};

// Pixel density in dots per inch.
struct Density {
  int x = 300;
  int y = 300;
  friend bool operator==(const Density&, const Density&) = default;
};
inline constexpr Density kDefaultDensity{300, 300};

// One saved JPEG marker segment: the marker code (0xFE for COM, 0xE0–0xEF for APPn) and its
// payload without the length field.
struct JpegSegment {
  uint8_t marker = 0;
  std::vector<uint8_t> data;
  friend bool operator==(const JpegSegment&, const JpegSegment&) = default;
};

// A picture a photo file holds besides its main one, which the program does not decorate.
enum class ExtraPicture {
  kGainMap,   // an HDR gain map (Ultra HDR JPEG, HEIF auxiliary picture)
  kDepthMap,  // a HEIF depth picture
  kOther,     // a further picture: an MPF second picture, another HEIF top-level picture
};

// What a decoded photo tells its output besides the pixels. Filled afresh by every decode, so
// nothing of one photo reaches the next. Sources other than JPEG give their metadata in the
// same form (EXIF and XMP as APP1, IPTC as APP13 segments), so one policy serves them all.
struct SourceInfo {
  bool jpeg_progressive = false;
  std::optional<Density> density;
  std::vector<JpegSegment> segments;
  // The RGB colour profile the file gives its pixels: embedded, or made from its colour code
  // points; empty when it gives none (sRGB is assumed then).
  std::vector<uint8_t> icc_profile;
  // The pixels were converted from icc_profile to sRGB as they were decoded.
  bool colour_converted = false;
  // Pictures the file holds besides the decoded one, each kind once.
  std::vector<ExtraPicture> left_out;
};

// Bytes of a whole encoded file in memory. Growing it does not clear the new room, so a buffer
// sized by a generous guess costs only the pages the encoder really writes.
template <class T>
struct UninitialisedAllocator {
  using value_type = T;
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const UninitialisedAllocator&, const UninitialisedAllocator&) = default;
};
using EncodedBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

}  // namespace ornalume

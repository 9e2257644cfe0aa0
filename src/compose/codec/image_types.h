// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ornalume {

// The formats the photo reader recognises by content. Unknown is the "not recognised" value (0).
enum class ImageFileType { Unknown = 0, Jpeg, Png, Bmp, Tiff, Pcx, Tga, Pnm, Ico, Cur, Wmf, Emf, Heif, Webp };

// One picture type the photo reader decodes. This table is the one list of them: the reader
// picks its decoder by these extensions, the add dialog offers them under these captions (types
// sharing a caption share a line), and a desktop entry declares these MIME types.
struct ImageTypeInfo {
  ImageFileType type;
  const char* name;        // lower-case short name ("jpeg", "png", …)
  const char* caption;     // the add dialog's file-type line
  const char* extensions;  // lower case, separated by spaces
  const char* mime_types;  // separated by spaces, the registered name first
};
std::span<const ImageTypeInfo> DecodableImageTypes();

// The table's short name; "unknown" for Unknown.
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
  std::string message;  // file and reason, for the user or a log
  bool ok() const { return error == CodecError::kNone; }
  static CodecResult Ok() { return {}; }
  static CodecResult Fail(CodecError error, std::string message) { return {error, std::move(message)}; }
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

// What a decoded photo tells its output besides the pixels. Filled afresh by every decode, so
// nothing of one photo reaches the next.
struct SourceInfo {
  bool jpeg_progressive = false;
  std::optional<Density> density;
  std::vector<JpegSegment> segments;
};

}  // namespace ornalume

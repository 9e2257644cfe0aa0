// SPDX-License-Identifier: MIT
#include "compose/codec/image_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "compose/codec/bmp_codec.h"
#include "compose/codec/byte_source.h"
#include "compose/codec/heif_codec.h"
#include "compose/codec/ico_codec.h"
#include "compose/codec/jpeg_codec.h"
#include "compose/codec/metafile_codec.h"
#include "compose/codec/pcx_codec.h"
#include "compose/codec/png_codec.h"
#include "compose/codec/pnm_codec.h"
#include "compose/codec/tga_codec.h"
#include "compose/codec/tiff_codec.h"
#include "compose/codec/webp_codec.h"

namespace ornalume {

namespace {

// Lets unique_ptr close the FILE on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Only failures get the path prefix; a success passes through unchanged.
CodecResult WithPath(const std::string& path, CodecResult r) {
  if (!r.ok())
    r.message = path + ": " + r.message;
  return r;
}

}  // namespace

// Chooses by extension, not content; a dot before the last slash or backslash, as in dir.v2/file,
// counts as none.
ImageFileType DecoderForName(std::string_view path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return ImageFileType::Unknown;
  // Lowercases ASCII only, so Photo.JPG matches jpg.
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) {
    return static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  });
  // Each entry lists its extensions separated by single spaces; the first entry in table order
  // that holds the extension wins.
  for (const ImageTypeInfo& info : ImageTypeTable()) {
    const std::string_view extensions(info.extensions);
    for (size_t start = 0; start < extensions.size();) {
      size_t end = extensions.find(' ', start);
      if (end == std::string_view::npos)
        end = extensions.size();
      if (extensions.substr(start, end - start) == ext)
        return info.type;
      start = end + 1;
    }
  }
  return ImageFileType::Unknown;
}

namespace {

// A picture decoded in the colour space of `icc`: the space is reported, and the transform that
// takes its pixels to sRGB given when asked for and needed.
std::optional<ColourTransform> SettleColour(std::vector<uint8_t> icc, SourceInfo* info, ColourIntent colour) {
  // An empty or non-RGB profile reports nothing and converts nothing, leaving info's profile
  // unset.
  if (icc.empty() || !IsRgbProfile(icc))
    return std::nullopt;
  std::optional<ColourTransform> toSrgb;
  // Only kToSrgb asks for a transform; ToSrgb may still give none, and colour_converted records
  // whether one was made.
  if (colour == ColourIntent::kToSrgb)
    toSrgb = ColourTransform::ToSrgb(icc);
  if (info != nullptr) {
    info->icc_profile = std::move(icc);
    info->colour_converted = toSrgb.has_value();
  }
  return toSrgb;
}

// JPEG is not listed, because DecodeImage reads it straight from the file; only HEIF also receives
// info.
CodecResult DecodeOther(ImageFileType type, const std::vector<uint8_t>& bytes, RasterImage& out,
                        SourceInfo* info, std::vector<uint8_t>& icc) {
  switch (type) {
    case ImageFileType::Png:
      return DecodePngMemory(bytes, out, &icc);
    case ImageFileType::Bmp:
      return DecodeBmpMemory(bytes, out);
    case ImageFileType::Tiff:
      return DecodeTiffMemory(bytes, out, &icc);
    case ImageFileType::Pcx:
      return DecodePcxMemory(bytes, out);
    case ImageFileType::Tga:
      return DecodeTgaMemory(bytes, out);
    case ImageFileType::Pnm:
      return DecodePnmMemory(bytes, out);
    case ImageFileType::Ico:
    case ImageFileType::Cur:
      return DecodeIcoMemory(bytes, out);
    case ImageFileType::Wmf:
      return DecodeWmfMemory(bytes, out);
    case ImageFileType::Emf:
      return DecodeEmfMemory(bytes, out);
    case ImageFileType::Heif:
      return DecodeHeifMemory(bytes, out, info, &icc);
    case ImageFileType::Webp:
      return DecodeWebpMemory(bytes, out, &icc);
    default:
      return CodecResult::Fail(CodecError::kUnsupported, "no reader for this type");
  }
}

// EXIF and XMP kept by a PNG or WebP file, in the form a JPEG keeps them, so that an output
// carries them as it would a JPEG source's.
void CollectMetadata(ImageFileType type, std::span<const uint8_t> bytes, SourceInfo& info) {
  std::vector<uint8_t> exif;
  std::vector<uint8_t> xmp;
  if (type == ImageFileType::Png) {
    FindPngMetadata(bytes, exif, xmp);
  } else if (type == ImageFileType::Webp) {
    const std::span<const uint8_t> e = FindWebpChunk(bytes, "EXIF");
    const std::span<const uint8_t> x = FindWebpChunk(bytes, "XMP ");
    exif.assign(e.begin(), e.end());
    xmp.assign(x.begin(), x.end());
  } else {
    return;
  }
  // Both views have explicit lengths so their NULs are included: 6 and 29 bytes.
  constexpr std::string_view kExif("Exif\0\0", 6);
  constexpr std::string_view kXmp("http://ns.adobe.com/xap/1.0/\0", 29);
  constexpr size_t kMaxSegment = 65533;
  // Some writers keep the JPEG's "Exif\0\0" before the TIFF header.
  if (exif.size() >= kExif.size() && std::equal(kExif.begin(), kExif.end(), exif.begin()))
    exif.erase(exif.begin(), exif.begin() + static_cast<std::ptrdiff_t>(kExif.size()));
  // The TIFF data must hold at least its 8-byte header and, with the prefix, fit one 65533-byte
  // segment.
  if (exif.size() >= 8 && exif.size() + kExif.size() <= kMaxSegment) {
    JpegSegment app1{0xE1, std::vector<uint8_t>(kExif.begin(), kExif.end())};
    app1.data.insert(app1.data.end(), exif.begin(), exif.end());
    info.segments.push_back(std::move(app1));
  }
  // XMP of up to 65504 bytes fits beside its 29-byte prefix.
  if (!xmp.empty() && xmp.size() + kXmp.size() <= kMaxSegment) {
    JpegSegment app1{0xE1, std::vector<uint8_t>(kXmp.begin(), kXmp.end())};
    app1.data.insert(app1.data.end(), xmp.begin(), xmp.end());
    info.segments.push_back(std::move(app1));
  }
}

// Settles the colour and the metadata once the decoder knows the picture, before its first row,
// and converts each row before the sink downstream is told of it.
class SettlingSink final : public RowSink {
 public:
  // Holds references to next, bytes and info, which must outlive the decode.
  SettlingSink(RowSink& next, ImageFileType type, std::span<const uint8_t> bytes, SourceInfo* info,
               ColourIntent colour)
      : next_(next), type_(type), bytes_(bytes), info_(info), colour_(colour) {}
  // The decoder writes the profile here before Begin, which moves it out.
  std::vector<uint8_t>& Icc() { return icc_; }

  // Colour and metadata are settled once the size is known, before any row is handed out.
  bool Begin(int width, int height) override {
    width_ = width;
    toSrgb_ = SettleColour(std::move(icc_), info_, colour_);
    if (info_ != nullptr)
      CollectMetadata(type_, bytes_, *info_);
    return next_.Begin(width, height);
  }
  // Each row pointer is kept in slot y mod 16, so RowsDone can find rows the decoder has filled.
  uint8_t* Row(int y) override {
    uint8_t* row = next_.Row(y);
    rows_[static_cast<size_t>(y) % kRing] = row;
    return row;
  }
  // Converts rows done_ up to end in place before passing them on; done_ 8 and end 12 convert
  // slots 8 to 11.
  void RowsDone(int end) override {
    if (toSrgb_)
      for (int y = done_; y < end; ++y)
        toSrgb_->Apply(rows_[static_cast<size_t>(y) % kRing], width_);
    done_ = end;
    next_.RowsDone(end);
  }
  Block RowBlock() override { return next_.RowBlock(); }

 private:
  // Decoders ask for at most 8 rows past the last RowsDone.
  static constexpr size_t kRing = 16;
  RowSink& next_;
  ImageFileType type_;
  std::span<const uint8_t> bytes_;
  SourceInfo* info_;
  ColourIntent colour_;
  std::vector<uint8_t> icc_;
  std::optional<ColourTransform> toSrgb_;
  // Row pointers indexed by row number modulo kRing.
  uint8_t* rows_[kRing] = {};
  int width_ = 0;
  int done_ = 0;
};

}  // namespace

// TIFF is always taken as row-readable; PNG and WebP are checked, with their transparency, and
// other types keep RowReading's defaults.
RowReading CheckRowReading(ImageFileType type, std::span<const uint8_t> bytes) {
  RowReading reading;
  switch (type) {
    case ImageFileType::Png:
      reading.readable = PngRowsReadable(bytes, reading.transparent);
      break;
    case ImageFileType::Tiff:
      reading.readable = true;
      break;
    case ImageFileType::Webp:
      reading.readable = WebpRowsReadable(bytes, reading.transparent);
      break;
    default:
      break;
  }
  return reading;
}

CodecResult DecodeImageRows(const std::string& path, ImageFileType type, std::span<const uint8_t> bytes,
                            RowSink& sink, SourceInfo* info, ColourIntent colour) {
  // Reset so a failure leaves no earlier source's details.
  if (info != nullptr)
    *info = SourceInfo{};
  SettlingSink settling(sink, type, bytes, info, colour);
  switch (type) {
    case ImageFileType::Png:
      return WithPath(path, DecodePngRows(bytes, settling, &settling.Icc()));
    case ImageFileType::Tiff: {
      // TIFF rows are read through the path, not from bytes, so the file is opened again here.
      std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
      if (!file)
        return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot open the file");
      return WithPath(path, DecodeTiffFileRows(file.get(), settling, &settling.Icc()));
    }
    case ImageFileType::Webp:
      return WithPath(path, DecodeWebpRows(bytes, settling, &settling.Icc()));
    default:
      return CodecResult::Fail(CodecError::kUnsupported, path + ": no row reader for this type");
  }
}

CodecResult DecodeImage(const std::string& path, RasterImage& out, int jpeg_scale_denominator,
                        SourceInfo* info, ColourIntent colour) {
  if (info != nullptr)
    *info = SourceInfo{};
  // The type comes from the name alone, not from the content.
  const ImageFileType type = DecoderForName(path);
  if (type == ImageFileType::Unknown)
    return CodecResult::Fail(CodecError::kUnknownFormat, path + ": no reader for this file name's extension");
  if (type == ImageFileType::Jpeg) {
    // Straight from the file: libjpeg reads it in buffer-sized pieces, no copy of the whole.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
      return CodecResult::Fail(CodecError::kOpenFailed, path + ": cannot open the file");
    return WithPath(path, DecodeJpegFile(file.get(), jpeg_scale_denominator, out, info, colour));
  }
  std::vector<uint8_t> bytes;
  // A failed read is returned as ReadWholeFile gives it.
  CodecResult read = ReadWholeFile(path, bytes);
  if (!read.ok())
    return read;
  std::vector<uint8_t> icc;
  CodecResult result = WithPath(path, DecodeOther(type, bytes, out, info, icc));
  // Colour conversion and metadata happen only after a successful decode, on the whole image at
  // once.
  if (result.ok()) {
    if (const std::optional<ColourTransform> toSrgb = SettleColour(std::move(icc), info, colour))
      toSrgb->Apply(out);
    if (info != nullptr)
      CollectMetadata(type, bytes, *info);
  }
  return result;
}

}  // namespace ornalume

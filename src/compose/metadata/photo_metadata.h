// SPDX-License-Identifier: MIT
// What a photo says about itself: camera, lens, exposure, date, author and place, read from its
// EXIF and XMP without decoding a pixel. Captions and text watermarks are made from it.
//
// This header and the reader behind it are the stable entry point for everything that decorates a
// photo with its own data; they use no Qt and hold no state between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace ornalume {

// A fraction as the file stores it (1/250 s, -2/3 EV); den is never 0.
struct Fraction {
  int64_t num = 0;
  int64_t den = 1;
  double Value() const { return static_cast<double>(num) / static_cast<double>(den); }
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// A date and time as the camera recorded it, in its own (unknown) time zone.
struct PhotoDateTime {
  int year = 0;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  friend bool operator==(const PhotoDateTime&, const PhotoDateTime&) = default;
};

// Degrees, north and east positive.
struct GpsPosition {
  double latitude = 0;
  double longitude = 0;
  friend bool operator==(const GpsPosition&, const GpsPosition&) = default;
};

// Every text is UTF-8 without control characters and trimmed; a value the photo does not carry
// is empty (or has no value), never an error.
struct PhotoMetadata {
  std::string fileName;  // the file's name with its extension, without the folder
  int width = 0;         // pixel size as the file stores it (0 when not known)
  int height = 0;
  // The EXIF camera orientation (1..8; 1 when none). The photo loader honours it for JPEG and
  // TIFF; a HEIF picture turns itself and reports 1.
  int orientation = 1;

  std::string make;
  std::string model;
  std::string lens;
  std::optional<double> focalLength;    // millimetres
  std::optional<double> focalLength35;  // millimetres, 35 mm equivalent
  std::optional<double> fNumber;
  std::optional<Fraction> exposureTime;  // seconds
  std::optional<int64_t> iso;
  std::optional<Fraction> exposureBias;  // EV
  std::optional<PhotoDateTime> dateTimeOriginal;
  std::string artist;
  std::string copyright;
  std::string description;
  std::optional<GpsPosition> gps;

  // Set when the file is of a type that carries metadata but its metadata could not be read: the
  // photo is decorated without it and its row can show this note. Empty otherwise.
  std::string note;
  std::string detail;  // the reader's own words on the failure, for a log
};

inline constexpr const char* kMetadataUnreadableNote = "拍摄信息无法读取";

// Reads the metadata of the photo file at path. Only the metadata is read, never the pixels.
// Never throws; a file without metadata, or of a type that carries none, gives only the file
// name (and the size where the reader knows it).
PhotoMetadata ReadPhotoMetadata(const std::string& path) noexcept;
// The same for a file held in memory; fileName stays empty.
PhotoMetadata ReadPhotoMetadataMemory(std::span<const uint8_t> bytes) noexcept;

// Parses "YYYY:MM:DD HH:MM:SS" (EXIF) or "YYYY-MM-DDTHH:MM[:SS]..." (XMP, ISO 8601); a date
// without a time is midnight. nullopt for anything else or an impossible date.
std::optional<PhotoDateTime> ParsePhotoDateTime(std::string_view text);

// Text as it may come from a file: valid UTF-8 is kept, anything else is read as GB18030 (what
// Chinese cameras and tools of old wrote); control characters become spaces, runs of white space
// one space, and the ends are trimmed. At most maxBytes bytes are kept, cut between characters.
std::string CleanMetadataText(std::string_view raw, size_t maxBytes = 1024);

}  // namespace ornalume

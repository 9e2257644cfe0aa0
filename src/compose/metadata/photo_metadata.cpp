// SPDX-License-Identifier: MIT
#include "compose/metadata/photo_metadata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "compose/metadata/bmff_metadata.h"
#include "compose/metadata/exiv2_setup.h"
#include "platform/gbk_text.h"

// exiv2 0.27 hands out std::auto_ptr, deprecated in C++20; nothing else here is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace ornalume {

// exiv2 keeps three process-wide settings, made once for every reader in the program: the XMP
// toolkit, which is not safe to start from two threads and needs a lock around its namespace
// registry; BMFF (HEIC) reading, off unless asked for; and its log, which would otherwise write
// a line to stderr for every odd maker note of a batch.
namespace {

// A function-local static, so the mutex exists from its first use, which is the toolkit's first
// call to the lock callback.
std::mutex& XmpToolkitLock() {
  static std::mutex lock;
  return lock;
}

// The toolkit calls this with true to enter its guarded section and false to leave it.
void LockXmpToolkit(void* /*data*/, bool lock) {
  if (lock)
    XmpToolkitLock().lock();
  else
    XmpToolkitLock().unlock();
}

}  // namespace

void PrepareExiv2() {
  static std::once_flag once;
  // call_once runs the setup one time even when threads ask at once; later callers wait until it
  // has finished.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(LockXmpToolkit, nullptr);
#ifdef EXV_ENABLE_BMFF
    // Present only when exiv2 was built with BMFF support.
    Exiv2::enableBMFF(true);
#endif
  });
}

namespace {

// Strict UTF-8 check. Lead bytes 0x80 to 0xC1 and 0xF5 and above are rejected at once, and an
// empty string passes.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // All continuation bytes must lie inside the string. A 3-byte lead at i needs i + 2 to be
    // below s.size().
    if (i + extra >= s.size())
      return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80)
        return false;
      // Example: E0 80 80 decodes to 0, below 0x800, so the check below rejects it as overlong.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// Strips spaces and NULs at both ends but not tabs; an all-blank string gives an empty one.
std::string Trimmed(std::string_view s) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\0'; };
  const auto begin = std::find_if(s.begin(), s.end(), notSpace);
  // base() of the reverse iterator points one past the last kept character.
  const auto end = std::find_if(s.rbegin(), s.rend(), notSpace).base();
  return begin < end ? std::string(begin, end) : std::string();
}

// The returned pointer points into `exif` and is valid only while it is unchanged.
const Exiv2::Exifdatum* FindExif(const Exiv2::ExifData& exif, const char* key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? nullptr : &*it;
}

const Exiv2::Xmpdatum* FindXmp(const Exiv2::XmpData& xmp, const char* key) {
  const auto it = xmp.findKey(Exiv2::XmpKey(key));
  return it == xmp.end() ? nullptr : &*it;
}

// The n-th number of a datum as a fraction: rationals as stored (unsigned ones without wrapping),
// integers over 1. nullopt for other types, a missing element or a zero denominator.
std::optional<Fraction> NumberAt(const Exiv2::Exifdatum& datum, long n) {
  // A negative n, or one at or past the element count, gives nullopt before any value is touched.
  if (n < 0 || datum.count() <= n)
    return std::nullopt;
  const Exiv2::Value& value = datum.value();
  Fraction f;
  if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&value)) {
    f = {u->value_.at(static_cast<size_t>(n)).first, u->value_.at(static_cast<size_t>(n)).second};
  } else if (const auto* s = dynamic_cast<const Exiv2::RationalValue*>(&value)) {
    f = {s->value_.at(static_cast<size_t>(n)).first, s->value_.at(static_cast<size_t>(n)).second};
  } else {
    switch (datum.typeId()) {
      case Exiv2::unsignedByte:
      case Exiv2::unsignedShort:
      case Exiv2::unsignedLong:
      case Exiv2::signedByte:
      case Exiv2::signedShort:
      case Exiv2::signedLong:
        // Integer types become n/1 through toLong.
        f = {datum.toLong(n), 1};
        break;
      default:
        return std::nullopt;
    }
  }
  if (f.den == 0)
    return std::nullopt;
  // The denominator is made positive so the sign lives in num: 3/-2 becomes -3/2. Positive and the
  // range checks rely on this.
  if (f.den < 0)
    f = {-f.num, -f.den};
  return f;
}

// Exceptions from exiv2 while finding or converting a datum become nullopt.
std::optional<Fraction> ExifNumber(const Exiv2::ExifData& exif, const char* key, long n = 0) {
  try {
    if (const Exiv2::Exifdatum* d = FindExif(exif, key))
      return NumberAt(*d, n);
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
  try {
    const Exiv2::Exifdatum* d = FindExif(exif, key);
    // Only ASCII-typed tags give text; any other type reads as empty.
    if (d == nullptr || d->typeId() != Exiv2::asciiString)
      return {};
    return CleanMetadataText(d->toString());
  } catch (const std::exception&) {
    return {};
  }
}

// A simple XMP property, the first item of an array, or the default language of an alternative.
std::string XmpText(const Exiv2::XmpData& xmp, const char* key) {
  try {
    const Exiv2::Xmpdatum* d = FindXmp(xmp, key);
    if (d == nullptr)
      return {};
    const Exiv2::Value& value = d->value();
    if (const auto* alt = dynamic_cast<const Exiv2::LangAltValue*>(&value)) {
      if (alt->value_.empty())
        return {};
      // The entries are keyed by language; without "x-default" the map's first entry is used.
      const auto def = alt->value_.find("x-default");
      return CleanMetadataText(def != alt->value_.end() ? def->second : alt->value_.begin()->second);
    }
    if (const auto* array = dynamic_cast<const Exiv2::XmpArrayValue*>(&value))
      return array->count() > 0 ? CleanMetadataText(array->toString(0)) : std::string();
    return CleanMetadataText(value.toString());
  } catch (const std::exception&) {
    return {};
  }
}

// "28/10", "2.8" or "200" as XMP writes numbers.
std::optional<Fraction> ParseFractionText(std::string_view text) {
  const std::string s = Trimmed(text);
  if (s.empty())
    return std::nullopt;
  const size_t slash = s.find('/');
  char* end = nullptr;
  // "28/10" gives 28/10 and "28/-10" gives -28/10. "28/0", "/10" and "2.8/1" are rejected, since
  // strtoll stops at the dot.
  if (slash != std::string::npos) {
    const std::string a = s.substr(0, slash);
    const std::string b = s.substr(slash + 1);
    const long long num = std::strtoll(a.c_str(), &end, 10);
    if (a.empty() || *end != '\0')
      return std::nullopt;
    const long long den = std::strtoll(b.c_str(), &end, 10);
    if (b.empty() || *end != '\0' || den == 0)
      return std::nullopt;
    return den < 0 ? Fraction{-num, -den} : Fraction{num, den};
  }
  const long long whole = std::strtoll(s.c_str(), &end, 10);
  if (*end == '\0')
    return Fraction{whole, 1};
  // Decimals are kept to millionths: "2.8" gives 2800000/1000000. The 1e12 cap keeps v * 1e6
  // within int64.
  const double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > 1e12)
    return std::nullopt;
  constexpr int64_t kScale = 1000000;
  return Fraction{static_cast<int64_t>(std::llround(v * kScale)), kScale};
}

std::optional<Fraction> XmpNumber(const Exiv2::XmpData& xmp, const char* key) {
  const std::string text = XmpText(xmp, key);
  return text.empty() ? std::nullopt : ParseFractionText(text);
}

// Needs a positive numerator; this assumes the positive denominator that NumberAt and
// ParseFractionText guarantee.
std::optional<double> Positive(std::optional<Fraction> f) {
  if (!f || f->num <= 0)
    return std::nullopt;
  const double v = f->Value();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<Fraction> FirstOf(std::optional<Fraction> a, std::optional<Fraction> b) {
  // EXIF wins over XMP, though both lookups have already run.
  return a ? a : b;
}

// APEX values some cameras write instead of the plain ones: Av = 2 log2 N, Tv = -log2 t.
std::optional<double> FNumberFromAperture(std::optional<Fraction> av) {
  // Example: Av 5 gives 2^2.5, about 5.66. The range keeps pow finite.
  if (!av || av->Value() < -2 || av->Value() > 64)
    return std::nullopt;
  return std::pow(2.0, av->Value() / 2.0);
}

std::optional<Fraction> ExposureFromShutter(std::optional<Fraction> tv) {
  if (!tv || tv->Value() < -16 || tv->Value() > 20)
    return std::nullopt;
  // Tv 8 gives t = 1/256, written 1/256; Tv -1 gives t = 2, written 20/10. Under a second the
  // result is 1/n, otherwise it is in tenths.
  const double t = std::pow(2.0, -tv->Value());
  if (t < 1.0)
    return Fraction{1, static_cast<int64_t>(std::llround(1.0 / t))};
  return Fraction{static_cast<int64_t>(std::llround(t * 10)), 10};
}

// Degrees, minutes and seconds of an EXIF GPS coordinate with its hemisphere letter.
std::optional<double> ExifCoordinate(const Exiv2::ExifData& exif, const char* key, const char* refKey,
                                     char negative, double limit) {
  // Accumulates D + M/60 + S/3600: 40, 26, 46 gives about 40.4461. Minutes or seconds may be
  // missing, but degrees may not.
  double degrees = 0;
  double unit = 1;
  for (long i = 0; i < 3; ++i) {
    const std::optional<Fraction> part = ExifNumber(exif, key, i);
    if (!part) {
      if (i == 0)
        return std::nullopt;
      break;
    }
    degrees += part->Value() / unit;
    unit *= 60;
  }
  const std::string ref = ExifText(exif, refKey);
  if (!std::isfinite(degrees) || degrees < 0 || degrees > limit)
    return std::nullopt;
  // A reference letter of 'S' or 'W', in either case, makes the value negative; an absent
  // reference leaves it positive.
  return (!ref.empty() && (ref[0] == negative || ref[0] == negative + ('a' - 'A'))) ? -degrees : degrees;
}

// XMP's "DDD,MM,SSk" or "DDD,MM.mmk", k one of N S E W.
std::optional<double> XmpCoordinate(const Exiv2::XmpData& xmp, const char* key, char negative, double limit) {
  // Example: "40,26.767N" gives hemisphere N and pieces 40 and 26.767, about 40.4461.
  std::string text = XmpText(xmp, key);
  if (text.size() < 2)
    return std::nullopt;
  const char hemisphere = text.back();
  text.pop_back();
  double degrees = 0;
  double unit = 1;
  size_t start = 0;
  for (int part = 0; part < 3 && start <= text.size(); ++part) {
    const size_t comma = text.find(',', start);
    const std::string piece =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const double v = std::strtod(piece.c_str(), &end);
    if (piece.empty() || *end != '\0' || !std::isfinite(v) || v < 0)
      return std::nullopt;
    degrees += v / unit;
    unit *= 60;
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  // No lower bound is needed, since every piece was checked to be nonnegative.
  if (degrees > limit)
    return std::nullopt;
  return (hemisphere == negative || hemisphere == negative + ('a' - 'A')) ? -degrees : degrees;
}

// Each field takes EXIF first and XMP second. Text, focal lengths, f-number and date are
// overwritten even when both are absent. Exposure, ISO, bias, GPS and orientation are set only
// when valid and otherwise keep what `m` already held.
void ReadFields(const Exiv2::ExifData& exif, const Exiv2::XmpData& xmp, PhotoMetadata& m) {
  m.make = ExifText(exif, "Exif.Image.Make");
  if (m.make.empty())
    m.make = XmpText(xmp, "Xmp.tiff.Make");
  m.model = ExifText(exif, "Exif.Image.Model");
  if (m.model.empty())
    m.model = XmpText(xmp, "Xmp.tiff.Model");
  m.lens = ExifText(exif, "Exif.Photo.LensModel");
  if (m.lens.empty())
    m.lens = XmpText(xmp, "Xmp.exifEX.LensModel");
  if (m.lens.empty())
    m.lens = XmpText(xmp, "Xmp.aux.Lens");

  m.focalLength =
      Positive(FirstOf(ExifNumber(exif, "Exif.Photo.FocalLength"), XmpNumber(xmp, "Xmp.exif.FocalLength")));
  m.focalLength35 = Positive(FirstOf(ExifNumber(exif, "Exif.Photo.FocalLengthIn35mmFilm"),
                                     XmpNumber(xmp, "Xmp.exif.FocalLengthIn35mmFilm")));
  m.fNumber = Positive(FirstOf(ExifNumber(exif, "Exif.Photo.FNumber"), XmpNumber(xmp, "Xmp.exif.FNumber")));
  // APEX ApertureValue is used only when no plain f-number was found.
  if (!m.fNumber)
    m.fNumber = FNumberFromAperture(
        FirstOf(ExifNumber(exif, "Exif.Photo.ApertureValue"), XmpNumber(xmp, "Xmp.exif.ApertureValue")));

  std::optional<Fraction> exposure =
      FirstOf(ExifNumber(exif, "Exif.Photo.ExposureTime"), XmpNumber(xmp, "Xmp.exif.ExposureTime"));
  if (!exposure)
    exposure = ExposureFromShutter(FirstOf(ExifNumber(exif, "Exif.Photo.ShutterSpeedValue"),
                                           XmpNumber(xmp, "Xmp.exif.ShutterSpeedValue")));
  // A zero or negative exposure is dropped.
  if (exposure && exposure->num > 0)
    m.exposureTime = exposure;

  // 65535 is what a camera writes when the sensitivity does not fit; the newer tag then has it.
  std::optional<Fraction> iso = ExifNumber(exif, "Exif.Photo.ISOSpeedRatings");
  if (!iso || iso->num >= 65535) {
    if (auto other = ExifNumber(exif, "Exif.Photo.RecommendedExposureIndex"))
      iso = other;
  }
  if (!iso)
    iso = XmpNumber(xmp, "Xmp.exif.ISOSpeedRatings");
  constexpr int64_t kHighestIso = 10000000;
  // Example: "200" from XMP parses as 200/1 and is kept, while "200.0" gives 200000000/1000000 and
  // is rejected because den is not 1.
  if (iso && iso->num > 0 && iso->den == 1 && iso->num <= kHighestIso)
    m.iso = iso->num;

  std::optional<Fraction> bias =
      FirstOf(ExifNumber(exif, "Exif.Photo.ExposureBiasValue"), XmpNumber(xmp, "Xmp.exif.ExposureBiasValue"));
  // Bias is kept only within plus or minus 64 EV.
  if (bias && std::fabs(bias->Value()) <= 64)
    m.exposureBias = bias;

  m.dateTimeOriginal = ParsePhotoDateTime(ExifText(exif, "Exif.Photo.DateTimeOriginal"));
  if (!m.dateTimeOriginal)
    m.dateTimeOriginal = ParsePhotoDateTime(XmpText(xmp, "Xmp.exif.DateTimeOriginal"));
  if (!m.dateTimeOriginal)
    m.dateTimeOriginal = ParsePhotoDateTime(XmpText(xmp, "Xmp.photoshop.DateCreated"));

  m.artist = ExifText(exif, "Exif.Image.Artist");
  if (m.artist.empty())
    m.artist = XmpText(xmp, "Xmp.dc.creator");
  m.copyright = ExifText(exif, "Exif.Image.Copyright");
  if (m.copyright.empty())
    m.copyright = XmpText(xmp, "Xmp.dc.rights");
  m.description = ExifText(exif, "Exif.Image.ImageDescription");
  if (m.description.empty())
    m.description = XmpText(xmp, "Xmp.dc.description");

  std::optional<double> lat =
      ExifCoordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S', 90);
  std::optional<double> lon =
      ExifCoordinate(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W', 180);
  // Both coordinates come from one source: if either EXIF coordinate fails, both are read from
  // XMP.
  if (!lat || !lon) {
    lat = XmpCoordinate(xmp, "Xmp.exif.GPSLatitude", 'S', 90);
    lon = XmpCoordinate(xmp, "Xmp.exif.GPSLongitude", 'W', 180);
  }
  if (lat && lon)
    m.gps = GpsPosition{*lat, *lon};

  // Only whole values 1 to 8 are taken; anything else leaves orientation as it was.
  if (const auto o = ExifNumber(exif, "Exif.Image.Orientation");
      o && o->den == 1 && o->num >= 1 && o->num <= 8)
    m.orientation = static_cast<int>(o->num);
}

void ReadFromImage(Exiv2::Image& image, PhotoMetadata& m) {
  // readMetadata throws on failure; ReadGuarded turns that into a note.
  image.readMetadata();
  // Sizes past int range are ignored and leave width and height as they were.
  if (image.pixelWidth() > 0 && image.pixelHeight() > 0 && image.pixelWidth() <= INT32_MAX &&
      image.pixelHeight() <= INT32_MAX) {
    m.width = static_cast<int>(image.pixelWidth());
    m.height = static_cast<int>(image.pixelHeight());
  }
  ReadFields(image.exifData(), image.xmpData(), m);
}

// HEIF and AVIF files are read by our own box reader: exiv2 0.27 misses the EXIF item of
// files as libheif writes them, and takes the size of whichever image it met last.
bool ReadBmff(const ReadAt& read, uint64_t size, PhotoMetadata& m) {
  // nullopt means the bytes are not HEIF or AVIF, and the caller falls back to exiv2.
  const std::optional<BmffMetadata> bmff = ReadBmffMetadata(read, size);
  if (!bmff)
    return false;
  // Taken as given, including 0 x 0 when the box reader found no size.
  m.width = bmff->width;
  m.height = bmff->height;
  Exiv2::ExifData exif;
  Exiv2::XmpData xmp;
  if (!bmff->exif.empty())
    Exiv2::ExifParser::decode(exif, bmff->exif.data(), static_cast<uint32_t>(bmff->exif.size()));
  if (!bmff->xmp.empty())
    (void)Exiv2::XmpParser::decode(xmp, std::string(bmff->xmp.begin(), bmff->xmp.end()));
  ReadFields(exif, xmp, m);
  // The file's own rotation is part of its picture: the EXIF orientation is not to be applied.
  m.orientation = 1;
  return true;
}

struct FileCloser {
  // unique_ptr calls the deleter only for a non-null pointer, so a failed fopen never reaches
  // fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// exiv2 throws for anything it dislikes: a type it does not know carries nothing for us, every
// other failure leaves a note and whatever was read before it.
template <typename Read>
void ReadGuarded(PhotoMetadata& m, Read read) noexcept {
  try {
    // PrepareExiv2 sits inside the try so that its own failures are reported too.
    PrepareExiv2();
    read();
  } catch (const Exiv2::AnyError& e) {
    if (e.code() == Exiv2::kerFileContainsUnknownImageType)
      return;
    m.note = kMetadataUnreadableNote;
    m.detail = e.what();
  } catch (const std::exception& e) {
    m.note = kMetadataUnreadableNote;
    m.detail = e.what();
  } catch (...) {
    m.note = kMetadataUnreadableNote;
    m.detail = "unknown failure";
  }
}

}  // namespace

// Cuts at the first NUL, caps input at 64 KiB, and decodes non-UTF-8 as GBK. Runs of whitespace
// and control characters fold to one space, ends are trimmed, and output stops at a character
// boundary within maxBytes.
std::string CleanMetadataText(std::string_view raw, size_t maxBytes) {
  const size_t nul = raw.find('\0');
  if (nul != std::string_view::npos)
    raw = raw.substr(0, nul);
  // Far more than any caption shows; keeps a hostile file from handing megabytes on.
  constexpr size_t kLongestRaw = 64 * 1024;
  raw = raw.substr(0, std::min(raw.size(), kLongestRaw));
  std::string text = IsValidUtf8(raw) ? std::string(raw) : GbkToUtf8(raw);
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  bool pendingSpace = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte (0xE4 gives 3) and is clamped to what remains.
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    len = std::min(len, text.size() - i);
    // C0 and C1 control characters and DEL count as white space.
    const bool c1 = c == 0xC2 && len == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (c <= ' ' || c == 0x7F || c1) {
      // A space is only pending after some output, so leading blanks vanish. Trailing blanks never
      // appear, because the space is written only before a next character.
      pendingSpace = !out.empty();
      i += len;
      continue;
    }
    const size_t need = len + (pendingSpace ? 1 : 0);
    // Example: maxBytes 5 with "abcd é" gives "abcd", since the space plus the 2-byte é would make
    // 7.
    if (out.size() + need > maxBytes)
      break;
    if (pendingSpace)
      out.push_back(' ');
    pendingSpace = false;
    out.append(text, i, len);
    i += len;
  }
  return out;
}

// Accepts a date with ':' or '-' separators, optionally followed by ' ' or 'T' and hours and
// minutes, then seconds after a ':'. Leading spaces are skipped and anything after the seconds is
// ignored.
std::optional<PhotoDateTime> ParsePhotoDateTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ')
    text.remove_prefix(1);
  // Returns -1 for a field past the end or a non-digit, which the range check below rejects.
  const auto number = [&](size_t at, size_t digits) -> int {
    if (at + digits > text.size())
      return -1;
    int v = 0;
    for (size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9')
        return -1;
      v = v * 10 + (text[i] - '0');
    }
    return v;
  };
  if (text.size() < 10)
    return std::nullopt;
  const char dateSep = text[4];
  if ((dateSep != ':' && dateSep != '-') || text[7] != dateSep)
    return std::nullopt;
  PhotoDateTime t;
  t.year = number(0, 4);
  t.month = number(5, 2);
  t.day = number(8, 2);
  if (text.size() > 10) {
    if (text[10] != ' ' && text[10] != 'T')
      return std::nullopt;
    if (text.size() < 16 || text[13] != ':')
      return std::nullopt;
    t.hour = number(11, 2);
    t.minute = number(14, 2);
    // Seconds are read only when a ':' follows the minutes; otherwise they stay as PhotoDateTime
    // sets them.
    if (text.size() >= 19 && text[16] == ':')
      t.second = number(17, 2);
  }
  // February allows 29 here; the leap-year test below narrows it.
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Cameras without a set clock write zeros or blanks: no date rather than 0000-00-00.
  if (t.year <= 0 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[t.month - 1] || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
    return std::nullopt;
  // Gregorian rule: divisible by 4 but not by 100, or divisible by 400.
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.month == 2 && t.day == 29 && !leap)
    return std::nullopt;
  return t;
}

// Never throws; a failure shows only as note and detail in the result.
PhotoMetadata ReadPhotoMetadata(const std::string& path) noexcept {
  PhotoMetadata m;
  try {
    // Set first so the name is there even when reading fails.
    m.fileName = std::filesystem::path(path).filename().string();
  } catch (...) {
  }
  ReadGuarded(m, [&] {
    {
      std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
      // Seeking to the end and calling ftello gives the size. If the seek fails, the file goes
      // straight to exiv2.
      if (file && fseeko(file.get(), 0, SEEK_END) == 0) {
        const off_t size = ftello(file.get());
        // Captures the raw FILE*, which is used only inside this block while the file is still
        // open.
        const ReadAt read = [f = file.get()](uint64_t offset, size_t bytes, uint8_t* out) {
          // Offsets are kept within off_t's signed range before the cast.
          return offset <= static_cast<uint64_t>(INT64_MAX) &&
                 fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                 std::fread(out, 1, bytes, f) == bytes;
        };
        // An empty file, or one that is not HEIF or AVIF, goes on to exiv2.
        if (size > 0 && ReadBmff(read, static_cast<uint64_t>(size), m))
          return;
      }
    }
    // A FileIo of our own: exiv2's open(path) would read "-" from stdin and fetch "http://…".
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path)));
    if (image.get() != nullptr)
      ReadFromImage(*image, m);
  });
  return m;
}

PhotoMetadata ReadPhotoMetadataMemory(std::span<const uint8_t> bytes) noexcept {
  PhotoMetadata m;
  // exiv2's open takes a long size. An empty buffer or one past INT32_MAX bytes returns default
  // metadata with no note.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
    return m;
  ReadGuarded(m, [&] {
    const ReadAt read = [bytes](uint64_t offset, size_t size, uint8_t* out) {
      // The offset is checked first, so bytes.size() - offset cannot wrap.
      if (offset > bytes.size() || size > bytes.size() - offset)
        return false;
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), size, out);
      return true;
    };
    // As with files, the box reader gets the first try and exiv2 only the rest.
    if (ReadBmff(read, bytes.size(), m))
      return;
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(bytes.data(), static_cast<long>(bytes.size()));
    if (image.get() != nullptr)
      ReadFromImage(*image, m);
  });
  return m;
}

}  // namespace ornalume

#pragma GCC diagnostic pop

// SPDX-License-Identifier: MIT
#include "compose/text/caption_template.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ascii_text.h"

namespace ornalume {

namespace {

struct FieldName {
  std::string_view name;
  std::string_view canonical;
};

// The names CaptionFieldNames lists and lookups return; matching ignores ASCII case.
constexpr std::array<std::string_view, 17> kCanonical = {
    "Make",    "Model",        "Lens",        "FocalLength",  "FocalLength35",
    "FNumber", "ExposureTime", "ISO",         "ExposureBias", "DateTimeOriginal",
    "Artist",  "Copyright",    "Description", "GPS",          "FileName",
    "Width",   "Height"};

// Other spellings, each mapped to a canonical name; "Date" also picks the short date format in
// FormatCaptionField.
constexpr std::array<FieldName, 5> kAliases = {{
    {"LensModel", "Lens"},
    {"FocalLengthIn35mmFilm", "FocalLength35"},
    {"ExposureBiasValue", "ExposureBias"},
    {"Date", "DateTimeOriginal"},
    {"ImageDescription", "Description"},
}};

constexpr std::string_view kDateFormat = "%Y-%m-%d";
constexpr std::string_view kDateTimeFormat = "%Y-%m-%d %H:%M:%S";

// "12", "4.3": one decimal, none when it is zero. The caller keeps v within a sane range.
std::string OneDecimal(double v) {
  // Rounds to tenths first, so 2.8 gives 28, then "2" and ".8". 12.04 gives 120 and plain "12".
  const long long tenths = std::llround(v * 10.0);
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    text.push_back('.');
    text.push_back(static_cast<char>('0' + std::llabs(tenths % 10)));
  }
  return text;
}

bool Sane(double v) {
  // Positive, finite and below 1e9, so the rounding in OneDecimal stays in range.
  return std::isfinite(v) && v > 0 && v < 1e9;
}

std::string TwoDigits(int v) {
  std::string s = std::to_string(v);
  if (s.size() < 2)
    s.insert(s.begin(), '0');
  return s;
}

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts years from March, so a leap day falls at a year's end. Trace for 1970-01-01: y 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  // Floors the division for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsSeparatorAt(std::string_view s, size_t i, size_t* length) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '|') {
    *length = 1;
    return true;
  }
  // substr clamps at the string's end, so a byte near the end just fails to match.
  if (s.substr(i, 2) == "\xC2\xB7") {  // ·
    *length = 2;
    return true;
  }
  if (s.substr(i, 3) == "\xE2\x80\xA2") {  // •
    *length = 3;
    return true;
  }
  return false;
}

// A group being put together: its text and whether its fields left it empty.
struct Group {
  // The group's expanded text; hasFields marks that a known field was expanded into it, and
  // anyFilled that one of them gave non-empty text.
  std::string text;
  bool hasFields = false;
  bool anyFilled = false;
  // A group without fields always shows. "f/{FNumber}" with no f-number has fields but none
  // filled, so it is dropped.
  bool Shown() const { return !hasFields || anyFilled; }
};

// Run's state builds up in the members, so each formatter serves one template; FormatCaption makes
// a fresh one per call.
class TemplateFormatter {
 public:
  TemplateFormatter(const PhotoMetadata& m, const FieldOverrides& o) : metadata_(m), overrides_(o) {}

  std::string Run(std::string_view t) {
    size_t i = 0;
    while (i < t.size()) {
      size_t len = 0;
      // Each separator ends the open group. Runs of separators collect in separator_, since
      // CloseGroup keeps it when the group is empty.
      if (IsSeparatorAt(t, i, &len)) {
        CloseGroup();
        separator_.append(t.substr(i, len));
        i += len;
        continue;
      }
      // "[[" is an escape, not an opener; a "[" with no close falls through to AppendOne as a
      // literal.
      if (t[i] == '[' && t.substr(i, 2) != "[[") {
        const size_t close = FindGroupEnd(t, i + 1);
        if (close != std::string_view::npos) {
          CloseGroup();
          // The bracketed text becomes one group, and AppendPiece does not look for separators, so
          // spaces inside it stay literal.
          AppendPiece(t.substr(i + 1, close - i - 1));
          CloseGroup();
          i = close + 1;
          continue;
        }
      }
      i = AppendOne(t, i);
    }
    CloseGroup();
    // With no group shown the caption is empty, separators included.
    if (!anyShown_)
      return {};
    // Example: " {Make} " with make Canon gives " Canon ".
    return leading_ + out_ + separator_;
  }

 private:
  // Where the bracket group opened before `from` closes: its first "]" that is not "]]" and not
  // inside a field; npos when it does not close.
  static size_t FindGroupEnd(std::string_view t, size_t from) {
    size_t i = from;
    while (i < t.size()) {
      // Escapes are skipped in pairs, so "]]" inside a group does not close it.
      if (t.substr(i, 2) == "]]" || t.substr(i, 2) == "{{" || t.substr(i, 2) == "}}" ||
          t.substr(i, 2) == "[[") {
        i += 2;
        continue;
      }
      if (t[i] == ']')
        return i;
      // A field is skipped whole, so "]" in its text does not close the group; a "{" with no "}"
      // leaves the group unclosed.
      if (t[i] == '{') {
        const size_t end = t.find('}', i + 1);
        if (end == std::string_view::npos)
          return std::string_view::npos;
        i = end + 1;
        continue;
      }
      ++i;
    }
    return std::string_view::npos;
  }

  void AppendPiece(std::string_view t) {
    size_t i = 0;
    while (i < t.size())
      i = AppendOne(t, i);
  }

  // Appends the literal character, escape or field at t[i] to the open group; returns where the
  // next one starts.
  size_t AppendOne(std::string_view t, size_t i) {
    const std::string_view two = t.substr(i, 2);
    // A doubled brace or bracket writes one of the character.
    if (two == "{{" || two == "}}" || two == "[[" || two == "]]") {
      group_.text.push_back(t[i]);
      return i + 2;
    }
    if (t[i] == '{') {
      const size_t end = t.find('}', i + 1);
      if (end != std::string_view::npos) {
        const std::string_view inside = t.substr(i + 1, end - i - 1);
        // "{Date:%d}" splits into name "Date" and format "%d"; without a colon the format is
        // empty.
        const size_t colon = inside.find(':');
        const std::string_view name = inside.substr(0, colon);
        const std::string_view format =
            colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
        if (auto value = FormatCaptionField(name, format, metadata_, overrides_)) {
          group_.hasFields = true;
          group_.anyFilled = group_.anyFilled || !value->empty();
          group_.text += *value;
        } else {
          // An unknown field stays as written, braces and all, and does not set hasFields, so it
          // counts as literal text.
          group_.text.append(t.substr(i, end - i + 1));
        }
        return end + 1;
      }
    }
    // A "{" with no "}" after it is a literal too.
    group_.text.push_back(t[i]);
    return i + 1;
  }

  void CloseGroup() {
    if (group_.text.empty() && !group_.hasFields)
      return;
    if (!seenGroup_) {
      // Set when the first group closes, whether or not it is shown.
      leading_ = std::move(separator_);
      seenGroup_ = true;
    }
    // Between groups shown, the separator in front of the later one; the one in front of a group
    // left out goes with it.
    if (group_.Shown()) {
      // Example: "{Make} {Lens} {ISO}" with no lens gives "Canon 100". The space before the hidden
      // Lens group is cleared below, and the one before ISO goes in.
      if (anyShown_)
        out_ += separator_;
      out_ += group_.text;
      anyShown_ = true;
    }
    separator_.clear();
    group_ = Group{};
  }

  const PhotoMetadata& metadata_;
  const FieldOverrides& overrides_;
  Group group_;
  std::string out_;
  std::string separator_;
  std::string leading_;
  bool seenGroup_ = false;
  bool anyShown_ = false;
};

std::optional<std::string> DateField(const std::optional<PhotoDateTime>& date, const std::string* override,
                                     std::string_view format) {
  // An override that parses as a date is reformatted; any other override is given as written.
  if (override != nullptr) {
    if (const auto parsed = ParsePhotoDateTime(*override))
      return FormatPhotoDateTime(*parsed, format);
    return *override;
  }
  // A missing date gives an empty string, not nullopt: the field is known, so its group can be
  // hidden.
  return date ? FormatPhotoDateTime(*date, format) : std::string();
}

}  // namespace

std::span<const std::string_view> CaptionFieldNames() {
  return kCanonical;
}

// Canonical names are tried before aliases. The view returned points into the static arrays, so it
// outlives the call.
std::string_view CanonicalFieldName(std::string_view name) {
  for (std::string_view c : kCanonical) {
    if (EqualsIgnoreAsciiCase(c, name))
      return c;
  }
  for (const FieldName& a : kAliases) {
    if (EqualsIgnoreAsciiCase(a.name, name))
      return a.canonical;
  }
  return {};
}

std::optional<FieldOverride> ParseFieldOverride(std::string_view text, std::string* error) {
  // Splits at the first '=', so the value may hold further '=' signs.
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    if (error != nullptr)
      *error = "expected FIELD=VALUE: " + std::string(text);
    return std::nullopt;
  }
  // Trims spaces only, not tabs.
  const auto trim = [](std::string_view s) {
    while (!s.empty() && s.front() == ' ')
      s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
      s.remove_suffix(1);
    return s;
  };
  const std::string_view name = trim(text.substr(0, eq));
  const std::string_view canonical = CanonicalFieldName(name);
  if (canonical.empty()) {
    if (error != nullptr)
      *error = "unknown field: " + std::string(name);
    return std::nullopt;
  }
  // The override is stored under its canonical name, the key FormatCaptionField looks it up by.
  return FieldOverride{std::string(canonical), std::string(trim(text.substr(eq + 1)))};
}

std::optional<std::string> FormatCaptionField(std::string_view field, std::string_view format,
                                              const PhotoMetadata& m, const FieldOverrides& overrides) {
  const std::string_view canonical = CanonicalFieldName(field);
  if (canonical.empty())
    return std::nullopt;
  const auto found = overrides.find(canonical);
  const std::string* override = found != overrides.end() ? &found->second : nullptr;
  if (canonical == "DateTimeOriginal") {
    // "Date" in any case takes the short default format; DateTimeOriginal takes date and time.
    const bool shortForm = EqualsIgnoreAsciiCase(field, "Date");
    return DateField(m.dateTimeOriginal, override,
                     !format.empty() ? format : (shortForm ? kDateFormat : kDateTimeFormat));
  }
  // Only the dates take a format; anything else with one is not a field we know.
  if (!format.empty() || field.find(':') != std::string_view::npos)
    return std::nullopt;
  // For non-date fields the override is used verbatim.
  if (override != nullptr)
    return *override;
  // A zero or negative size gives an empty field.
  const auto positive = [](int v) { return v > 0 ? std::to_string(v) : std::string(); };
  if (canonical == "Make")
    return m.make;
  if (canonical == "Model")
    return m.model;
  if (canonical == "Lens")
    return m.lens;
  if (canonical == "FocalLength")
    return m.focalLength ? FormatFocalLength(*m.focalLength) : std::string();
  if (canonical == "FocalLength35")
    return m.focalLength35 ? FormatFocalLength(*m.focalLength35) : std::string();
  if (canonical == "FNumber")
    return m.fNumber ? FormatFNumber(*m.fNumber) : std::string();
  if (canonical == "ExposureTime")
    return m.exposureTime ? FormatExposureTime(*m.exposureTime) : std::string();
  if (canonical == "ISO")
    return m.iso && *m.iso > 0 ? std::to_string(*m.iso) : std::string();
  if (canonical == "ExposureBias")
    return m.exposureBias ? FormatExposureBias(*m.exposureBias) : std::string();
  if (canonical == "Artist")
    return m.artist;
  if (canonical == "Copyright")
    return m.copyright;
  if (canonical == "Description")
    return m.description;
  if (canonical == "GPS")
    return m.gps ? FormatGps(*m.gps) : std::string();
  if (canonical == "FileName")
    return m.fileName;
  if (canonical == "Width")
    return positive(m.width);
  // Height is the one canonical name left.
  return positive(m.height);
}

std::string FormatCaption(std::string_view templ, const PhotoMetadata& metadata,
                          const FieldOverrides& overrides) {
  return TemplateFormatter(metadata, overrides).Run(templ);
}

std::string FormatFocalLength(double millimetres) {
  return Sane(millimetres) ? OneDecimal(millimetres) + "mm" : std::string();
}

std::string FormatFNumber(double f) {
  return Sane(f) ? "f/" + OneDecimal(f) : std::string();
}

std::string FormatExposureTime(Fraction seconds) {
  // A zero or negative numerator or denominator gives an empty text.
  if (seconds.num <= 0 || seconds.den <= 0)
    return {};
  const double t = seconds.Value();
  if (!Sane(t))
    return {};
  if (t >= 1.0) {
    const double whole = std::round(t);
    // Example: 2.5 gives "2.5s", 30/1 gives "30s", and 1.02, within 0.05 of 1, gives "1s".
    return (std::fabs(t - whole) < 0.05 ? std::to_string(static_cast<long long>(whole)) : OneDecimal(t)) +
           "s";
  }
  // Exact reciprocals: 1/250, and 2/500 as "1/250s" too.
  if (seconds.den % seconds.num == 0)
    return "1/" + std::to_string(seconds.den / seconds.num) + "s";
  const double reciprocal = 1.0 / t;
  const double n = std::round(reciprocal);
  // Example: 3/10 is 0.3 s, reciprocal 3.33, n 3. That is off by more than 1 percent and t is not
  // below 0.3, so it shows "0.3s".
  if (std::fabs(reciprocal - n) <= 0.01 * n || t < 0.3)
    return "1/" + std::to_string(static_cast<long long>(n)) + "s";
  // Between 0.3 s and 1 s cameras show tenths: 0.3, 0.4, 0.6, 0.8.
  return OneDecimal(t) + "s";
}

std::string FormatExposureBias(Fraction ev) {
  if (ev.den <= 0)
    return {};
  const double v = ev.Value();
  // The magnitude bound keeps llround in range.
  if (!std::isfinite(v) || std::fabs(v) > 1e6)
    return {};
  // Magnitudes under 0.05 round to zero; 1/3 gives "+0.3EV" and -2/3 gives "-0.7EV".
  if (std::llround(v * 10.0) == 0)
    return "0EV";
  std::string text(1, v > 0 ? '+' : '-');
  text += OneDecimal(std::fabs(v));
  text += "EV";
  return text;
}

std::string FormatGps(GpsPosition p) {
  if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::fabs(p.latitude) > 90 ||
      std::fabs(p.longitude) > 180)
    return {};
  const auto part = [](double degrees, char positive, char negative) {
    // Rounds to whole arc seconds before splitting, so 59.6 seconds carry into the minutes.
    // Example: 48.8566 gives 175884, that is 48°51'24".
    const long long total = std::llround(std::fabs(degrees) * 3600.0);
    return std::to_string(total / 3600) + "\xC2\xB0" + std::to_string(total % 3600 / 60) + "'" +
           std::to_string(total % 60) + "\"" + (degrees < 0 ? negative : positive);
  };
  return part(p.latitude, 'N', 'S') + " " + part(p.longitude, 'E', 'W');
}

std::string FormatPhotoDateTime(const PhotoDateTime& t, std::string_view format) {
  static constexpr std::array<std::string_view, 12> kMonths = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  static constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                                "Thursday", "Friday", "Saturday"};
  // The clamp guards only the month-name lookup; DaysFromCivil gets the raw month.
  const size_t month = static_cast<size_t>(std::clamp(t.month, 1, 12) - 1);
  // 1970-01-01 was a Thursday.
  const int64_t days = DaysFromCivil(t.year, t.month, t.day);
  // days % 7 is negative before 1970, so 7 is added; the 4 is Thursday's index. Days -1 gives 3, a
  // Wednesday.
  const size_t weekday = static_cast<size_t>(((days % 7) + 7 + 4) % 7);
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // A lone '%' at the end is copied.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out.push_back(format[i]);
      continue;
    }
    size_t k = i + 1;
    // '-' drops the padding: "%-d" gives "5" for the fifth. A trailing "%-" reaches the default
    // case and is copied.
    const bool bare = format[k] == '-';
    if (bare && k + 1 < format.size())
      ++k;
    const auto number = [&](int v) { out += bare ? std::to_string(v) : TwoDigits(v); };
    switch (format[k]) {
      case 'Y':
        out += std::to_string(t.year);
        break;
      case 'y':
        out += TwoDigits(t.year % 100);
        break;
      case 'm':
        number(t.month);
        break;
      case 'd':
        number(t.day);
        break;
      case 'e':
        if (t.day < 10 && !bare)
          out.push_back(' ');
        out += std::to_string(t.day);
        break;
      case 'H':
        number(t.hour);
        break;
      case 'I':
        number(hour12);
        break;
      case 'M':
        number(t.minute);
        break;
      case 'S':
        number(t.second);
        break;
      case 'p':
        out += t.hour < 12 ? "AM" : "PM";
        break;
      case 'j': {
        const int64_t yday = days - DaysFromCivil(t.year, 1, 1) + 1;
        std::string s = std::to_string(yday);
        // Pads to three digits: day 5 gives "005".
        out += bare ? s : std::string(3 - std::min<size_t>(3, s.size()), '0') + s;
        break;
      }
      case 'a':
        out += kWeekdays[weekday].substr(0, 3);
        break;
      case 'A':
        out += kWeekdays[weekday];
        break;
      case 'b':
        out += kMonths[month].substr(0, 3);
        break;
      case 'B':
        out += kMonths[month];
        break;
      case 'F':
        // The composites recurse with fixed formats.
        out += FormatPhotoDateTime(t, "%Y-%m-%d");
        break;
      case 'T':
        out += FormatPhotoDateTime(t, "%H:%M:%S");
        break;
      case 'R':
        out += FormatPhotoDateTime(t, "%H:%M");
        break;
      case 'D':
        out += FormatPhotoDateTime(t, "%m/%d/%y");
        break;
      case '%':
        out.push_back('%');
        break;
      default:
        // An unknown directive is copied as written, its '-' included.
        out.append(format.substr(i, k - i + 1));
        break;
    }
    // Leaves i on the directive's last character; the loop's ++i steps past it.
    i = k;
  }
  return out;
}

}  // namespace ornalume

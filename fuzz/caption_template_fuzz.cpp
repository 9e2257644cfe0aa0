// SPDX-License-Identifier: MIT
// Feeds arbitrary templates, field overrides and field values to the caption formatter. The first
// 64 bytes (when there are that many) become the photo's values, unchecked as a caller might pass
// them; the rest is "FIELD=VALUE" lines up to a line "--", then the template.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "compose/metadata/photo_metadata.h"
#include "compose/text/caption_template.h"

namespace {

template <typename T>
T Take(const uint8_t*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ornalume;
  PhotoMetadata m;
  m.make = "Make";
  m.model = "Model";
  constexpr size_t kValues = 64;
  if (size >= kValues) {
    const uint8_t* p = data;
    m.focalLength = Take<double>(p);
    m.fNumber = Take<double>(p);
    const int32_t num = Take<int32_t>(p);
    const int32_t den = Take<int32_t>(p);
    if (den != 0)
      m.exposureTime = Fraction{num, den};
    m.exposureBias = Fraction{Take<int32_t>(p), 3};
    m.iso = Take<int32_t>(p);
    PhotoDateTime t;
    t.year = Take<int16_t>(p);
    t.month = Take<int8_t>(p);
    t.day = Take<int8_t>(p);
    t.hour = Take<int8_t>(p);
    t.minute = Take<int8_t>(p);
    t.second = Take<int8_t>(p);
    m.dateTimeOriginal = t;
    m.gps = GpsPosition{Take<double>(p), Take<double>(p)};
    m.width = Take<int16_t>(p);
    m.height = Take<int16_t>(p);
    data += kValues;
    size -= kValues;
  }
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  FieldOverrides overrides;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line == "--")
      break;
    if (const auto o = ParseFieldOverride(line))
      overrides[o->field] = o->value;
  }
  (void)FormatCaption(rest, m, overrides);
  if (m.dateTimeOriginal)
    (void)FormatPhotoDateTime(*m.dateTimeOriginal, rest);
  return 0;
}

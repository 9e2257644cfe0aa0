// SPDX-License-Identifier: MIT
// Caption templates: literal text with the photo's own data in braces, e.g.
//   "{Model} · {Lens} · {FocalLength} {FNumber} {ExposureTime} ISO{ISO}"
// → "EOS R5 · RF50mm F1.8 · 50mm f/2.8 1/250s ISO200".
//
// Fields (names ignore letter case; aliases in parentheses):
//   {Make} {Model} {Lens} (LensModel) {FocalLength} "50mm" {FocalLength35} (FocalLengthIn35mmFilm)
//   "75mm" {FNumber} "f/2.8" {ExposureTime} "1/250s" {ISO} "200" {ExposureBias}
//   (ExposureBiasValue) "+0.7EV" {Date} "2024-05-01" {DateTimeOriginal} "2024-05-01 14:30:00"
//   {Artist} {Copyright} {Description} (ImageDescription) {GPS} "48°51'30"N 2°17'40"E"
//   {FileName} {Width} {Height}
// The date fields take a format after a colon, strftime-like: {Date:%Y年%-m月%-d日},
// {DateTimeOriginal:%d.%m.%Y %H:%M}; see FormatPhotoDateTime.
//
// A field the formatter does not know (or a format on a field that takes none) is shown as
// written, braces included.
//
// Groups: a template falls into groups separated by separators; a separator is a run of white
// space and the marks "·", "•" and "|" outside braces and brackets. Text in square brackets is one
// group, whatever it holds: "[ISO {ISO}]", "[拍摄于 {Date}]"; the brackets are not shown. A group
// that holds fields, all of them empty, is left out together with the separator in front of it
// (the first group shown takes none in front). Groups without fields are always shown. Leading
// and trailing separators stay when any group is shown. "{{", "}}", "[[" and "]]" give a literal
// brace or bracket.
//
// This header is a stable entry point for everything that writes the photo's data as text; it
// uses no Qt.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "compose/metadata/photo_metadata.h"

namespace ornalume {

// Fixed texts for fields that replace what the photo says (a manual lens, a film stock, a camera's
// display name), keyed by the canonical field name (see CanonicalFieldName). An empty text makes
// the field empty. A date override in a form ParsePhotoDateTime reads still takes formats.
using FieldOverrides = std::map<std::string, std::string, std::less<>>;

// The canonical names of every field, in the order a window lists them.
std::span<const std::string_view> CaptionFieldNames();
// The canonical name for a name or alias in any letter case ("lensmodel" -> "Lens", "Date" ->
// "DateTimeOriginal"); empty for a name no field has.
std::string_view CanonicalFieldName(std::string_view name);

// Reads "FIELD=VALUE" as the command line and the settings store write it; the field is
// canonical afterwards, spaces around the name and the value are dropped. nullopt (with a message in error)
// for a missing "=" or an unknown field.
struct FieldOverride {
  std::string field;
  std::string value;
};
std::optional<FieldOverride> ParseFieldOverride(std::string_view text, std::string* error = nullptr);

// Fills the template with the photo's data, overrides first.
std::string FormatCaption(std::string_view templ, const PhotoMetadata& metadata,
                          const FieldOverrides& overrides = {});

// One field's text (canonical name or alias, with an optional format), as the template would
// show it; nullopt for an unknown field.
std::optional<std::string> FormatCaptionField(std::string_view field, std::string_view format,
                                              const PhotoMetadata& metadata,
                                              const FieldOverrides& overrides = {});

// The formatting rules, one per kind of value.
std::string FormatFocalLength(double millimetres);  // "50mm", "4.3mm"
std::string FormatFNumber(double f);                // "f/2.8", "f/8"
// As photographers write them: "1/250s"; a fraction 1/n stays one, so does a value within a
// hundredth of 1/n; from 0.3 s on, other values are decimals ("0.3s", "1.3s"), whole seconds
// have no decimals ("2s", "30s"). Empty for a value not above zero.
std::string FormatExposureTime(Fraction seconds);
std::string FormatExposureBias(Fraction ev);  // "+0.7EV", "-1EV", "0EV"
std::string FormatGps(GpsPosition position);  // degrees, minutes, whole seconds, hemisphere
// strftime-like: %Y %y %m %d %e %H %I %M %S %p %j %a %A %b %B %F (%Y-%m-%d) %T (%H:%M:%S)
// %R (%H:%M) %D (%m/%d/%y) %%; "-" after "%" drops the leading zero (%-m, %-d, %-H, %-I).
// Names are English. Anything else after "%" is shown as written.
std::string FormatPhotoDateTime(const PhotoDateTime& t, std::string_view format);

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "app/photo_look_settings.h"

#include <cmath>

#include "app/settings_store.h"
#include "app/settings_table.h"

namespace ornalume {

// Every key is read from the store's unnamed section, and each number goes through
// ApplySimpleClamp with its own clamp kind before use.
PhotoLook ReadPhotoLook(TZTRegistryControl& store) {
  PhotoLook look;
  look.AutoOrient = store.ReadBool("", "AutoOrient", true);
  look.LogoScale = ApplySimpleClamp(SettingClamp::LogoScale, store.ReadInteger("", "LogoScale", 0));
  look.Text = ReadTextMark(store);
  look.Fields = ReadFieldOverrides(store);
  return look;
}

TextMark ReadTextMark(TZTRegistryControl& store) {
  TextMark mark;
  mark.Template = store.ReadString("", "TextTemplate", "");
  mark.Position = ApplySimpleClamp(SettingClamp::TextPosition, store.ReadInteger("", "TextPos", 7));
  // TextSize is stored in tenths: the default 30 reads as 3.0.
  mark.SizePercent = ApplySimpleClamp(SettingClamp::TextSize, store.ReadInteger("", "TextSize", 30)) / 10.0;
  const int32_t rgb = ApplySimpleClamp(SettingClamp::Colour, store.ReadInteger("", "TextColour", 0xFFFFFF));
  mark.Colour = {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                 static_cast<uint8_t>((rgb >> 16) & 0xFF)};
  mark.Opacity = ApplySimpleClamp(SettingClamp::Percent, store.ReadInteger("", "TextOpacity", 80));
  mark.Bold = store.ReadBool("", "TextBold", false);
  mark.Shadow = store.ReadBool("", "TextShadow", true);
  return mark;
}

void WriteTextMark(TZTRegistryControl& store, const TextMark& mark) {
  store.WriteString("", "TextTemplate", mark.Template);
  store.WriteInteger("", "TextPos", mark.Position);
  // Rounds back to tenths, so 3.04 is stored as 30; no clamp is applied on writing.
  store.WriteInteger("", "TextSize", static_cast<int32_t>(std::lround(mark.SizePercent * 10)));
  store.WriteInteger("", "TextColour", (mark.Colour.r << 16) | (mark.Colour.g << 8) | mark.Colour.b);
  store.WriteInteger("", "TextOpacity", mark.Opacity);
  store.WriteBool("", "TextBold", mark.Bold);
  store.WriteBool("", "TextShadow", mark.Shadow);
}

FieldOverrides ParseFieldOverrideLines(std::string_view text) {
  FieldOverrides overrides;
  // Splits on '\n' and drops one trailing '\r', so CRLF text reads the same. A trailing newline
  // leaves an empty remainder, which ends the loop. A later line for the same field replaces an
  // earlier one.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (const auto parsed = ParseFieldOverride(line))
      overrides[parsed->field] = parsed->value;
  }
  return overrides;
}

// Lines are joined with '\n' and no final newline, in the container's own iteration order and in
// the form ParseFieldOverrideLines reads back.
std::string FieldOverrideLines(const FieldOverrides& overrides) {
  std::string text;
  for (const auto& [field, value] : overrides) {
    if (!text.empty())
      text += '\n';
    text += field + "=" + value;
  }
  return text;
}

FieldOverrides ReadFieldOverrides(TZTRegistryControl& store) {
  return ParseFieldOverrideLines(store.ReadString("", "FieldOverrides", ""));
}

bool ReadTruePreview(TZTRegistryControl& store) {
  return store.ReadBool("", "TruePreview", true);
}

}  // namespace ornalume

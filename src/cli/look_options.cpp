// SPDX-License-Identifier: MIT
#include "cli/look_options.h"

#include <cstdlib>
#include <iostream>
#include <tuple>

#include "app/photo_look_settings.h"
#include "app/settings_table.h"

namespace ornalume::cli {

// Builds the PhotoLook a command renders with, starting from the stored settings and overlaying
// command-line options. DeclareLookOptions adds the orientation, logo-scale and text watermark
// options to a parser. LookFromOptions reads the stored look through ReadPhotoLook, applies
// orientation and logo scale, then hands the rest to ReadTextOptions. Each option replaces only
// the field it names, so anything not given keeps its stored value. An invalid or contradictory
// option prints one line on stderr and yields nullopt, discarding the partly changed look.
void DeclareLookOptions(ArgParser& parser) {
  parser
      .Flag("--auto-orient", "turn photos upright by their camera orientation (default: the stored setting)")
      .Flag("--no-auto-orient", "leave photos as stored, whatever their camera orientation")
      .Option("--logo-scale", "N",
              "draw the logo at N % of the photo's width, 0 at its own size (default: the stored setting)")
      .Option(
          "--text", "TEMPLATE",
          "text watermark from a template of the photo's data, e.g. \"{Model} {FNumber} {ExposureTime}\"; "
          "\"\" for none (default: the stored setting)")
      .Option("--text-pos", "0-7|tile", "text position as the logo's, or tiled across the photo")
      .Option("--text-size", "PCT", "text size in % of the photo's short side, 0.5 to 50")
      .Option("--text-colour", "#RRGGBB", "text colour")
      .Option("--text-opacity", "PCT", "text opacity 0 to 100")
      .Flag("--text-bold", "bold text")
      .Flag("--no-text-bold", "regular text")
      .Flag("--text-shadow", "text with a soft shadow")
      .Flag("--no-text-shadow", "text without a shadow")
      .Option("--text-font", "FAMILY", "a fontconfig family for the text (default sans-serif)")
      .Option("--set", "FIELD=VALUE",
              "a fixed text for a template field, replacing what each photo says (repeatable; when given, "
              "the stored field texts are not used)");
}

namespace {

// Returns false so that a check can report and bail out in a single return statement.
bool Fail(const std::string& command, const std::string& message) {
  std::cerr << "ornalume-cli " << command << ": " << message << "\n";
  return false;
}

bool ReadTextOptions(const ArgParser& parser, const std::string& command, PhotoLook& look) {
  TextMark& mark = look.Text;
  if (const auto text = parser.Value("--text"))
    mark.Template = *text;
  if (const auto pos = parser.Value("--text-pos")) {
    // n is computed before the tile test but is used only when the text is not tile.
    const auto n = ParseWholeNumber(*pos);
    if (*pos == "tile")
      mark.Position = kTextTiled;
    else if (n && *n >= 0 && *n <= 7)
      mark.Position = static_cast<int>(*n);
    else
      return Fail(command, "--text-pos must be a whole number from 0 to 7 or tile");
  }
  if (const auto size = parser.Value("--text-size")) {
    char* end = nullptr;
    const double v = std::strtod(size->c_str(), &end);
    // The end check rejects trailing text such as 12pt, and the negated range test also rejects
    // NaN.
    if (size->empty() || *end != '\0' || !(v >= kMinTextSize && v <= kMaxTextSize))
      return Fail(command, "--text-size must be a number from 0.5 to 50");
    mark.SizePercent = v;
  }
  if (const auto colour = parser.Value("--text-colour")) {
    const std::string& c = *colour;
    const bool hex =
        c.size() == 7 && c[0] == '#' && c.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex)
      return Fail(command, "--text-colour must be #RRGGBB");
    // The hex check above guarantees that stoul cannot throw here.
    const unsigned long rgb = std::stoul(c.substr(1), nullptr, 16);
    // The low byte is the last pair of digits, so #102030 fills the members in the order 0x30,
    // 0x20, 0x10.
    mark.Colour = {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                   static_cast<uint8_t>((rgb >> 16) & 0xFF)};
  }
  if (const auto opacity = parser.Value("--text-opacity")) {
    const auto n = ParseWholeNumber(*opacity);
    if (!n || *n < 0 || *n > 100)
      return Fail(command, "--text-opacity must be a whole number from 0 to 100");
    mark.Opacity = static_cast<int>(*n);
  }
  // Each tuple pairs an on flag and an off flag with the field they set. Giving both is an error;
  // giving neither keeps the stored value.
  for (const auto& [on, off, flag] : {std::tuple{"--text-bold", "--no-text-bold", &mark.Bold},
                                      std::tuple{"--text-shadow", "--no-text-shadow", &mark.Shadow}}) {
    if (parser.Has(on) && parser.Has(off))
      return Fail(command, std::string(on) + " and " + off + " exclude each other");
    if (parser.Has(on))
      *flag = true;
    if (parser.Has(off))
      *flag = false;
  }
  if (const auto font = parser.Value("--text-font"))
    mark.Font = *font;
  const std::vector<std::string> sets = parser.Values("--set");
  if (!sets.empty()) {
    // Any --set first drops every stored field text, so stored and given overrides never mix; a
    // repeated field keeps its last value.
    look.Fields.clear();
    for (const std::string& set : sets) {
      std::string error;
      const auto parsed = ParseFieldOverride(set, &error);
      if (!parsed)
        return Fail(command, "--set " + error);
      look.Fields[parsed->field] = parsed->value;
    }
  }
  return true;
}

}  // namespace

std::optional<PhotoLook> LookFromOptions(const ArgParser& parser, TZTRegistryControl& store,
                                         const std::string& command) {
  // This is checked first because otherwise the later --no-auto-orient branch would silently win
  // over --auto-orient.
  if (parser.Has("--auto-orient") && parser.Has("--no-auto-orient")) {
    std::cerr << "ornalume-cli " << command << ": --auto-orient and --no-auto-orient exclude each other\n";
    return std::nullopt;
  }
  PhotoLook look = ReadPhotoLook(store);
  if (parser.Has("--auto-orient"))
    look.AutoOrient = true;
  if (parser.Has("--no-auto-orient"))
    look.AutoOrient = false;
  if (const auto text = parser.Value("--logo-scale")) {
    const auto n = ParseWholeNumber(*text);
    // 0 is inside the range, so a scale of zero is accepted like any other.
    if (!n || *n < 0 || *n > kMaxLogoScale) {
      std::cerr << "ornalume-cli " << command << ": --logo-scale must be a whole number from 0 to "
                << kMaxLogoScale << "\n";
      return std::nullopt;
    }
    look.LogoScale = static_cast<int>(*n);
  }
  if (!ReadTextOptions(parser, command, look))
    return std::nullopt;
  return look;
}

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#include "cli/look_options.h"

#include <iostream>

#include "app/photo_look_settings.h"
#include "app/settings_table.h"

namespace ornalume::cli {

void DeclareLookOptions(ArgParser& parser) {
  parser
      .Flag("--auto-orient", "turn photos upright by their camera orientation (default: the stored setting)")
      .Flag("--no-auto-orient", "leave photos as stored, whatever their camera orientation")
      .Option("--logo-scale", "N",
              "draw the logo at N % of the photo's width, 0 at its own size (default: the stored setting)");
}

std::optional<PhotoLook> LookFromOptions(const ArgParser& parser, TZTRegistryControl& store,
                                         const std::string& command) {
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
    if (!n || *n < 0 || *n > kMaxLogoScale) {
      std::cerr << "ornalume-cli " << command << ": --logo-scale must be a whole number from 0 to "
                << kMaxLogoScale << "\n";
      return std::nullopt;
    }
    look.LogoScale = static_cast<int>(*n);
  }
  return look;
}

}  // namespace ornalume::cli

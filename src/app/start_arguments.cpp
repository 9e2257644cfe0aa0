// SPDX-License-Identifier: MIT
#include "app/start_arguments.h"

#include <filesystem>

namespace ornalume {

StartArguments ParseStartArguments(std::span<const std::string> args) {
  StartArguments parsed;
  // After a "--", every later argument, even "--help" or "/f", is taken as a photo; the "--"
  // itself is not kept.
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--version") {
      parsed.show_version = true;
    } else if (options && (arg == "--help" || arg == "-h")) {
      parsed.show_help = true;
    } else if (options && arg == "/f") {
      parsed.read_handoff = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      if (parsed.error.empty())
        parsed.error = "unknown option '" + arg + "'";
    } else if (!arg.empty()) {
      // The running copy we may hand these to started elsewhere; only absolute paths travel.
      std::error_code error;
      // Resolved against the current folder; if that fails the text is kept as given. Both are
      // normalised lexically, so "a/./b/../c.jpg" run in "/home/u" becomes "/home/u/a/c.jpg".
      // Empty arguments are dropped.
      const std::filesystem::path absolute = std::filesystem::absolute(arg, error);
      parsed.files.push_back((error ? std::filesystem::path(arg) : absolute).lexically_normal().string());
    }
  }
  return parsed;
}

std::string StartUsage() {
  return "usage: ornalume [/f] [PHOTO...]\n"
         "       ornalume --version | --help\n\n"
         "Decorates photos with frames and logos and exports them in batches.\n\n"
         "  PHOTO      photos to add to the list; if the program is already running they are\n"
         "             handed to the running copy\n"
         "  /f         also add the photos another program listed in the hand-off file\n"
         "  --version  print the version and exit\n"
         "  --help     print this help and exit\n\n"
         "The frame and logo library is the Skin and Logo folder beside the program when there is\n"
         "one, else $XDG_DATA_HOME/VeltOrnalume (default ~/.local/share/VeltOrnalume), filled from\n"
         "the installed samples on first start. 'ornalume-cli --help' lists the headless commands.\n";
}

}  // namespace ornalume

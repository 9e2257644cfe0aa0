// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <vector>

namespace ornalume {

// What the GUI program was asked for on its command line (Qt's own options already taken out).
struct StartArguments {
  bool show_version = false;
  bool show_help = false;
  bool read_handoff = false;       // "/f": read the hand-off file another program left
  std::vector<std::string> files;  // photos to add, made absolute against the starting folder
  std::string error;               // an unknown option; the program then stops with the usage
};

// "--version", "--help"/"-h", "/f" and photo files; "--" makes every later argument a file.
StartArguments ParseStartArguments(std::span<const std::string> args);

// The text of --help.
std::string StartUsage();

}  // namespace ornalume

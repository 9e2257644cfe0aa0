// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ornalume::cli {

// One subcommand: it parses its own arguments (refusing unknown options with exit 2), prints
// JSON lines on stdout and one-line errors on stderr, and returns the process exit code.
struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(std::span<const std::string> args);
};

// Every subcommand, in the order the help lists them.
std::span<const Command> AllCommands();

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ornalume::cli {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A small option parser: "--name value", "--name=value" and flags "--name". Every option a
// command accepts must be declared; anything else is refused. "--help" is always known.
class ArgParser {
 public:
  ArgParser(std::string usage, std::string description);

  ArgParser& Flag(std::string name, std::string help);
  ArgParser& Option(std::string name, std::string value_name, std::string help);
  // A positional argument, for the help text only.
  ArgParser& Positional(std::string name, std::string help);

  // Returns false and sets error on an unknown option or a missing value.
  bool Parse(std::span<const std::string> args, std::string& error);

  bool HelpRequested() const { return Has("--help"); }
  bool Has(std::string_view name) const;
  std::optional<std::string> Value(std::string_view name) const;  // the last one given
  std::vector<std::string> Values(std::string_view name) const;   // every one, in order
  const std::vector<std::string>& Positionals() const { return positionals_; }
  std::string Help() const;

 private:
  struct Declared {
    std::string name;
    std::string value_name;  // empty for a flag
    std::string help;
  };
  const Declared* Find(std::string_view name) const;

  std::string usage_;
  std::string description_;
  std::vector<Declared> declared_;
  std::vector<std::pair<std::string, std::string>> positional_help_;
  std::vector<std::pair<std::string, std::string>> given_;
  std::vector<std::string> positionals_;
};

enum class Positionals { kAllowed, kNone };

// Parses a command's arguments the way every command does: nullopt when the command goes on,
// otherwise its exit code after the help was printed (0) or a one-line error (2).
std::optional<int> ParseCommandLine(ArgParser& parser, std::span<const std::string> args,
                                    std::string_view command,
                                    Positionals positionals = Positionals::kAllowed);

// Parses an int strictly (whole text, in range); nullopt otherwise.
std::optional<long long> ParseWholeNumber(std::string_view text);

}  // namespace ornalume::cli

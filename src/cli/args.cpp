// SPDX-License-Identifier: MIT
#include "cli/args.h"

#include <charconv>
#include <iostream>

namespace ornalume::cli {

ArgParser::ArgParser(std::string usage, std::string description)
    : usage_(std::move(usage)), description_(std::move(description)) {
  // --help is declared before any command's options, so Help lists it first.
  Flag("--help", "show this help and exit");
}

ArgParser& ArgParser::Flag(std::string name, std::string help) {
  // Duplicates are not checked; Find returns the first entry declared under a name.
  declared_.push_back({std::move(name), {}, std::move(help)});
  return *this;
}

ArgParser& ArgParser::Option(std::string name, std::string value_name, std::string help) {
  declared_.push_back({std::move(name), std::move(value_name), std::move(help)});
  return *this;
}

ArgParser& ArgParser::Positional(std::string name, std::string help) {
  positional_help_.emplace_back(std::move(name), std::move(help));
  return *this;
}

const ArgParser::Declared* ArgParser::Find(std::string_view name) const {
  for (const Declared& s : declared_)
    if (s.name == name)
      return &s;
  return nullptr;
}

bool ArgParser::Parse(std::span<const std::string> args, std::string& error) {
  bool options_ended = false;
  // Each argument is either positional, a declared option, or an error. Once "--" is seen, every
  // later argument is positional.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Short spellings ("-o") are accepted only where a command declares them.
    const bool declared_short = !options_ended && arg.size() == 2 && arg[0] == '-' && Find(arg) != nullptr;
    // This route takes everything that is not a "--" spelling or a declared short one. A lone "-"
    // is positional, and so is any text not starting with '-'.
    if (!declared_short && (options_ended || arg.size() < 2 || arg.rfind("--", 0) != 0)) {
      if (!options_ended && arg.size() > 1 && arg[0] == '-' && arg != "-") {
        error = "unknown option '" + arg + "'";
        return false;
      }
      positionals_.push_back(arg);
      continue;
    }
    // "--" itself is not stored; it only switches the later arguments to positional.
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only the first '=' splits the argument: "--set=A=B" gives name "--set" and value "A=B".
    // "--out=" gives an empty value.
    if (const size_t eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const Declared* decl = Find(name);
    if (decl == nullptr) {
      error = "unknown option '" + name + "'";
      return false;
    }
    // An empty value_name marks a flag, so "--beside=1" is refused rather than ignored.
    if (decl->value_name.empty()) {
      if (inline_value) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      given_.emplace_back(name, "");
      continue;
    }
    if (inline_value) {
      given_.emplace_back(name, *inline_value);
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value even if it looks like an option: "--out --beside"
      // gives "--out" the value "--beside".
      given_.emplace_back(name, args[++i]);
    } else {
      error = "option '" + name + "' needs a value (" + decl->value_name + ")";
      return false;
    }
  }
  return true;
}

bool ArgParser::Has(std::string_view name) const {
  for (const auto& [n, v] : given_)
    if (n == name)
      return true;
  return false;
}

// Scans every given entry, so a repeated option yields its last value: "--ext a --ext b" gives
// "b".
std::optional<std::string> ArgParser::Value(std::string_view name) const {
  std::optional<std::string> last;
  for (const auto& [n, v] : given_)
    if (n == name)
      last = v;
  return last;
}

std::vector<std::string> ArgParser::Values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : given_)
    if (n == name)
      out.push_back(v);
  return out;
}

std::string ArgParser::Help() const {
  // The layout is the usage line, a blank line, the description, then "arguments:" only when
  // positionals were described, then "options:" with each help text on its own indented line.
  std::string text = "usage: " + usage_ + "\n\n" + description_ + "\n";
  if (!positional_help_.empty()) {
    text += "\narguments:\n";
    for (const auto& [n, h] : positional_help_)
      text += "  " + n + "\n      " + h + "\n";
  }
  text += "\noptions:\n";
  for (const Declared& s : declared_) {
    text += "  " + s.name + (s.value_name.empty() ? "" : " " + s.value_name) + "\n      " + s.help + "\n";
  }
  return text;
}

std::optional<int> ParseCommandLine(ArgParser& parser, std::span<const std::string> args,
                                    std::string_view command, Positionals positionals) {
  std::string error;
  // Parsing runs before the help check, so "--help --bogus" prints the unknown-option error and
  // exits 2 instead of showing the help.
  if (!parser.Parse(args, error)) {
    std::cerr << "ornalume-cli " << command << ": " << error << "\n";
    return kExitUsage;
  }
  if (parser.HelpRequested()) {
    std::cout << parser.Help();
    return kExitOk;
  }
  // The positional check comes after help, so "--help extra" still prints the help for a command
  // that takes no arguments.
  if (positionals == Positionals::kNone && !parser.Positionals().empty()) {
    std::cerr << "ornalume-cli " << command << ": takes no arguments\n";
    return kExitUsage;
  }
  return std::nullopt;
}

std::optional<long long> ParseWholeNumber(std::string_view text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  // from_chars accepts a leading '-' but not '+' or spaces. Trailing text such as "12a" leaves ptr
  // short of end. A value beyond long long sets ec. Every one of these cases yields nullopt.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty())
    return std::nullopt;
  return value;
}

}  // namespace ornalume::cli

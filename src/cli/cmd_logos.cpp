// SPDX-License-Identifier: MIT
#include <iostream>

#include "app/settings_store.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "library/logo_library.h"
#include "platform/collation.h"

namespace ornalume::cli {

// Runs the logos subcommand. It prints the logo list of the library's logo folder, one JSON line
// per entry with its index, and then one line with the default logo choice. That choice comes from
// the stored Logo, LogoPos and OnPic values together with the number of listed logos.
int RunLogos(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli logos [--library DIR]",
      "Lists the logo list (\"无\" first, then the logos sorted by name), then the default logo\n"
      "settings resolved from the settings store as the main window shows them.");
  parser.Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)");
  if (const auto exit = ParseCommandLine(parser, args, "logos", Positionals::kNone))
    return *exit;
  Collation collation;
  const std::vector<LogoEntry> logos =
      ListLogos(LogoFolderOf(LibraryFolder(parser.Value("--library"))), collation);

  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  // Missing values fall back to -1 for the logo, kLogoBottomRight for the position and true for
  // on-picture. ResolveLogoDefaults receives these along with the logo count.
  const int32_t logo = store.ReadInteger("", "Logo", -1);
  const int32_t position = store.ReadInteger("", "LogoPos", kLogoBottomRight);
  const bool on_picture = store.ReadBool("", "OnPic", true);
  const LogoChoice defaults = ResolveLogoDefaults(static_cast<int>(logos.size()), logo, position, on_picture);

  // The printed index is 0-based and counts entry 0.
  for (size_t i = 0; i < logos.size(); ++i) {
    JsonObject line;
    line.Add("index", static_cast<int64_t>(i)).Add("name", logos[i].name);
    // Entry 0 is printed without a "file" field; every later entry carries its file.
    if (i > 0)
      line.Add("file", logos[i].file);
    std::cout << line.Str() << "\n";
  }
  std::cout << JsonObject()
                   .Add("default_logo", defaults.LogoIndex)
                   .Add("default_pos", defaults.LogoPos)
                   .Add("on_pic", defaults.LogoInPic)
                   .Str()
            << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#include <iostream>

#include "app/handoff_file.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "platform/paths.h"

namespace ornalume::cli {

// Runs the handoff subcommand in one of two modes, picked by the first positional. "write" stores
// the remaining positionals as photo records. A lone "read" prints each record of an existing
// file. Anything else is a usage error.
int RunHandoff(std::span<const std::string> args) {
  ArgParser parser("ornalume-cli handoff (write [--file PATH] PHOTO... | read [--file PATH])",
                   "Writes a photo hand-off file for the given photo paths, or reads one and prints\n"
                   "{\"path\":...} per record as the program would add them to its photo list.");
  parser.Positional("write PHOTO...", "write a hand-off file naming these photos, in this order");
  parser.Positional("read", "print the records of a hand-off file");
  parser.Option("--file", "PATH", "the hand-off file (default: the temporary folder + ~mdflmm.tmp)");
  if (const auto exit = ParseCommandLine(parser, args, "handoff"))
    return *exit;
  const auto& positionals = parser.Positionals();
  // The default path is TempFolder() followed directly by kHandoffFileName, joined by plain string
  // concatenation.
  const std::string file = parser.Value("--file").value_or(TempFolder() + std::string(kHandoffFileName));
  // Every positional after "write" counts as a photo, kept in order. A bare "write" passes an
  // empty span, and the output then reports 0 records.
  if (!positionals.empty() && positionals[0] == "write") {
    std::span<const std::string> photos(positionals.begin() + 1, positionals.end());
    // WriteHandoffFile signals failure by returning a non-empty reason, which is printed after the
    // file name.
    if (std::string reason = WriteHandoffFile(file, photos); !reason.empty()) {
      std::cerr << "ornalume-cli handoff: cannot write " << file << ": " << reason << "\n";
      return kExitFailed;
    }
    std::cout << JsonObject().Add("file", file).Add("records", static_cast<int64_t>(photos.size())).Str()
              << "\n";
    return kExitOk;
  }
  // "read" must stand alone. For example, "read extra" does not match here and falls through to
  // the usage error.
  if (positionals.size() == 1 && positionals[0] == "read") {
    // Each path the reader passes to the callback becomes its own JSON line, in the order
    // delivered. The command then returns kExitOk.
    ReadHandoffFileContents(
        file, [](const std::string& path) { std::cout << JsonObject().Add("path", path).Str() << "\n"; });
    return kExitOk;
  }
  std::cerr << "ornalume-cli handoff: expected 'write PHOTO...' or 'read' (try --help)\n";
  return kExitUsage;
}

}  // namespace ornalume::cli

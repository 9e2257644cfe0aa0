// SPDX-License-Identifier: MIT
#include "cli/commands.h"

#include <array>
#include <iostream>

#include "cli/args.h"
#include "cli/json.h"
#include "platform/version.h"

namespace ornalume::cli {

namespace {

// Holds the table of subcommands the CLI dispatches to, plus version, the one command small enough
// to live here. RunVersion refuses any positional through ParseCommandLine and prints the name and
// build version as one JSON line. AllCommands returns a span over a static array, so callers may
// keep it for the life of the program. Each entry pairs a name and help summary with the function
// that parses that command's arguments and returns its exit code.
int RunVersion(std::span<const std::string> args) {
  ArgParser parser("ornalume-cli version", "Prints the program's name and version.");
  if (const auto exit = ParseCommandLine(parser, args, "version", Positionals::kNone))
    return *exit;
  std::cout << JsonObject().Add("name", "VeltOrnalume").Add("version", ORNALUME_VERSION).Str() << "\n";
  return kExitOk;
}

}  // namespace

// Commands declared in their own files.
int RunProbe(std::span<const std::string> args);
int RunConvert(std::span<const std::string> args);
// (each subsystem's commands live beside this table, one file per command)
int RunFrames(std::span<const std::string> args);
int RunLogos(std::span<const std::string> args);
int RunHandoff(std::span<const std::string> args);
int RunSettings(std::span<const std::string> args);
int RunRender(std::span<const std::string> args);
int RunBatch(std::span<const std::string> args);
int RunThumbnail(std::span<const std::string> args);

std::span<const Command> AllCommands() {
  // The order of entries is the order the help lists them, so a new command goes where it should
  // appear.
  static constexpr std::array kCommands = {
      Command{"version", "print the program's name and version", &RunVersion},
      Command{"frames", "list the frame catalogue as JSON lines", &RunFrames},
      Command{"logos", "list the logo list and the default logo settings", &RunLogos},
      Command{"handoff", "write or read a photo hand-off file", &RunHandoff},
      Command{"settings", "list, read or write the settings store", &RunSettings},
      Command{"probe", "recognise a picture file and print its header values", &RunProbe},
      Command{"render", "compose one photo with a frame and a logo through the render pipeline", &RunRender},
      Command{"batch", "export a list of photos with frames and logos, as the main window's run does",
              &RunBatch},
      Command{"convert", "decode a picture as the program does and write it as PNG, BMP or JPEG",
              &RunConvert},
      Command{"thumbnail", "write a photo's or a frame's thumbnail as the main window shows it",
              &RunThumbnail},
  };
  // The span refers to the static array without copying it.
  return kCommands;
}

}  // namespace ornalume::cli

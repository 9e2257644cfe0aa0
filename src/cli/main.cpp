// SPDX-License-Identifier: MIT
// ornalume-cli: the headless front end over the same engine the windows use.
#include <iostream>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/commands.h"

namespace {

// Prints the general usage and then each command's name and summary, in the order AllCommands
// returns them. main sends it to standard error when no command is given and to standard output
// when help is asked for.
void PrintUsage(std::ostream& out) {
  out << "usage: ornalume-cli COMMAND [OPTIONS]\n\n"
         "Decorates photos with frames and logos from a frame library, without a display.\n"
         "Every command prints JSON lines on stdout; 'ornalume-cli COMMAND --help' describes it.\n"
         "Without --library, commands use the program's frame library: Skin/ and Logo/ beside it,\n"
         "else $XDG_DATA_HOME/VeltOrnalume (seeded from the installed samples on first use).\n"
         "'ornalume-cli --version' prints the version.\n\n"
         "commands:\n";
  for (const auto& c : ornalume::cli::AllCommands())
    out << "  " << c.name << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ornalume::cli;
  // Drops the program's own name, so args[0] is the command and everything after it belongs to
  // that command.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (args[0] == "--version") {
    std::cout << "ornalume-cli (VeltOrnalume) " << ORNALUME_VERSION << "\n";
    return kExitOk;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(std::cout);
    return kExitOk;
  }
  // Finds the command by exact name and runs it with the arguments that follow it. A
  // std::exception thrown by the command becomes a one-line message and kExitFailed, so it does
  // not end the process.
  for (const auto& c : AllCommands()) {
    if (c.name == args[0]) {
      try {
        return c.run(std::span<const std::string>(args).subspan(1));
      } catch (const std::exception& e) {
        std::cerr << "ornalume-cli " << c.name << ": " << e.what() << "\n";
        return kExitFailed;
      }
    }
  }
  std::cerr << "ornalume-cli: unknown command '" << args[0] << "' (try --help)\n";
  return kExitUsage;
}

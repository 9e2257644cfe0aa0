// SPDX-License-Identifier: MIT
#include <iostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "compose/codec/image_header.h"

namespace ornalume::cli {

// Runs the probe subcommand. ReadImageHeader identifies FILE by its content, and the header's
// type, size and sample layout are printed as one JSON line.
int RunProbe(std::span<const std::string> args) {
  ArgParser parser("ornalume-cli probe FILE",
                   "Recognises a picture file by its content and prints its header values.");
  parser.Positional("FILE", "the picture file");
  if (const auto exit = ParseCommandLine(parser, args, "probe"))
    return *exit;
  if (parser.Positionals().size() != 1) {
    std::cerr << "ornalume-cli probe: expects exactly one FILE\n";
    return kExitUsage;
  }
  const std::string& path = parser.Positionals()[0];
  const ImageHeader header = ReadImageHeader(path);
  // An unrecognised file returns kExitFailed rather than kExitUsage, because the arguments
  // themselves were valid.
  if (header.type == ImageFileType::Unknown) {
    std::cerr << "ornalume-cli probe: " << path << ": not a recognised picture file\n";
    return kExitFailed;
  }
  std::cout << JsonObject()
                   .Add("type", ImageFileTypeName(header.type))
                   .Add("width", header.width)
                   .Add("height", header.height)
                   .Add("bits_per_sample", header.bits_per_sample)
                   .Add("samples_per_pixel", header.samples_per_pixel)
                   .Str()
            << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli

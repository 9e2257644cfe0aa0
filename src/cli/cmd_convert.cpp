// SPDX-License-Identifier: MIT
#include <iostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/output_file.h"
#include "compose/codec/image_reader.h"

namespace ornalume::cli {

int RunConvert(std::span<const std::string> args) {
  ArgParser parser("ornalume-cli convert IN OUT [--scale 1|2|4|8] [--quality N]",
                   "Decodes IN as the program loads photos and writes OUT by its extension: .png "
                   "(lossless), .bmp or .jpg (the program's output writers).");
  parser.Positional("IN", "the picture to read; the reader follows its extension")
      .Positional("OUT", "the file to write (.png, .bmp, .jpg)")
      .Option("--scale", "D", "JPEG decode scale denominator: 1, 2, 4 or 8 (default 1)")
      .Option("--quality", "N", "JPEG output quality 1-100 (default 95)");
  if (const auto exit = ParseCommandLine(parser, args, "convert"))
    return *exit;
  if (parser.Positionals().size() != 2) {
    std::cerr << "ornalume-cli convert: expects IN and OUT\n";
    return kExitUsage;
  }
  long long scale = 1;
  if (auto v = parser.Value("--scale")) {
    auto n = ParseWholeNumber(*v);
    if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) {
      std::cerr << "ornalume-cli convert: --scale must be 1, 2, 4 or 8\n";
      return kExitUsage;
    }
    scale = *n;
  }
  long long quality = 95;
  if (auto v = parser.Value("--quality")) {
    auto n = ParseWholeNumber(*v);
    if (!n || *n < 1 || *n > 100) {
      std::cerr << "ornalume-cli convert: --quality must be a whole number from 1 to 100\n";
      return kExitUsage;
    }
    quality = *n;
  }
  const std::string& in = parser.Positionals()[0];
  const std::string& out = parser.Positionals()[1];
  if (!OutputKindFor(out)) {
    std::cerr << "ornalume-cli convert: " << out << ": the output must end in .png, .bmp or .jpg\n";
    return kExitUsage;
  }

  RasterImage image;
  SourceInfo source;
  CodecResult result = DecodeImage(in, image, static_cast<int>(scale), &source);
  if (!result.ok()) {
    std::cerr << "ornalume-cli convert: " << result.message << "\n";
    return kExitFailed;
  }
  result = WritePictureFile(out, image, source, static_cast<int>(quality));
  if (!result.ok()) {
    std::cerr << "ornalume-cli convert: " << result.message << "\n";
    return kExitFailed;
  }
  std::cout << JsonObject()
                   .Add("input", in)
                   .Add("output", out)
                   .Add("width", image.Width())
                   .Add("height", image.Height())
                   .Str()
            << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli

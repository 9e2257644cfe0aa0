// SPDX-License-Identifier: MIT
#include <iostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/encode_options.h"
#include "cli/json.h"
#include "cli/output_file.h"
#include "compose/codec/image_reader.h"

namespace ornalume::cli {

// Runs the convert subcommand. It checks every argument and encoder option before touching a file,
// then decodes IN, writes OUT in the format its extension picks, and prints one JSON line.
// Argument errors return kExitUsage; a failed decode or write returns kExitFailed.
int RunConvert(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli convert IN OUT [--scale 1|2|4|8] [--quality N] [--lossless] [--png-level N] "
      "[--avif-speed N]",
      "Decodes IN as the program loads photos and writes OUT by its extension with the program's output\n"
      "writers: .png (lossless), .bmp, .jpg, .webp, .avif, .tif (lossless, Deflate) or .jxl.");
  parser.Positional("IN", "the picture to read; the reader follows its extension")
      .Positional("OUT", std::string("the file to write (") + kOutputExtensionsText + ")")
      .Option("--scale", "D", "JPEG decode scale denominator: 1, 2, 4 or 8 (default 1)");
  DeclareEncodeOptions(parser, TypeDefaultsText());
  // ParseCommandLine hands back an exit code when the command must stop at this point, such as on
  // a parse error, and that code is returned unchanged.
  if (const auto exit = ParseCommandLine(parser, args, "convert"))
    return *exit;
  if (parser.Positionals().size() != 2) {
    std::cerr << "ornalume-cli convert: expects IN and OUT\n";
    return kExitUsage;
  }
  long long scale = 1;
  if (auto v = parser.Value("--scale")) {
    auto n = ParseWholeNumber(*v);
    // Only the four listed denominators pass. For example "3", "16" or "two" each print this
    // message and end with a usage error.
    if (!n || (*n != 1 && *n != 2 && *n != 4 && *n != 8)) {
      std::cerr << "ornalume-cli convert: --scale must be 1, 2, 4 or 8\n";
      return kExitUsage;
    }
    scale = *n;
  }
  const std::optional<EncodeOptionValues> encode = ReadEncodeOptions(parser, "convert");
  if (!encode)
    return kExitUsage;
  const std::string& in = parser.Positionals()[0];
  const std::string& out = parser.Positionals()[1];
  // The format comes from OUT's extension alone and is checked before decoding, so a bad output
  // name fails without IN being read.
  const std::optional<OutputFormat> format = OutputFormatForPath(out);
  if (!format) {
    std::cerr << "ornalume-cli convert: " << out << ": the output must end in " << kOutputExtensionsText
              << "\n";
    return kExitUsage;
  }
  // MisplacedEncodeOption returns an empty string when every given encoder option fits the chosen
  // format. Otherwise it returns the message to print.
  if (const std::string misplaced = MisplacedEncodeOption(*encode, *format); !misplaced.empty()) {
    std::cerr << "ornalume-cli convert: " << misplaced << "\n";
    return kExitUsage;
  }

  RasterImage image;
  SourceInfo source;
  // The cast keeps the value because scale can only be 1, 2, 4 or 8 here. DecodeImage fills source
  // as well as image, and source is passed on to the writer below.
  CodecResult result = DecodeImage(in, image, static_cast<int>(scale), &source);
  if (!result.ok()) {
    std::cerr << "ornalume-cli convert: " << result.message << "\n";
    return kExitFailed;
  }
  // The last argument is true only when --png-level was not given on the command line.
  result = WritePictureFile(out, image, source, SettingsFromOptions(*encode, *format), !encode->pngLevel);
  if (!result.ok()) {
    std::cerr << "ornalume-cli convert: " << result.message << "\n";
    return kExitFailed;
  }
  // Width and height are those of the decoded image, which is the image that was written.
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

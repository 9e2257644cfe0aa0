// SPDX-License-Identifier: MIT
#include <iostream>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "cli/output_file.h"
#include "compose/photo_loader.h"
#include "compose/render_pipeline.h"
#include "compose/rotate.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"

namespace ornalume::cli {

namespace {

constexpr int kExitPhotoNotLoaded = 3;

std::optional<long long> RangedNumber(const ArgParser& parser, std::string_view name, long long low,
                                      long long high, long long fallback, bool& bad) {
  const auto text = parser.Value(name);
  if (!text)
    return fallback;
  const auto n = ParseWholeNumber(*text);
  if (!n || *n < low || *n > high) {
    std::cerr << "ornalume-cli render: " << name << " must be a whole number from " << low << " to " << high
              << "\n";
    bad = true;
    return std::nullopt;
  }
  return n;
}

}  // namespace

int RunRender(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli render PHOTO -o OUT [--library DIR] [--frame REF] [--logo INDEX] [--pos 0-7] "
      "[--on-border]\n"
      "                    [--rotate 0-3] [--preview] [--filter none|lanczos3]",
      "Loads PHOTO (at full resolution, or as the preview does with --preview), turns it, composes it\n"
      "with a frame and a logo through the render pipeline and writes the canvas to OUT by its\n"
      "extension (.png, .bmp, .jpg), whatever the render's result code. Prints\n"
      "{\"result\":…,\"width\":…,\"height\":…,\"preview_scale\":…}. Exit 0 when OUT was written, 3 when the\n"
      "photo could not be loaded, 2 for wrong arguments.");
  parser.Positional("PHOTO", "the photo to render; its reader follows its extension")
      .Option("-o", "OUT", "the file to write (.png, .bmp or .jpg)")
      .Option("--output", "OUT", "same as -o")
      .Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)")
      .Option("--frame", "REF", "frame reference: -1 unassigned (default), 0 none, n >= 1 catalogue entry n")
      .Option("--logo", "INDEX", "logo list index: 0 none (default), n >= 1 the n-th logo")
      .Option("--pos", "0-7", "logo position, 0 top left … 7 bottom right (default 7)")
      .Flag("--on-border", "place the logo relative to the whole canvas instead of the photo")
      .Option("--rotate", "0-3",
              "0 none (default), 1 a quarter turn clockwise, 2 a half turn, 3 anticlockwise")
      .Flag("--preview", "decode as the preview does (reduced JPEG scale for large photos)")
      .Option("--filter", "none|lanczos3",
              "resampling of stretched overlay frames (default none, as the "
              "preview before the first batch run)")
      .Option("--quality", "N", "JPEG output quality 1-100 (default 95)");
  if (const auto exit = ParseCommandLine(parser, args, "render"))
    return *exit;
  auto out = parser.Value("-o");
  if (!out)
    out = parser.Value("--output");
  if (parser.Positionals().size() != 1 || !out) {
    std::cerr << "ornalume-cli render: expects one PHOTO and -o OUT\n";
    return kExitUsage;
  }
  if (!OutputKindFor(*out)) {
    std::cerr << "ornalume-cli render: " << *out << ": the output must end in .png, .bmp or .jpg\n";
    return kExitUsage;
  }
  bool bad = false;
  const auto frame = RangedNumber(parser, "--frame", -1, INT32_MAX, -1, bad);
  const auto logo = RangedNumber(parser, "--logo", 0, INT32_MAX, 0, bad);
  const auto pos = RangedNumber(parser, "--pos", 0, 7, 7, bad);
  const auto rotate = RangedNumber(parser, "--rotate", 0, 3, 0, bad);
  const auto quality = RangedNumber(parser, "--quality", 1, 100, 95, bad);
  int reFilter = 0;
  if (const auto filter = parser.Value("--filter")) {
    if (*filter == "lanczos3") {
      reFilter = 1;
    } else if (*filter != "none") {
      std::cerr << "ornalume-cli render: --filter must be none or lanczos3\n";
      bad = true;
    }
  }
  if (bad)
    return kExitUsage;

  const std::string libraryFolder = LibraryFolder(parser.Value("--library"));
  Collation collation;
  FrameCatalogue catalogue;
  (void)LoadFrameCatalogue(catalogue, SkinFolderOf(libraryFolder), collation);
  const std::vector<LogoEntry> logos = ListLogos(LogoFolderOf(libraryFolder), collation);
  if (*frame > static_cast<long long>(catalogue.Count())) {
    std::cerr << "ornalume-cli render: --frame " << *frame << " is past the catalogue's " << catalogue.Count()
              << " frames\n";
    return kExitUsage;
  }

  const std::string& photo = parser.Positionals()[0];
  WorkImages work;
  RenderContext context;
  context.Resample = {reFilter, 2};
  SourceInfo source;
  unsigned previewScale = 1;
  if (parser.Has("--preview")) {
    PreviewPhotoState state;
    const PreviewLoadOutcome load = LoadPreviewPhoto(state, work, {photo, 0, 1, static_cast<int>(*rotate)});
    if (load.code != kPreviewLoaded) {
      std::cout << JsonObject().Add("load_result", load.code).Str() << "\n";
      std::cerr << "ornalume-cli render: " << photo << ": " << kLoadFailedStatus << "\n";
      return kExitPhotoNotLoaded;
    }
    previewScale = state.PreviewScale;
  } else {
    const CodecResult load = LoadPhotoFull(photo, work.Bitmap_Image, &source);
    if (!load.ok() || !RotateQuarterTurns(work.Bitmap_Image, static_cast<int>(*rotate))) {
      std::cout << JsonObject().Add("load_result", kPreviewDecodeFailed).Str() << "\n";
      std::cerr << "ornalume-cli render: " << (load.ok() ? photo + ": cannot turn the photo" : load.message)
                << "\n";
      return kExitPhotoNotLoaded;
    }
  }

  const LibraryView library{&catalogue, SkinFolderOf(libraryFolder), LogoFolderOf(libraryFolder), &logos};
  const int result =
      RenderPhoto(work, context, library, static_cast<FrameRef>(*frame), static_cast<LogoRef>(*logo),
                  static_cast<LogoPosition>(*pos), !parser.Has("--on-border"));
  const CodecResult written =
      WriteOutputFile(*out, context.CompositionCanvas, source, static_cast<int>(*quality));
  if (!written.ok()) {
    std::cerr << "ornalume-cli render: " << written.message << "\n";
    return kExitFailed;
  }
  std::cout << JsonObject()
                   .Add("result", result)
                   .Add("width", context.CompositionCanvas.Width())
                   .Add("height", context.CompositionCanvas.Height())
                   .Add("preview_scale", previewScale)
                   .Str()
            << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli

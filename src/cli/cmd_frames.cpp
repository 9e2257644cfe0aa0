// SPDX-License-Identifier: MIT
#include <iostream>
#include <stdexcept>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "library/frame_catalogue.h"
#include "platform/collation.h"

namespace ornalume::cli {

namespace {

// Formats an IntPair as a bare JSON array so that AddRaw can insert it unquoted. For example,
// first 4 and second -7 give "[4,-7]".
std::string Pair(const IntPair& p) {
  std::string json(1, '[');
  json.append(std::to_string(p.first)).append(1, ',').append(std::to_string(p.second)).append(1, ']');
  return json;
}

}  // namespace

// Runs the frames subcommand. It loads the catalogue from the library's skin folder, applies any
// --love or --unlove, and then prints every frame as one JSON line. A missing folder or a failed
// load returns kExitFailed; a bad REF returns kExitUsage.
int RunFrames(std::span<const std::string> args) {
  ArgParser parser("ornalume-cli frames [--library DIR] [--love REF | --unlove REF]",
                   "Lists the frame catalogue in catalogue order, one JSON object per frame.\n"
                   "--love and --unlove first mark or unmark frame REF as a favourite in its side\n"
                   "file, as the frame tree's menu does.");
  parser.Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)");
  parser.Option("--love", "REF", "make frame REF (1 = the first) a favourite");
  parser.Option("--unlove", "REF", "make frame REF no longer a favourite");
  // Positionals::kNone makes the command accept no positional arguments.
  if (const auto exit = ParseCommandLine(parser, args, "frames", Positionals::kNone))
    return *exit;
  const std::string skin_folder = SkinFolderOf(LibraryFolder(parser.Value("--library")));
  Collation collation;
  FrameCatalogue catalogue;
  // Only CatalogueLoadOutcome::Done lets the command go on. Each of the other two outcomes ends it
  // with its own message.
  switch (LoadFrameCatalogue(catalogue, skin_folder, collation)) {
    case CatalogueLoadOutcome::NoSkinFolder:
      std::cerr << "ornalume-cli frames: no frame folder " << skin_folder << "\n";
      return kExitFailed;
    case CatalogueLoadOutcome::NoStorage:
      std::cerr << "ornalume-cli frames: out of memory for the catalogue\n";
      return kExitFailed;
    case CatalogueLoadOutcome::Done:
      break;
  }
  // --love is handled before --unlove. So if both name the same frame, the unlove is written last
  // and the frame ends up not a favourite.
  for (const bool love : {true, false}) {
    const auto ref = parser.Value(love ? "--love" : "--unlove");
    if (!ref)
      continue;
    size_t index = 0;
    try {
      size_t used = 0;
      // REF is 1-based, so "3" selects index 2. Trailing text fails the used != size check: for
      // "3x", used is 1 but the size is 2. std::stol's invalid_argument and out_of_range, and the
      // out_of_range thrown below, all derive from std::logic_error, so the one catch reports
      // every bad REF.
      const long value = std::stol(*ref, &used);
      if (used != ref->size() || value < 1 || static_cast<size_t>(value) > catalogue.Count())
        throw std::out_of_range("frame");
      index = static_cast<size_t>(value) - 1;
    } catch (const std::logic_error&) {
      std::cerr << "ornalume-cli frames: no frame " << *ref << " (the catalogue has " << catalogue.Count()
                << ")\n";
      return kExitUsage;
    }
    FrameSkin& skin = catalogue.At(index);
    // The side file is written before the in-memory Love flag changes. A failed write therefore
    // leaves the flag as loaded and stops the command before anything is listed.
    const SideFileWrite written = WriteSideLove(skin_folder, skin, love);
    if (!written.Ok()) {
      std::cerr << "ornalume-cli frames: " << written.error << "\n";
      return kExitFailed;
    }
    skin.Love = love;
  }
  // Frames are printed in catalogue order. Each ref is i + 1, the same 1-based number that --love
  // and --unlove take.
  for (size_t i = 0; i < catalogue.Count(); ++i) {
    const FrameSkin& s = catalogue.At(i);
    std::cout << JsonObject()
                     .Add("ref", static_cast<int64_t>(i + 1))
                     .Add("def", s.DefFile)
                     .Add("name", s.DispName)
                     .Add("love", s.Love)
                     .Add("type", s.SkinType)
                     .Add("direction", s.Direction)
                     .Add("file", s.SkinFile)
                     .AddRaw("upleft", Pair(s.UpLeft))
                     .AddRaw("upmid", Pair(s.UpMid))
                     .AddRaw("upright", Pair(s.UpRight))
                     .AddRaw("ctleft", Pair(s.CtLeft))
                     .AddRaw("ctright", Pair(s.CtRight))
                     .AddRaw("btleft", Pair(s.BtLeft))
                     .AddRaw("btmid", Pair(s.BtMid))
                     .AddRaw("btright", Pair(s.BtRight))
                     .Add("stretch_mode", s.StretchMode)
                     .AddRaw("pic_drawpt", Pair(s.PicDrawPt))
                     .AddRaw("extraspace", Pair(s.ExtraSpace))
                     .Str()
              << "\n";
  }
  return kExitOk;
}

}  // namespace ornalume::cli

// SPDX-License-Identifier: MIT
#include <future>
#include <iostream>
#include <memory>

#include "app/settings_store.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/encode_options.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "cli/look_options.h"
#include "cli/output_file.h"
#include "cli/preset_option.h"
#include "compose/metadata/photo_metadata.h"
#include "compose/photo_loader.h"
#include "compose/render_pipeline.h"
#include "compose/rotate.h"
#include "export/batch_run.h"
#include "export/run_setup.h"
#include "export/true_preview.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"

namespace ornalume::cli {

namespace {

// Exit code for a photo that could not be loaded or turned. It is kept apart from the usage and
// failure codes, so callers can tell a bad photo from bad arguments or a failed write.
constexpr int kExitPhotoNotLoaded = 3;

// Returns fallback when the option is absent, and the number when it parses and lies in [low,
// high]. Otherwise it prints an error, sets bad and returns nullopt. Because bad is only ever set,
// several calls can report all their errors before a single check. For example, "--pos 9" with the
// range 0 to 7 prints the message and sets bad.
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

// Splits at the first 'x' or 'X'; for example "1920X1080" gives width 1920 and height 1080. Both
// halves must parse and lie from 1 to kLargestView. Width and height are left untouched when this
// returns false.
bool ParseViewSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos)
    return false;
  const auto w = ParseWholeNumber(text.substr(0, x));
  const auto h = ParseWholeNumber(text.substr(x + 1));
  constexpr long long kLargestView = 100000;
  if (!w || !h || *w < 1 || *h < 1 || *w > kLargestView || *h > kLargestView)
    return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace

// Runs the render subcommand. Options are validated first, and a preset, if given, is applied to
// the settings store before the look is read from it. The library then loads on a second thread
// while the photo decodes. From there it follows one of two paths: the true-preview path, which
// composes what a batch run would, or the direct path, which loads, turns and composes the photo.
// Either path writes the picture and prints one JSON line.
int RunRender(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli render PHOTO -o OUT [--library DIR] [--frame REF] [--logo INDEX] [--pos 0-7] "
      "[--on-border]\n"
      "                    [--rotate 0-3] [--preview | --true-preview WxH] [--filter none|lanczos3]\n"
      "                    [--preset NAME|FILE]\n"
      "                    [--auto-orient | --no-auto-orient] [--logo-scale N]\n"
      "                    [--quality N] [--lossless] [--png-level N] [--avif-speed N]\n"
      "                    [--text TEMPLATE [--text-pos 0-7|tile] [--text-size PCT] [--text-colour #RRGGBB]\n"
      "                     [--text-opacity PCT]] [--set FIELD=VALUE]...\n"
      "                    [--keep-wide-gamut] [--metadata keep|no-location|none]",
      "Loads PHOTO (at full resolution, or as the preview does with --preview), turns it, composes it\n"
      "with a frame and a logo through the render pipeline and writes the canvas to OUT by its\n"
      "extension (.png, .bmp, .jpg, .webp, .avif, .tif, .jxl), whatever the render's result code. Prints\n"
      "{\"result\":…,\"width\":…,\"height\":…,\"preview_scale\":…}. With --true-preview it writes what the\n"
      "true preview shows in a view of W x H: the composition the next batch run writes for the photo\n"
      "(export options from the settings store), fitted into the view; it prints\n"
      "{\"result\":…,\"width\":…,\"height\":…,\"output_width\":…,\"output_height\":…}. Camera orientation,\n"
      "logo size, the text watermark and the field texts follow the stored settings unless given. Exit 0 "
      "when OUT was written, 3 when the\n"
      "photo could not be loaded, 2 for wrong arguments. With --preset the look, the text and the export\n"
      "options (for --true-preview) come from the preset instead of the settings store, unless given.");
  parser.Positional("PHOTO", "the photo to render; its reader follows its extension")
      .Option("-o", "OUT", std::string("the file to write (") + kOutputExtensionsText + ")")
      .Option("--output", "OUT", "same as -o")
      .Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)")
      .Option("--frame", "REF", "frame reference: -1 unassigned (default), 0 none, n >= 1 catalogue entry n")
      .Option("--logo", "INDEX", "logo list index: 0 none (default), n >= 1 the n-th logo")
      .Option("--pos", "0-7", "logo position, 0 top left … 7 bottom right (default 7)")
      .Flag("--on-border", "place the logo relative to the whole canvas instead of the photo")
      .Option("--rotate", "0-3",
              "0 none (default), 1 a quarter turn clockwise, 2 a half turn, 3 anticlockwise")
      .Flag("--preview", "decode as the preview does (reduced JPEG scale for large photos)")
      .Option("--true-preview", "WxH", "the run's composition fitted into a preview of W x H pixels")
      .Option("--filter", "none|lanczos3",
              "resampling of stretched overlay frames (default none, as the "
              "preview before the first batch run)")
      .Flag("--keep-wide-gamut", "keep the photo's own colour space; frame and logo are converted into it")
      .Option("--metadata", "keep|no-location|none",
              "metadata the output carries: all (default), all but places, or none");
  DeclareEncodeOptions(parser, TypeDefaultsText());
  DeclareLookOptions(parser);
  DeclarePresetOption(parser);
  if (const auto exit = ParseCommandLine(parser, args, "render"))
    return *exit;
  // -o takes precedence; --output is read only when -o is absent.
  auto out = parser.Value("-o");
  if (!out)
    out = parser.Value("--output");
  if (parser.Positionals().size() != 1 || !out) {
    std::cerr << "ornalume-cli render: expects one PHOTO and -o OUT\n";
    return kExitUsage;
  }
  const std::optional<OutputFormat> format = OutputFormatForPath(*out);
  if (!format) {
    std::cerr << "ornalume-cli render: " << *out << ": the output must end in " << kOutputExtensionsText
              << "\n";
    return kExitUsage;
  }
  const std::optional<EncodeOptionValues> encode = ReadEncodeOptions(parser, "render");
  if (!encode)
    return kExitUsage;
  if (const std::string misplaced = MisplacedEncodeOption(*encode, *format); !misplaced.empty()) {
    std::cerr << "ornalume-cli render: " << misplaced << "\n";
    return kExitUsage;
  }
  EncodeSettings encodeSettings = SettingsFromOptions(*encode, *format);
  bool bad = false;
  // The frame ranges from -1 (the default, unassigned) upward, and the logo from 0. Position and
  // rotation have the narrow ranges their option texts list.
  const auto frame = RangedNumber(parser, "--frame", -1, INT32_MAX, -1, bad);
  const auto logo = RangedNumber(parser, "--logo", 0, INT32_MAX, 0, bad);
  const auto pos = RangedNumber(parser, "--pos", 0, 7, 7, bad);
  const auto rotate = RangedNumber(parser, "--rotate", 0, 3, 0, bad);
  // reFilter is always used by the direct path. The true-preview path overrides its stored filter
  // only when --filter was given explicitly.
  ResizeFilter reFilter = ResizeFilter::kPlainStretch;
  if (const auto filter = parser.Value("--filter")) {
    if (*filter == "lanczos3") {
      reFilter = ResizeFilter::kLanczos3;
    } else if (*filter != "none") {
      std::cerr << "ornalume-cli render: --filter must be none or lanczos3\n";
      bad = true;
    }
  }
  int viewWidth = 0;
  int viewHeight = 0;
  // viewWidth stays 0 unless --true-preview parses. That zero is what later selects the direct
  // path.
  if (const auto view = parser.Value("--true-preview")) {
    if (parser.Has("--preview")) {
      std::cerr << "ornalume-cli render: --preview and --true-preview exclude each other\n";
      bad = true;
    } else if (!ParseViewSize(*view, viewWidth, viewHeight)) {
      std::cerr << "ornalume-cli render: --true-preview takes WxH with whole numbers from 1 to 100000\n";
      bad = true;
    }
  }
  MetadataMode metadata = MetadataMode::kKeep;
  if (const auto text = parser.Value("--metadata"); text && !ParseMetadataMode(*text, metadata)) {
    std::cerr << "ornalume-cli render: --metadata must be keep, no-location or none\n";
    bad = true;
  }
  const bool keepWideGamut = parser.Has("--keep-wide-gamut");
  // All argument errors are printed before this single check. Past it, every RangedNumber result
  // holds a value, so the later *frame, *logo, *pos and *rotate are all set.
  if (bad)
    return kExitUsage;
  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  std::string libraryFolder;
  // ApplyPresetOption receives the store before LookFromOptions reads from it, so the preset is in
  // place when the look is built.
  if (parser.Has("--preset")) {
    libraryFolder = LibraryFolder(parser.Value("--library"));
    std::vector<std::string> logoNames;
    // Only logo entries that have a file contribute their names to the preset.
    for (const LogoEntry& logo : ListLogos(LogoFolderOf(libraryFolder), Collation()))
      if (!logo.file.empty())
        logoNames.push_back(logo.name);
    if (!ApplyPresetOption(parser, store, libraryFolder, logoNames, "render"))
      return kExitUsage;
  }
  const std::optional<PhotoLook> look = LookFromOptions(parser, store, "render");
  if (!look)
    return kExitUsage;
  // The folder is resolved here only when no preset already resolved it.
  if (libraryFolder.empty())
    libraryFolder = LibraryFolder(parser.Value("--library"));

  // The library is read on a second thread while the photo decodes: neither needs the other
  // before the composition.
  // A photo without a frame (and so without a logo) needs nothing of the library.
  const bool needsLibrary = viewWidth > 0 || static_cast<FrameRef>(*frame) != kFrameUnassigned;
  // The future is declared after libraryFolder, which its lambdas capture by reference. Its
  // destructor waits for an async task, so even an early return leaves the string alive until the
  // task ends. When the library is not needed, a deferred task runs at get() on this thread and
  // returns an unloaded library that holds only the folder.
  std::future<std::unique_ptr<RunLibrary>> libraryLoad =
      needsLibrary ? std::async(std::launch::async,
                                [&libraryFolder] {
                                  return std::make_unique<RunLibrary>(RunLibrary::Load(libraryFolder));
                                })
                   : std::async(std::launch::deferred, [&libraryFolder] {
                       auto unread = std::make_unique<RunLibrary>();
                       unread->Folder = libraryFolder;
                       return unread;
                     });
  // Rejects a frame reference above the catalogue's count; for example, --frame 12 with 10 frames
  // fails. Calling it blocks on the library load. It is also called before load failures are
  // reported, so a bad --frame still exits with the usage code.
  const auto libraryUsable = [&frame](const RunLibrary& library) {
    if (*frame > static_cast<long long>(library.Catalogue.Count())) {
      std::cerr << "ornalume-cli render: --frame " << *frame << " is past the catalogue's "
                << library.Catalogue.Count() << " frames\n";
      return false;
    }
    return true;
  };

  const std::string& photo = parser.Positionals()[0];
  if (viewWidth > 0) {
    const std::unique_ptr<RunLibrary> library = libraryLoad.get();
    if (!libraryUsable(*library))
      return kExitUsage;
    TruePreviewRequest request;
    request.photoPath = photo;
    // The last member of the logo triple is true unless --on-border was given.
    request.entry = {true,
                     static_cast<int32_t>(*rotate),
                     static_cast<FrameRef>(*frame),
                     {static_cast<int32_t>(*logo), static_cast<int32_t>(*pos), !parser.Has("--on-border")}};
    // Run settings come from the store, sized by the loaded logo count. The filter and look from
    // the command line then replace the stored ones.
    request.settings = ReadRunSettings(store, static_cast<int>(library->Logos.size()));
    if (parser.Has("--filter"))
      request.settings.Options.ReFilter = reFilter;
    request.settings.Look = *look;
    request.library = *library;
    request.viewWidth = viewWidth;
    request.viewHeight = viewHeight;
    const TruePreviewResult preview = RenderTruePreview(request, 2);
    // With an unassigned frame the run would draw a frame at random, so no single preview exists
    // and the request is rejected as a usage error.
    if (preview.outcome == kTruePreviewRandomFrame) {
      std::cerr << "ornalume-cli render: --true-preview needs a frame: with -1 the run draws one at random\n";
      return kExitUsage;
    }
    // An output width of 0 is treated as a failed photo load. The load result goes to stdout and
    // the message to stderr.
    if (preview.outputWidth == 0) {
      std::cout << JsonObject().Add("load_result", kPreviewDecodeFailed).Str() << "\n";
      std::cerr << "ornalume-cli render: " << photo << ": " << kLoadFailedStatus << "\n";
      return kExitPhotoNotLoaded;
    }
    // This path writes with a default SourceInfo and returns before encodeSettings.metadata is set
    // below, so --metadata does not reach this write.
    const CodecResult written =
        WritePictureFile(*out, preview.picture, SourceInfo{}, encodeSettings, !encode->pngLevel);
    if (!written.ok()) {
      std::cerr << "ornalume-cli render: " << written.message << "\n";
      return kExitFailed;
    }
    std::cout << JsonObject()
                     .Add("result", preview.outcome)
                     .Add("width", preview.picture.Width())
                     .Add("height", preview.picture.Height())
                     .Add("output_width", preview.outputWidth)
                     .Add("output_height", preview.outputHeight)
                     .Str()
              << "\n";
    return kExitOk;
  }

  WorkImages work;
  RenderContext context;
  context.Resample = {reFilter, 2};
  context.LogoScale = look->LogoScale;
  context.Fields = look->Fields;
  SourceInfo source;
  unsigned previewScale = 1;
  int fullWidth = 0;  // the photo as loaded and turned, before the preview's reduction
  int fullHeight = 0;
  // The preview load records its scale and the photo's size before reduction in state, and these
  // feed previewScale and the full size.
  if (parser.Has("--preview")) {
    PreviewPhotoState state;
    const PreviewLoadOutcome load =
        LoadPreviewPhoto(state, work, {photo, 0, 1, static_cast<int>(*rotate), look->AutoOrient});
    if (load.code != kPreviewLoaded) {
      if (!libraryUsable(*libraryLoad.get()))
        return kExitUsage;
      std::cout << JsonObject().Add("load_result", load.code).Str() << "\n";
      std::cerr << "ornalume-cli render: " << photo << ": " << kLoadFailedStatus << "\n";
      return kExitPhotoNotLoaded;
    }
    previewScale = state.PreviewScale;
    fullWidth = state.PhotoWidth;
    fullHeight = state.PhotoHeight;
  } else {
    const CodecResult load = LoadPhotoFull(photo, work.Bitmap_Image, &source, look->AutoOrient, nullptr,
                                           keepWideGamut ? ColourIntent::kAsStored : ColourIntent::kToSrgb);
    // With --keep-wide-gamut and an embedded ICC profile, LibraryColour is built from that
    // profile. This lets frame and logo colours be converted into the photo's space.
    if (load.ok() && keepWideGamut && !source.icc_profile.empty())
      work.LibraryColour = ColourTransform::FromSrgb(source.icc_profile);
    // The turn is attempted only after a successful load. A turn that fails is reported with the
    // same exit code as a failed load.
    if (!load.ok() || !RotateQuarterTurns(work.Bitmap_Image, static_cast<int>(*rotate))) {
      if (!libraryUsable(*libraryLoad.get()))
        return kExitUsage;
      std::cout << JsonObject().Add("load_result", kPreviewDecodeFailed).Str() << "\n";
      std::cerr << "ornalume-cli render: " << (load.ok() ? photo + ": cannot turn the photo" : load.message)
                << "\n";
      return kExitPhotoNotLoaded;
    }
    fullWidth = work.Bitmap_Image.Width();
    fullHeight = work.Bitmap_Image.Height();
  }
  // Origin holds the size before any preview reduction. The text watermark content is built from
  // that same size.
  context.Origin = {photo, static_cast<int>(*rotate), fullWidth, fullHeight};
  context.Text = look->Text;
  // Photo metadata is read from PHOTO only when the text watermark is active.
  if (look->Text.Active())
    context.TextContent =
        TextMarkContent(look->Text, ReadPhotoMetadata(photo), look->Fields, fullWidth, fullHeight);

  // This get() waits for the library thread, which has been loading while the photo decoded.
  const std::unique_ptr<RunLibrary> loaded = libraryLoad.get();
  if (!libraryUsable(*loaded))
    return kExitUsage;
  const LibraryView library = loaded->View();
  // Without a frame the picture is the photo itself, written from where it was decoded.
  const bool bare = static_cast<FrameRef>(*frame) == kFrameUnassigned;
  // A bare photo skips RenderPhoto and reports kRenderComposed as its result.
  const int result =
      bare ? kRenderComposed
           : RenderPhoto(work, context, library, static_cast<FrameRef>(*frame), static_cast<LogoRef>(*logo),
                         static_cast<LogoPosition>(*pos), !parser.Has("--on-border"));
  const RasterImage& picture = bare ? work.Bitmap_Image : context.CompositionCanvas;
  // The metadata mode takes effect only on this path, just before the write.
  encodeSettings.metadata = metadata;
  const CodecResult written = WritePictureFile(*out, picture, source, encodeSettings, !encode->pngLevel);
  if (!written.ok()) {
    std::cerr << "ornalume-cli render: " << written.message << "\n";
    return kExitFailed;
  }
  JsonObject line;
  line.Add("result", result)
      .Add("width", picture.Width())
      .Add("height", picture.Height())
      .Add("preview_scale", previewScale);
  // The note is added only when LeftOutNote returns text for what the source left out.
  if (const std::string note = LeftOutNote(source.left_out); !note.empty())
    line.Add("note", note);
  std::cout << line.Str() << "\n";
  return kExitOk;
}

}  // namespace ornalume::cli

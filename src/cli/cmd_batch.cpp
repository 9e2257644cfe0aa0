// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <random>

#include "app/handoff_file.h"
#include "app/job_file.h"
#include "app/settings_store.h"
#include "cli/args.h"
#include "cli/commands.h"
#include "cli/encode_options.h"
#include "cli/json.h"
#include "cli/library_option.h"
#include "cli/look_options.h"
#include "cli/preset_option.h"
#include "export/batch_run.h"
#include "export/output_cleanup.h"
#include "library/frame_catalogue.h"
#include "library/logo_library.h"
#include "platform/collation.h"

namespace ornalume::cli {

namespace {

// Ctrl-C is the run's Cancel button. A signal handler can only reach data with static storage,
// and only a lock-free flag is safe there; it is set by the handler and read by the run.
volatile std::sig_atomic_t gInterrupted = 0;

// The handler only sets the flag. The run sees it through cancelRequested, which polls
// gInterrupted.
extern "C" void OnInterrupt(int) {
  gInterrupted = 1;
}

// Repeats the question until one of the four exact replies arrives, so "Y" or "yes" asks again.
// original switches to the question about replacing a listed photo.
OverwriteAnswer AskOnTerminal(const std::string& name, bool original = false) {
  for (;;) {
    std::cerr << "文件[" << name
              << (original ? "]是列表中的原始照片, 覆盖后将无法恢复, 是否覆盖?" : "]已经存在, 是否覆盖?")
              << " [y] 是  [n] 否  [N] 全否  [A] 全是: " << std::flush;
    std::string reply;
    if (!std::getline(std::cin, reply))
      return OverwriteAnswer::No;  // closed: as the close box
    if (reply == "y")
      return OverwriteAnswer::Yes;
    if (reply == "n")
      return OverwriteAnswer::No;
    if (reply == "N")
      return OverwriteAnswer::NoToAll;
    if (reply == "A")
      return OverwriteAnswer::YesToAll;
  }
}

// Splits at the first 'x' or 'X': "800x600" and "800X600" give 800 and 600. "x600" fails on the
// empty width, and "800x600x2" fails because "600x2" is not a whole number. Values below 1 or
// above INT32_MAX are refused.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos)
    return false;
  const auto w = ParseWholeNumber(text.substr(0, x));
  const auto h = ParseWholeNumber(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > INT32_MAX || *h > INT32_MAX)
    return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

// Joins the extensions with ", " and puts " or " before the last one. Three entries a, b, c give
// "a, b or c"; a single entry gives just itself.
std::string ExtensionList() {
  std::string list;
  for (size_t i = 0; i < kOutputExtensions.size(); ++i)
    list += (i == 0                              ? ""
             : i + 1 == kOutputExtensions.size() ? " or "
                                                 : ", ") +
            std::string(kOutputExtensions[i]);
  return list;
}

// Prints the one-line error with the command's prefix and returns the usage exit code, so a check
// can return Usage(...) directly.
int Usage(const std::string& message) {
  std::cerr << "ornalume-cli batch: " << message << "\n";
  return kExitUsage;
}

}  // namespace

// The steps run in a fixed order. First the options are parsed and checked against each other.
// Then the job is read and the preset is applied to the store. Next the form is filled from the
// options, the list is built and the preconditions are checked. After that the clean-up is
// confirmed, and the run goes with Ctrl-C hooked. Last, one JSON line is printed per row, followed
// by the totals.
int RunBatch(std::span<const std::string> args) {
  ArgParser parser(
      "ornalume-cli batch [PHOTO...] [--job FILE] [--handoff FILE] [--library DIR] [--preset NAME|FILE]\n"
      "                   [--out DIR | --beside]\n"
      "                   [--ext EXT] [--quality N] [--lossless | --no-lossless] [--png-level N]\n"
      "                   [--avif-speed N] [--max-size KB | --no-max-size] [--append-frame-name] [--resize "
      "WxH]\n"
      "                   [--aspect width|height|exact] [--filter none|lanczos3] [--only-shrink | "
      "--allow-enlarge]\n"
      "                   [--keep-size | --no-keep-size] [--clean [--trash]] [--frame REF] [--overwrite "
      "ask|yes|no]\n"
      "                   [--auto-orient | --no-auto-orient] [--logo-scale N]\n"
      "                   [--text TEMPLATE [--text-pos 0-7|tile] [--text-size PCT] [--text-colour #RRGGBB]\n"
      "                    [--text-opacity PCT]] [--set FIELD=VALUE]...\n"
      "                   [--keep-wide-gamut | --no-keep-wide-gamut] [--metadata keep|no-location|none]",
      "Runs the batch export over the photos given and those of a hand-off file, exactly as the main\n"
      "window's run does. Every option not given comes from the settings store as the export options\n"
      "dialog would show it (the store is never written). Photos get the frame --frame (default -1: a\n"
      "random frame each) and the stored default logo settings; no rotation. Prints one JSON line per\n"
      "row (a failed one with its \"reason\"), then {\"done\":N,\"failed\":M}, with \"cancelled\" and\n"
      "\"not_reached\" after Ctrl-C. A listed photo is never replaced unasked: --overwrite yes writes a\n"
      "numbered name instead and the row has a \"note\". Camera orientation, logo size, the text\n"
      "watermark and the field texts follow the stored settings unless given; a row saved without its\n"
      "photo's unreadable metadata carries a \"note\". With a size limit a lossy output (JPEG, WebP,\n"
      "AVIF, JPEG XL without --lossless) takes the highest quality up to the chosen one whose file is at "
      "most KB x 1024 bytes;\n"
      "its row then carries \"quality\", and a photo too large even at quality 1 is written at 1 with a\n"
      "\"note\" saying so. PNG, BMP, TIFF and lossless outputs are never limited. Exit 0 when every row\n"
      "was saved, 1 otherwise (also after Ctrl-C, which cancels like the Cancel button), 2 for wrong\n"
      "arguments or a failed precondition. A job file (--job) brings its photos first, each with its own\n"
      "rotation, frame and logo as the window saved them; a preset (--preset) stands in for the stored\n"
      "settings it holds, and the options given beside it win.");
  parser.Positional("PHOTO", "photo files, listed in the order given")
      .Option("--job", "FILE", "first the photos of a job file (.ornalume), with their own choices")
      .Option("--handoff", "FILE", "also read the photos of a hand-off file")
      .Option("--library", "DIR", "folder holding Skin/ and Logo/ (default: the program's own library)")
      .Option("--out", "DIR", "write the outputs into DIR (created when missing)")
      .Flag("--beside", "write each output beside its photo")
      .Option("--ext", "EXT", "output type and extension: " + ExtensionList())
      .Flag("--no-lossless", "write a WebP or JPEG XL output at its quality (default: the stored setting)")
      .Option("--max-size", "KB",
              "a lossy output's largest file size in KB of 1024 bytes, by its quality (default: the stored "
              "setting)")
      .Flag("--no-max-size", "no size limit")
      .Flag("--append-frame-name", "append _Frame(<frame name>) to the output names")
      .Option("--resize", "WxH", "resize the photo (border not counted) towards W x H")
      .Option("--aspect", "width|height|exact", "how --resize keeps the proportions")
      .Option("--filter", "none|lanczos3", "resampling filter")
      .Flag("--only-shrink", "never enlarge a photo when resizing")
      .Flag("--allow-enlarge", "let resizing enlarge photos")
      .Flag("--keep-size", "shrink the photo so that photo and frame keep the target size")
      .Flag("--no-keep-size", "add the frame on top of the photo's size")
      .Flag("--clean",
            "first delete every file of the output type in the --out folder (listed photos are spared)")
      .Flag("--trash", "with --clean: move the files to the trash instead of deleting them")
      .Option("--frame", "REF", "frame for photos: -1 random (default), 0 none, n >= 1 catalogue entry n")
      .Option("--overwrite", "ask|yes|no",
              "existing outputs: ask on the terminal, overwrite all, or numbered names "
              "(default: ask when standard input is a terminal, else no)")
      .Flag("--keep-wide-gamut", "keep each photo's own colour space; frame and logo are converted into it")
      .Flag("--no-keep-wide-gamut", "convert photos with another colour space to sRGB")
      .Option("--metadata", "keep|no-location|none",
              "metadata the outputs carry: all, all but places, or none (default: the stored setting)");
  DeclareEncodeOptions(parser, "default: the stored setting");
  DeclareLookOptions(parser);
  DeclarePresetOption(parser);
  // Returns here after the help (0) or a parse error (2).
  if (const auto exit = ParseCommandLine(parser, args, "batch"))
    return *exit;
  const std::optional<EncodeOptionValues> encode = ReadEncodeOptions(parser, "batch");
  if (!encode)
    return kExitUsage;
  // Pairs of options that exclude each other are refused before anything is read from disk or from
  // the store.
  if (encode->lossless && parser.Has("--no-lossless"))
    return Usage("--lossless and --no-lossless exclude each other");
  if (parser.Has("--max-size") && parser.Has("--no-max-size"))
    return Usage("--max-size and --no-max-size exclude each other");
  // "--max-size 0", "--max-size 1.5" and anything above kMaxSizeLimitKB are refused with a usage
  // error.
  std::optional<int> maxSize;
  if (const auto text = parser.Value("--max-size")) {
    const auto n = ParseWholeNumber(*text);
    if (!n || *n < 1 || *n > kMaxSizeLimitKB)
      return Usage("--max-size must be a whole number from 1 to " + std::to_string(kMaxSizeLimitKB));
    maxSize = static_cast<int>(*n);
  }
  if (parser.Has("--out") && parser.Has("--beside"))
    return Usage("--out and --beside exclude each other");
  if (parser.Has("--only-shrink") && parser.Has("--allow-enlarge")) {
    return Usage("--only-shrink and --allow-enlarge exclude each other");
  }
  if (parser.Has("--keep-size") && parser.Has("--no-keep-size")) {
    return Usage("--keep-size and --no-keep-size exclude each other");
  }
  if (parser.Has("--trash") && !parser.Has("--clean"))
    return Usage("--trash needs --clean");
  if (parser.Has("--keep-wide-gamut") && parser.Has("--no-keep-wide-gamut"))
    return Usage("--keep-wide-gamut and --no-keep-wide-gamut exclude each other");
  MetadataMode metadata = MetadataMode::kKeep;
  // metadata is only applied to the form further down when --metadata was given; otherwise the
  // stored setting stays.
  if (const auto text = parser.Value("--metadata"); text && !ParseMetadataMode(*text, metadata))
    return Usage("--metadata must be keep, no-location or none");
  if (parser.Has("--clean") && !parser.Has("--out"))
    return Usage("--clean needs --out DIR");

  std::optional<JobFile> job;
  if (const auto jobPath = parser.Value("--job")) {
    // A job file that cannot be read stops the command with exit 2 before the store or the library
    // is touched.
    JobParse parsed = ReadJobFile(*jobPath);
    if (!parsed.job) {
      std::cerr << "ornalume-cli batch: --job: " << parsed.error << "\n";
      return kExitUsage;
    }
    job = std::move(parsed.job);
  }

  // The library is read once something needs it: a preset names its logo, a job its frames.
  std::optional<RunLibrary> loaded;
  // Loads the library at most once. The first call comes from the preset step, or else from the
  // list step below. The returned reference stays valid because loaded is not assigned again.
  const auto library = [&]() -> const RunLibrary& {
    if (!loaded)
      loaded = RunLibrary::Load(LibraryFolder(parser.Value("--library")));
    return *loaded;
  };
  TZTRegistryControl store;
  store.SetBaseKey(std::string(kOrnalumeBaseKey));
  // The preset goes into the store before the form and the look are built from that store. The
  // command-line options applied after them therefore win over the preset's values.
  if (parser.Has("--preset") &&
      !ApplyPresetOption(parser, store, library().Folder, library().LogoNames(), "batch"))
    return kExitUsage;
  ExportOptionsForm form(store, ExportOptionsForm::Persist::kNo);
  const std::optional<PhotoLook> look = LookFromOptions(parser, store, "batch");
  if (!look)
    return kExitUsage;

  if (const auto out = parser.Value("--out")) {
    // --out turns on the separate output folder. --beside below turns it off, and the two were
    // already refused together.
    form.SetUseNewPath(true);
    form.SetPathText(*out);
  }
  if (parser.Has("--beside"))
    form.SetUseNewPath(false);
  if (const auto ext = parser.Value("--ext")) {
    int index = -1;
    // The index is found by exact, case-sensitive comparison with the extension table; any other
    // text is a usage error.
    for (size_t i = 0; i < kOutputExtensions.size(); ++i)
      if (kOutputExtensions[i] == *ext)
        index = static_cast<int>(i);
    if (index < 0)
      return Usage("--ext must be one of " + ExtensionList());
    form.SetExtIndex(index);
  }
  // The format comes from the form's extension index, which is the stored one unless --ext changed
  // it. The encode options are then checked against that format.
  const OutputFormat format = OutputFormatOf(kOutputExtensions[static_cast<size_t>(form.Get().ExtIndex)]);
  if (const std::string misplaced = MisplacedEncodeOption(*encode, format); !misplaced.empty())
    return Usage(misplaced);
  if (encode->quality)
    form.SetQuality(*encode->quality);
  if (encode->lossless || parser.Has("--no-lossless"))
    form.SetLossless(encode->lossless);
  if (encode->pngLevel)
    form.SetPngLevel(*encode->pngLevel);
  if (encode->avifSpeed)
    form.SetAvifSpeed(*encode->avifSpeed);
  if (maxSize) {
    // LimitEnabled is read after the extension and the lossless choice have been applied to the
    // form, so it reflects this command's choices.
    if (!form.Get().LimitEnabled)
      return Usage(
          "--max-size applies to lossy outputs only: JPEG, WebP, AVIF and JPEG XL without --lossless");
    form.SetLimitSize(true);
    form.SetMaxSizeKB(*maxSize);
  }
  if (parser.Has("--no-max-size"))
    form.SetLimitSize(false);
  if (parser.Has("--append-frame-name"))
    form.SetAppendStr(true);
  if (const auto size = parser.Value("--resize")) {
    int w = 0;
    int h = 0;
    if (!ParseSize(*size, w, h))
      return Usage("--resize takes WxH with whole numbers of at least 1");
    form.SetResize(true);
    form.SetNewWidth(w);
    form.SetNewHeight(h);
  }
  if (const auto aspect = parser.Value("--aspect")) {
    // The aspect choices map to form indices: width 0, height 1, exact 2. Any other word is -1 and
    // refused.
    const int index = *aspect == "width" ? 0 : *aspect == "height" ? 1 : *aspect == "exact" ? 2 : -1;
    if (index < 0)
      return Usage("--aspect must be width, height or exact");
    form.SetAspectType(index);
  }
  if (const auto filter = parser.Value("--filter")) {
    if (*filter != "none" && *filter != "lanczos3")
      return Usage("--filter must be none or lanczos3");
    form.SetReFilter(*filter == "lanczos3" ? 1 : 0);
  }
  if (parser.Has("--only-shrink"))
    form.SetOnlyZoomOut(true);
  if (parser.Has("--allow-enlarge"))
    form.SetOnlyZoomOut(false);
  if (parser.Has("--keep-size"))
    form.SetKeepSize(true);
  if (parser.Has("--no-keep-size"))
    form.SetKeepSize(false);
  // Set only when one of the pair was given. Its value is whether the keeping flag was the one
  // given.
  if (parser.Has("--keep-wide-gamut") || parser.Has("--no-keep-wide-gamut"))
    form.SetKeepWideGamut(parser.Has("--keep-wide-gamut"));
  if (parser.Has("--metadata"))
    form.SetMetadataIndex(static_cast<int>(metadata));
  FrameRef frame = kFrameUnassigned;
  if (const auto text = parser.Value("--frame")) {
    const auto n = ParseWholeNumber(*text);
    // Only the lower bound is checked here. The upper bound needs the catalogue and is checked
    // after the list is built: with 12 entries, 12 passes and 13 is refused.
    if (!n || *n < -1 || *n > INT32_MAX)
      return Usage("--frame must be -1, 0 or a catalogue entry number");
    frame = static_cast<FrameRef>(*n);
  }
  // By default, a terminal on standard input means asking. Otherwise the start answer is NoToAll,
  // so a piped or scripted run never waits on a question.
  OverwriteAnswer startAnswer = isatty(STDIN_FILENO) ? OverwriteAnswer::None : OverwriteAnswer::NoToAll;
  if (const auto overwrite = parser.Value("--overwrite")) {
    if (*overwrite == "ask") {
      startAnswer = OverwriteAnswer::None;
    } else if (*overwrite == "yes") {
      startAnswer = OverwriteAnswer::YesToAll;
    } else if (*overwrite == "no") {
      startAnswer = OverwriteAnswer::NoToAll;
    } else {
      return Usage("--overwrite must be ask, yes or no");
    }
  }

  const RunLibrary& lib = library();
  const std::vector<std::string> logoNames = lib.LogoNames();
  PhotoList list;
  // Rows are added in this order: job rows, then the positional photos, then the hand-off file's.
  // The JSON lines follow the same order.
  if (job) {
    // A photo that is not there keeps its row, so the run reports it as not loaded.
    const JobOpening opening = AddJobToList(*job, list, lib.Catalogue, logoNames, false);
    // Every problem the job reports is printed before the command stops with 2, so the user sees
    // them all at once.
    if (!opening.problems.empty()) {
      for (const std::string& problem : opening.problems)
        std::cerr << "ornalume-cli batch: --job: " << problem << "\n";
      return kExitUsage;
    }
  }
  for (const std::string& photo : parser.Positionals())
    list.AddPhotoRow(photo);
  if (const auto handoff = parser.Value("--handoff")) {
    ReadHandoffFileContents(*handoff, [&list](const std::string& path) { list.AddPhotoRow(path); });
  }

  // The preconditions look only at the catalogue size and the row count. A failure stops before
  // anything is deleted or written.
  if (const RunPrecondition ready = CheckRunPreconditions(lib.Catalogue.Count(), list.Count());
      ready != RunPrecondition::kReady) {
    std::cerr << "ornalume-cli batch: " << PreconditionMessage(ready) << "\n";
    return kExitUsage;
  }
  if (frame > static_cast<FrameRef>(lib.Catalogue.Count()))
    return Usage("--frame is past the catalogue's end");

  // Deletion happens through Confirm's callback below, after the list and precondition checks. A
  // run refused above therefore removes nothing.
  if (parser.Has("--clean")) {
    form.SetDeleteAll(true);
    form.SetMoveToRecy(parser.Has("--trash"));
  }
  std::vector<std::string> listed;
  // The listed photos' full paths go to DeleteOutputFiles, so the clean-up can spare them.
  for (const PhotoRow& row : list.Rows())
    listed.push_back(row.FullPath());
  const auto confirmed = form.Confirm([&listed](const std::string& folder, std::string_view ext, bool trash) {
    DeleteOutputFiles(folder, ext, trash, listed);
  });
  // A refused confirmation, such as a bad output folder, is reported with its message as a usage
  // error.
  if (!confirmed.accepted) {
    std::cerr << "ornalume-cli batch: " << confirmed.message << "\n";
    return kExitUsage;
  }
  // The stored run settings come first. The form's snapshot, the look and the --frame choice then
  // replace their parts.
  RunSettings settings = ReadRunSettings(store, static_cast<int>(lib.Logos.size()));
  settings.Options = form.Snapshot();
  settings.Look = *look;
  settings.DefaultFrame = frame;

  // Seeded once per run from random_device. For n frames the picker returns 0 to n - 1: n = 5
  // gives 0 to 4. n must be at least 1 for the distribution to be valid.
  std::mt19937 random(std::random_device{}());
  BatchRun run(list, lib.View(), std::move(settings),
               [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); });

  // The progress line is drawn only when standard error is a terminal, so a redirected log gets no
  // control codes.
  const bool showProgress = isatty(STDERR_FILENO) != 0;
  // The flag is cleared before the handler goes in. The previous SIGINT action is saved so that it
  // can be restored once the run returns.
  gInterrupted = 0;
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous);

  RunCallbacks callbacks;
  callbacks.progress = [showProgress](int position, int count, const std::string& name) {
    // "\r\033[K" returns to the start of the line and erases it, so each progress line replaces
    // the one before.
    if (showProgress)
      std::cerr << "\r\033[K" << position << "/" << count << " " << name << std::flush;
  };
  // Ctrl-C only sets the flag; the run itself decides when to stop, at its next poll.
  callbacks.cancelRequested = [] { return gInterrupted != 0; };
  OverwriteAnswer pending = startAnswer;
  // The run starts from None (or YesToAll after a clean-up); a chosen blanket answer replaces the
  // first question, after which the run's own state carries it.
  callbacks.askOverwrite = [&pending](const std::string& name) {
    // pending is never reassigned, so a blanket start answer is returned to every question. Only
    // in ask mode does the terminal get involved.
    if (pending == OverwriteAnswer::YesToAll || pending == OverwriteAnswer::NoToAll)
      return pending;
    return AskOnTerminal(name);
  };
  // A listed photo is replaced only when the user answers for it on the terminal: neither
  // "--overwrite yes" nor "全是" covers an original.
  callbacks.askReplaceOriginal = [&pending](const std::string& name) {
    // Under a blanket answer, an original is always kept. This includes the NoToAll default when
    // standard input is not a terminal.
    if (pending == OverwriteAnswer::YesToAll || pending == OverwriteAnswer::NoToAll)
      return OverwriteAnswer::No;
    return AskOnTerminal(name, true);
  };
  const RunSummary summary = run.Run(callbacks);
  // The previous SIGINT action is back in place before the results are printed. A later Ctrl-C
  // then acts as it did before the run.
  sigaction(SIGINT, &previous, nullptr);
  if (showProgress)
    std::cerr << "\r\033[K" << (summary.cancelled ? "cancelled\n" : "") << std::flush;

  for (int i = 0; i < list.Count(); ++i) {
    const PhotoRow& row = list.Row(i);
    JsonObject line;
    // Rows are numbered from 1 in the JSON. The output, quality and reason fields appear only when
    // there is something to say: the output when its path is not empty, the quality when it is
    // above 0, and the reason with its code when there is one.
    line.Add("row", i + 1)
        .Add("photo", row.FullPath())
        .Add("frame", row.FrameText)
        .Add("result", row.ResultText);
    if (!run.OutputPathOf(i).empty())
      line.Add("output", run.OutputPathOf(i));
    if (run.LimitedQualityOf(i) > 0)
      line.Add("quality", run.LimitedQualityOf(i));
    if (const FailureReason reason = run.ReasonOf(i); reason != FailureReason::kNone)
      line.Add("reason", FailureReasonText(reason)).Add("reason_code", FailureReasonCode(reason));
    // What the run noticed beside the result: the original photo kept, unreadable metadata.
    std::string note = run.KeptOriginal(i) ? std::string(kNoteOriginalKept) : std::string();
    // The kept-original note comes first, and the row's own note is joined to it with "; ".
    if (!row.Note.empty())
      note += (note.empty() ? "" : "; ") + row.Note;
    if (!note.empty())
      line.Add("note", note);
    std::cout << line.Str() << "\n";
  }
  JsonObject total;
  total.Add("done", summary.saved).Add("failed", summary.failed);
  // "cancelled" and "not_reached" appear only after a cancelled run, so an uninterrupted run
  // prints just the two counts.
  if (summary.cancelled)
    total.Add("cancelled", true).Add("not_reached", summary.notReached);
  std::cout << total.Str() << "\n";
  if (!summary.message.empty())
    std::cerr << summary.message << "\n";
  // Exit 0 only when no row failed; one failed row makes it 1.
  return summary.failed == 0 ? kExitOk : kExitFailed;
}

}  // namespace ornalume::cli

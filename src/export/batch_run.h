// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/photo_list.h"
#include "compose/codec/image_types.h"
#include "compose/photo_look.h"
#include "compose/render_pipeline.h"
#include "export/export_options.h"
#include "export/output_naming.h"
#include "export/photo_pipeline.h"
#include "export/run_outcome.h"
#include "export/run_setup.h"
#include "platform/output_file.h"

namespace ornalume {

inline constexpr std::string_view kMessageNoFrames = "无可用的边框效果！";
inline constexpr std::string_view kMessageNoPhotos = "请先在文件列表中添加你准备处理的文件!";
inline constexpr std::string_view kMessageSomeFailed = "有文件操作未获成功, 请检查失败原因!";

// The note of a saved photo that is over the size limit even at the lowest quality.
std::string OverSizeLimitNote(int maxSizeKB);

// Whether a run can start: the catalogue is checked first.
enum class RunPrecondition { kReady, kNoPhotos, kNoFrames };
RunPrecondition CheckRunPreconditions(size_t catalogueCount, int rowCount);
// The message for a failed precondition; empty when ready.
std::string_view PreconditionMessage(RunPrecondition precondition);

// How one photo's processing ended.
enum class PhotoOutcome {
  kComposed,        // composed: ready to be saved
  kLoadFailed,      // the photo could not be read
  kResampleFailed,  // turning or resizing failed (no memory for the work)
  kFrameFailed,     // the frame's picture could not be loaded
  kLogoFailed,      // the composition stands, the logo could not be drawn
};
// The outcome of a composition by its render code.
PhotoOutcome OutcomeOfRender(int renderCode);
// The number scripts read for an outcome ("result" in the command line's JSON): 0 composed, 1 a
// failed load or frame, 2 a failed resize, 10 a failed logo, as they always were.
int OutcomeNumber(PhotoOutcome outcome);

// The hooks through which a front end follows and steers the run.
struct RunCallbacks {
  // Before each photo: position (1-based) and file name; a window lets pending events through here.
  std::function<void(int position, int count, const std::string& fileName)> progress;
  // Read after a photo was composed: true stops the run before that photo is saved.
  std::function<bool()> cancelRequested;
  // The overwrite question for an output name; the answer, "No" when closed.
  OverwriteQuestionFn askOverwrite;
  // The question when the output name is one of the listed photos themselves; without it such a
  // photo is never replaced (see ChooseOriginalPath).
  OverwriteQuestionFn askReplaceOriginal;
  // A row's texts or settings changed (frame column, result column).
  std::function<void(int row)> rowChanged;
};

struct RunSummary {
  bool cancelled = false;
  int saved = 0;
  int failed = 0;       // rows the run reached that show no "v" at the end
  int notReached = 0;   // rows a cancel left untouched (their result stays empty)
  std::string message;  // kMessageSomeFailed when a row failed, the cancel message after a cancel
};

// One batch run over the photo list. It owns its work images and canvas, so a preview elsewhere
// is not disturbed, and it keeps no state between photos beyond the overwrite answer.
class BatchRun {
 public:
  // settings: what ReadRunSettings gives, with the front end's own choices (its options dialog,
  // the frame for photos without settings). randomIndex(n) draws uniformly from 0 … n − 1 (the
  // program's generator, seeded once).
  BatchRun(PhotoList& list, const LibraryView& library, RunSettings settings,
           std::function<int(int)> randomIndex, int threads = 2);

  RunSummary Run(const RunCallbacks& callbacks);

  // One photo up to its composition; the composition is then in Canvas().
  PhotoOutcome ProcessPhoto(int row);
  // Derives the output path (asking when needed), writes Canvas() and sets the result text.
  void SavePhoto(int row, const OverwriteQuestionFn& ask);

  // The composition of the photo processed last.
  const RasterImage& Canvas() const { return pipelines_[static_cast<size_t>(last_ % 2)].Canvas(); }
  // What the load of the photo processed last learnt besides its pixels.
  const SourceInfo& LastSource() const { return pipelines_[static_cast<size_t>(last_ % 2)].Source(); }
  const std::string& OutputPathOf(int row) const { return outputs_.at(static_cast<size_t>(row)); }
  // Why the row failed; kNone for a saved or untouched row.
  FailureReason ReasonOf(int row) const;
  // The output name was a listed photo, which was kept: the output went to a numbered name.
  bool KeptOriginal(int row) const;
  // The quality a saved photo was written at when the size limit chose it; 0 otherwise.
  int LimitedQualityOf(int row) const { return qualities_.at(static_cast<size_t>(row)); }
  OverwriteAnswer Answer() const { return answer_; }
  // Test seam: every output write fails at this byte, as on a full disk.
  void SetWriteFault(const WriteFault& fault) { writeFault_ = fault; }

 private:
  // ProcessPhoto and SavePhoto without the guard that keeps a failure to its row; `loaded` is
  // set once the photo's decode is done.
  PhotoOutcome ProcessPhotoUnguarded(int row, bool& loaded);
  void SavePhotoUnguarded(int row, const OverwriteQuestionFn& ask);
  std::string FrameTextOf(FrameRef frame) const;
  // A photo without settings receives the run's defaults; returns the frame they name (which
  // may still be unassigned, to be drawn at random).
  FrameRef GiveSettings(PhotoRow& row);
  // A uniform draw from the catalogue (0-based), or the one a photo that failed to load gave
  // back. Only ProcessPhoto draws, and never two photos at once.
  int DrawFrame();
  void TakeDrawnFrame(PhotoRow& row, int r);
  PhotoPipeline& PipelineOf(int index) { return pipelines_[static_cast<size_t>(index % 2)]; }
  bool IsListedPhoto(const std::string& path) const;
  void MarkFailed(int index, std::string_view result, FailureReason reason);

  PhotoList& list_;
  LibraryView library_;
  RunSettings settings_;
  const ExportOptions& options_ = settings_.Options;
  std::function<int(int)> randomIndex_;
  std::optional<int> givenBack_;
  // Two pipelines, so that one photo can be composed while the one before it is written.
  std::array<PhotoPipeline, 2> pipelines_;
  int last_ = 0;
  OverwriteAnswer answer_ = OverwriteAnswer::None;
  OverwriteQuestionFn askOriginal_;
  std::vector<std::string> outputs_;
  // Per row; written for two rows at once by the two threads of a run, so never a vector<bool>.
  struct RowOutcome {
    FailureReason reason = FailureReason::kNone;
    bool keptOriginal = false;
  };
  std::vector<RowOutcome> rowOutcomes_;
  std::vector<int> qualities_;
  std::set<std::string> listedPhotos_;  // file identities of the run's photos
  WriteFault writeFault_;
};

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "export/batch_run.h"

#include <future>

#include "compose/codec/image_header.h"
#include "platform/paths.h"

namespace ornalume {

RunPrecondition CheckRunPreconditions(size_t catalogueCount, int rowCount) {
  if (catalogueCount == 0)
    return RunPrecondition::kNoFrames;
  if (rowCount == 0)
    return RunPrecondition::kNoPhotos;
  return RunPrecondition::kReady;
}

PhotoOutcome OutcomeOfRender(int renderCode) {
  switch (renderCode) {
    case kRenderComposed:
      return PhotoOutcome::kComposed;
    case kRenderLogoFailed:
      return PhotoOutcome::kLogoFailed;
    default:
      return PhotoOutcome::kFrameFailed;
  }
}

int OutcomeNumber(PhotoOutcome outcome) {
  switch (outcome) {
    case PhotoOutcome::kComposed:
      return 0;
    case PhotoOutcome::kLoadFailed:
    case PhotoOutcome::kFrameFailed:
      return 1;
    case PhotoOutcome::kResampleFailed:
      return 2;
    case PhotoOutcome::kLogoFailed:
      return kRenderLogoFailed;
  }
  return 1;
}

std::string OverSizeLimitNote(int maxSizeKB) {
  return "已按最低质量保存, 仍超过 " + std::to_string(maxSizeKB) + " KB";
}

std::string_view PreconditionMessage(RunPrecondition precondition) {
  switch (precondition) {
    case RunPrecondition::kNoPhotos:
      return kMessageNoPhotos;
    case RunPrecondition::kNoFrames:
      return kMessageNoFrames;
    case RunPrecondition::kReady:
      break;
  }
  return {};
}

BatchRun::BatchRun(PhotoList& list, const LibraryView& library, RunSettings settings,
                   std::function<int(int)> randomIndex, int threads)
    : list_(list),
      library_(library),
      settings_(std::move(settings)),
      randomIndex_(std::move(randomIndex)),
      pipelines_{PhotoPipeline(library, settings_.Options, threads),
                 PhotoPipeline(library, settings_.Options, threads)} {
  if (!settings_.Options.OutputFolder.empty())
    settings_.Options.OutputFolder = NormalizeFolderPath(settings_.Options.OutputFolder);
  for (PhotoPipeline& pipeline : pipelines_)
    pipeline.SetLook(settings_.Look);
}

std::string BatchRun::FrameTextOf(FrameRef frame) const {
  if (frame == kFrameNone)
    return "(无)";
  const FrameSkin* skin = library_.catalogue ? library_.catalogue->Find(frame) : nullptr;
  return skin ? skin->DispName : std::string();
}

bool BatchRun::IsListedPhoto(const std::string& path) const {
  return listedPhotos_.count(FileIdentity(path)) > 0;
}

FailureReason BatchRun::ReasonOf(int row) const {
  return row >= 0 && static_cast<size_t>(row) < rowOutcomes_.size()
             ? rowOutcomes_[static_cast<size_t>(row)].reason
             : FailureReason::kNone;
}

bool BatchRun::KeptOriginal(int row) const {
  return row >= 0 && static_cast<size_t>(row) < rowOutcomes_.size() &&
         rowOutcomes_[static_cast<size_t>(row)].keptOriginal;
}

void BatchRun::MarkFailed(int index, std::string_view result, FailureReason reason) {
  PhotoRow& row = list_.Row(index);
  row.ResultText = std::string(result);
  row.ResultReason = std::string(FailureReasonText(reason));
  if (static_cast<size_t>(index) < rowOutcomes_.size())
    rowOutcomes_[static_cast<size_t>(index)].reason = reason;
}

namespace {

// Why a photo that was read did not become an output.
FailureReason ReasonForOutcome(PhotoOutcome outcome) {
  switch (outcome) {
    case PhotoOutcome::kResampleFailed:
      return FailureReason::kTooManyPixels;
    case PhotoOutcome::kLogoFailed:
      return FailureReason::kLogoDoesNotFit;
    case PhotoOutcome::kFrameFailed:
      return FailureReason::kFrameMissing;
    case PhotoOutcome::kComposed:
    case PhotoOutcome::kLoadFailed:
      break;
  }
  return FailureReason::kNone;
}

}  // namespace

int BatchRun::DrawFrame() {
  if (givenBack_) {
    const int r = *givenBack_;
    givenBack_.reset();
    return r;
  }
  return randomIndex_(static_cast<int>(library_.catalogue->Count()));
}

void BatchRun::TakeDrawnFrame(PhotoRow& row, int r) {
  row.Entry.Frame = r + 1;
  row.FrameText = library_.catalogue->At(static_cast<size_t>(r)).DispName;
}

FrameRef BatchRun::GiveSettings(PhotoRow& row) {
  PhotoEntry& entry = row.Entry;
  if (entry.HasSettings)
    return entry.Frame;
  entry.HasSettings = true;
  entry.RotateIndex = 0;
  entry.Logo = settings_.DefaultLogo;
  const FrameRef frame = settings_.DefaultFrame;
  if (frame != kFrameUnassigned) {
    entry.Frame = frame;
    row.FrameText = FrameTextOf(frame);
  }
  return frame;
}

PhotoOutcome BatchRun::ProcessPhoto(int index) {
  // A failure inside one photo's work (an allocation in a plane copy, a codec's exception) stays
  // with that photo: before its decode finished it is a failed load, after it a failed
  // composition, and the run goes on with the next photo.
  PhotoRow& row = list_.Row(index);
  const PhotoRow before = row;
  bool loaded = false;
  PhotoOutcome outcome = PhotoOutcome::kComposed;
  try {
    outcome = ProcessPhotoUnguarded(index, loaded);
    row.Note = PipelineOf(index).Note();
  } catch (...) {
    if (!loaded) {
      row = before;
      MarkFailed(index, kResultLoadFailed, FailureReason::kTooManyPixels);
      return PhotoOutcome::kLoadFailed;
    }
    outcome = PhotoOutcome::kResampleFailed;
  }
  // A photo that was read yet made no output says so, with the reason, like any other failure.
  if (outcome != PhotoOutcome::kComposed && outcome != PhotoOutcome::kLoadFailed)
    MarkFailed(index, kResultProcessFailed, ReasonForOutcome(outcome));
  return outcome;
}

PhotoOutcome BatchRun::ProcessPhotoUnguarded(int index, bool& loaded) {
  PhotoRow& row = list_.Row(index);
  PhotoEntry& entry = row.Entry;
  PhotoPipeline& pipeline = PipelineOf(index);
  last_ = index;

  // A photo whose frame is drawn at random draws it before its decode, so that it too may be
  // decoded straight into the resampler or the canvas. A file whose header cannot be read draws
  // nothing (it fails to load as before), and a draw given back by a photo that failed to load
  // goes to the next photo that draws: the loaded photos receive the generator's values in the
  // same order as when every draw came after the load.
  const FrameRef settled = entry.HasSettings ? entry.Frame : settings_.DefaultFrame;
  std::optional<int> drawn;
  if (settled == kFrameUnassigned && library_.catalogue != nullptr && !library_.catalogue->Empty() &&
      ReadImageHeader(row.FullPath()).type != ImageFileType::Unknown) {
    try {
      drawn = DrawFrame();
    } catch (...) {
      // As a draw failing after the load did: the photo has its settings, no frame, no output.
      GiveSettings(row);
      return PhotoOutcome::kResampleFailed;
    }
  }
  const auto giveBack = [this, &drawn] {
    if (drawn)
      givenBack_ = *drawn;
  };
  const FrameRef knownFrame = drawn ? *drawn + 1 : settled;

  // A photo whose frame is known may be decoded straight into the resampler or the canvas. Its
  // settings are given before the decode then, so a failed decode puts the row back as it was:
  // the row ends exactly as when the load fails first.
  if (knownFrame != kFrameUnassigned) {
    // The logo the photo's settings will give it.
    const LogoChoice logo = entry.HasSettings ? entry.Logo : settings_.DefaultLogo;
    if (pipeline.PlanStreamedLoad(row.FullPath(), entry.HasSettings ? entry.RotateIndex : 0, knownFrame,
                                  logo.LogoIndex, logo.LogoPos, logo.LogoInPic)) {
      const PhotoRow before = row;
      GiveSettings(row);
      if (drawn)
        TakeDrawnFrame(row, *drawn);
      const PhotoPipeline::StreamOutcome streamed = pipeline.StreamedLoad();
      loaded = streamed != PhotoPipeline::StreamOutcome::kLoadFailed;
      switch (streamed) {
        case PhotoPipeline::StreamOutcome::kLoadFailed:
          row = before;
          MarkFailed(index, kResultLoadFailed, ReasonForLoad(row.FullPath(), CodecError::kCorrupt));
          giveBack();
          return PhotoOutcome::kLoadFailed;
        case PhotoPipeline::StreamOutcome::kShrinkFailed:
          return PhotoOutcome::kResampleFailed;
        case PhotoPipeline::StreamOutcome::kDone:
          break;
      }
      return OutcomeOfRender(pipeline.Compose());
    }
  }

  if (const CodecResult read = pipeline.Load(row.FullPath()); !read.ok()) {
    MarkFailed(index, kResultLoadFailed, ReasonForLoad(row.FullPath(), read.error));
    giveBack();
    return PhotoOutcome::kLoadFailed;
  }
  loaded = true;
  FrameRef frame = GiveSettings(row);
  if (!pipeline.Turn(entry.RotateIndex)) {
    giveBack();
    return PhotoOutcome::kResampleFailed;
  }
  if (frame == kFrameUnassigned) {
    const size_t count = library_.catalogue ? library_.catalogue->Count() : 0;
    if (count == 0)
      return PhotoOutcome::kFrameFailed;
    TakeDrawnFrame(row, drawn ? *drawn : DrawFrame());
    frame = entry.Frame;
  }
  pipeline.PlanComposition(frame, entry.Logo.LogoIndex, entry.Logo.LogoPos, entry.Logo.LogoInPic);
  if (!pipeline.Shrink())
    return PhotoOutcome::kResampleFailed;
  return OutcomeOfRender(pipeline.Compose());
}

void BatchRun::SavePhoto(int index, const OverwriteQuestionFn& ask) {
  try {
    SavePhotoUnguarded(index, ask);
  } catch (...) {
    MarkFailed(index, kResultSaveFailed, FailureReason::kWriteFailed);
    outputs_.at(static_cast<size_t>(index)).clear();
    qualities_.at(static_cast<size_t>(index)) = 0;
  }
}

void BatchRun::SavePhotoUnguarded(int index, const OverwriteQuestionFn& ask) {
  PhotoRow& row = list_.Row(index);
  PhotoPipeline& pipeline = PipelineOf(index);
  const std::string folder = options_.OutputFolder.empty() ? row.Folder : options_.OutputFolder;
  const std::string name =
      ComposeOutputName(row.FileName, options_.AppendStr, FrameTextOf(row.Entry.Frame), options_.OutputExt);
  // A display name is outside data: one holding a folder separator must not send the output
  // into another folder, so such a name fails like one the file system refuses.
  if (!IsPlainFileName(name)) {
    MarkFailed(index, kResultSaveFailed, FailureReason::kBadName);
    return;
  }
  const std::string wanted = folder + name;
  // An output named like one of the run's own photos would replace an original for good: no
  // blanket answer (the clean-up's included) covers that, only the question for originals.
  const bool original = FileExistsOnDisk(wanted) && IsListedPhoto(wanted);
  const OutputChoice choice = original ? ChooseOriginalPath(wanted, name, answer_, askOriginal_)
                                       : ChooseOutputPath(wanted, name, answer_, ask);

  // A name taken because it was free is claimed without replacing: when another run took it
  // meanwhile, the next free number is taken instead, so no output replaces another unasked.
  std::string path = choice.path;
  OutputPlacement placement;
  placement.existing = choice.replace ? OnExisting::kReplace : OnExisting::kKeep;
  placement.nextName = [&wanted](const std::string&) { return UniqueFileName(wanted); };
  placement.writtenPath = &path;
  placement.fault = writeFault_;
  CodecResult written = pipeline.Encode();
  const bool encoded = written.ok();
  if (encoded)
    written = pipeline.Write(choice.path, placement);
  outputs_.at(static_cast<size_t>(index)) = written.ok() ? path : std::string();
  const PhotoPipeline::SizeOutcome& size = pipeline.LastSize();
  qualities_.at(static_cast<size_t>(index)) = written.ok() && size.limited ? size.quality : 0;
  if (!written.ok()) {
    // A picture larger than its output type can hold (a WebP over 16383 pixels a side) is too
    // large, not a failed write.
    MarkFailed(index, kResultSaveFailed,
               !encoded && written.error == CodecError::kTooLarge ? FailureReason::kTooManyPixels
                                                                  : ReasonForWrite(written.system_error));
    return;
  }
  row.ResultText = std::string(kResultSaved);
  if (size.limited && !size.fits)
    row.Note = row.Note.empty() ? OverSizeLimitNote(options_.MaxSizeKB)
                                : row.Note + "; " + OverSizeLimitNote(options_.MaxSizeKB);
  if (original && !choice.replace) {
    row.ResultReason = std::string(kNoteOriginalKept);
    rowOutcomes_.at(static_cast<size_t>(index)).keptOriginal = true;
  }
}

RunSummary BatchRun::Run(const RunCallbacks& callbacks) {
  RunSummary summary;
  list_.ClearResults();
  outputs_.assign(static_cast<size_t>(list_.Count()), std::string());
  rowOutcomes_.assign(static_cast<size_t>(list_.Count()), RowOutcome{});
  qualities_.assign(static_cast<size_t>(list_.Count()), 0);
  answer_ = options_.TargetCleared ? OverwriteAnswer::YesToAll : OverwriteAnswer::None;
  askOriginal_ = callbacks.askReplaceOriginal;
  listedPhotos_.clear();
  for (const PhotoRow& row : list_.Rows())
    listedPhotos_.insert(FileIdentity(row.FullPath()));
  // Photo i + 1 is loaded and composed on a second thread while photo i is asked about, encoded
  // and written; the callbacks still come in the order of a run of one photo after another. The
  // random draws keep their order, since only one photo is processed at a time and photo i has
  // drawn before photo i + 1 starts; it goes ahead only once photo i passed its cancel check, so a
  // cancel leaves the next row as it was. The rows touched on the two threads are different rows.
  const int count = list_.Count();
  // Every composed photo of a run is encoded, so its encode may start while it still loads.
  for (PhotoPipeline& pipeline : pipelines_)
    pipeline.SetEncodeAhead(true);
  std::future<PhotoOutcome> ahead;
  int reached = count;  // rows from here on were left untouched by a cancel
  for (int i = 0; i < count; ++i) {
    if (callbacks.progress)
      callbacks.progress(i + 1, count, list_.Row(i).FileName);
    const PhotoOutcome outcome = ahead.valid() ? ahead.get() : ProcessPhoto(i);
    if (callbacks.rowChanged)
      callbacks.rowChanged(i);
    if (outcome != PhotoOutcome::kComposed)
      continue;
    if (callbacks.cancelRequested && callbacks.cancelRequested()) {
      summary.cancelled = true;
      reached = i;  // this photo was composed, not saved: it counts as not done, not as failed
      break;
    }
    if (i + 1 < count)
      ahead = std::async(std::launch::async, [this, i] { return ProcessPhoto(i + 1); });
    SavePhoto(i, callbacks.askOverwrite);
    if (callbacks.rowChanged)
      callbacks.rowChanged(i);
  }
  for (int i = 0; i < count; ++i) {
    const std::string& result = list_.Row(i).ResultText;
    if (result == kResultSaved) {
      ++summary.saved;
    } else if (i >= reached && result.empty()) {
      ++summary.notReached;
    } else {
      ++summary.failed;
    }
  }
  if (summary.cancelled) {
    summary.message = RunCancelledMessage(summary.saved);
  } else if (summary.failed > 0) {
    summary.message = std::string(kMessageSomeFailed);
  }
  return summary;
}

}  // namespace ornalume

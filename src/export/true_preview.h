// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/photo_list.h"
#include "compose/photo_look.h"
#include "compose/raster.h"
#include "export/run_setup.h"

namespace ornalume {

// One photo as the next batch run would write it, and the view it is shown in. Everything is a
// copy, so the request can be worked on away from the window that made it.
struct TruePreviewRequest {
  uint64_t generation = 0;  // told back with the result, so that a stale one can be dropped
  std::string photoPath;
  PhotoEntry entry;      // the photo's settings as the run will find them
  RunSettings settings;  // the next run's (ReadRunSettings): resize rules, filter, look
  RunLibrary library;    // a copy: the window may rename a frame meanwhile
  int viewWidth = 0;     // the preview's client area
  int viewHeight = 0;
};

// The outcome of a photo whose frame is still to be drawn at random: it has no single output.
inline constexpr int kTruePreviewRandomFrame = -1;

struct TruePreviewResult {
  uint64_t generation = 0;
  int outcome = 0;      // the run's outcome code for this photo (0 composed), or kTruePreviewRandomFrame
  int outputWidth = 0;  // the size of the file the run writes
  int outputHeight = 0;
  RasterImage picture;  // that composition fitted into the view (see FitToView)
};

// The composition reduced to what the preview shows of it: the zoom that fits it into the view
// with the preview's 20-pixel margin (never above 100 %), applied with Lanczos-3; a composition
// that fits is copied as it is. Returns false when memory runs out.
[[nodiscard]] bool FitToView(const RasterImage& composition, int viewWidth, int viewHeight, RasterImage& out,
                             int threads);

// Loads, turns, resizes and composes the photo through the batch run's own steps, then fits the
// result into the view. A photo whose frame is still to be drawn at random (-1) has no single
// output: kTruePreviewRandomFrame and no picture, as a photo that cannot be loaded has none.
TruePreviewResult RenderTruePreview(const TruePreviewRequest& request, int threads);

// Works out true previews on a thread of its own, newest request first: a request not yet begun
// is replaced by a newer one, and a result is handed over only while no newer request is waiting,
// so that the window never waits and never receives a photo the user has already left.
class TruePreviewWorker {
 public:
  // done is called on the worker's thread.
  explicit TruePreviewWorker(std::function<void(TruePreviewResult)> done, int threads = 2);
  ~TruePreviewWorker();
  TruePreviewWorker(const TruePreviewWorker&) = delete;
  TruePreviewWorker& operator=(const TruePreviewWorker&) = delete;

  void Submit(TruePreviewRequest request);
  // Drops a waiting request and the result of the one being worked on.
  void Cancel();
  // Blocks until nothing is waiting or being worked on (for tests and shutdown).
  void WaitIdle();

 private:
  void Loop();

  std::function<void(TruePreviewResult)> done_;
  int threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<TruePreviewRequest> pending_;
  uint64_t newest_ = 0;  // generation of the newest request; 0 after Cancel
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace ornalume

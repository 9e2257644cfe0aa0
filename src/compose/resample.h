// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>

#include "compose/raster.h"
#include "compose/resample_work_image.h"

namespace ornalume {

// Both resamplers fill dst, whose size the caller has already set, from the whole of src.
// They work for colour pictures and opacity masks alike; each channel is treated on its own.
// `threads` bands of rows are processed at once (1 = on the calling thread only).

// Which vector instructions the Lanczos passes may use. kBest takes AVX2 where the processor has
// it; kPortable keeps to the baseline set. Both give the same bytes.
enum class VectorPath { kBest, kPortable };
// Whether a path takes AVX2 here: kBest on a processor that has it, in a build that has the kernels.
bool UsesAvx2(VectorPath path);

// Plain stretch: every output pixel takes the input pixel under its centre, nothing is mixed.
template <int C>
void ResampleNearest(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads);

// Separable Lanczos-3, widened by the reduction factor when shrinking so that reductions do not
// alias. Returns false when its scratch memory cannot be allocated (dst is then unchanged).
// `middle`, when given, holds the picture between the two passes and keeps its allocation for
// the next call; otherwise a temporary one is made.
template <int C>
[[nodiscard]] bool ResampleLanczos3(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads,
                                    PixelPlane<C>* middle = nullptr, VectorPath path = VectorPath::kBest);

// Rows a resampler writes: a whole picture or a window of a larger one (the photo's place on a
// canvas), width * 3 bytes per row.
struct RowTarget {
  uint8_t* data = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
  static RowTarget Whole(RasterImage& image) {
    return {image.Data(), image.Stride(), image.Width(), image.Height()};
  }
  // rect must lie within the image.
  static RowTarget Window(RasterImage& image, Rect rect) {
    return {image.Row(rect.top) + 3 * static_cast<std::ptrdiff_t>(rect.left), image.Stride(), rect.Width(),
            rect.Height()};
  }
};

// Resamples a colour picture whose rows arrive top to bottom into dst, with the same bytes as
// ResampleNearest or ResampleLanczos3 give for the same sizes. Only the rows the filter window
// still needs are held, so the whole source never exists in memory.
// With threads >= 2 the resampling runs on a worker thread of its own while the caller goes on
// writing rows (a decoder, say): InputRow then waits while the worker still reads the slot it
// would hand out. With one thread everything runs inside RowsDone.
class StreamingResampler {
 public:
  // How many rows past the last RowsDone the writer may fill before calling it again.
  static constexpr int kAhead = 16;

  StreamingResampler();
  ~StreamingResampler();  // waits for the worker, if any
  StreamingResampler(const StreamingResampler&) = delete;
  StreamingResampler& operator=(const StreamingResampler&) = delete;

  // lanczos false takes the plain stretch. False when its memory cannot be allocated. dst must
  // stay valid and untouched by others until Finish returns.
  // turn, a camera orientation code (compose/orientation.h), says how the rows as they arrive are
  // to be turned: dst then receives the bytes of turning the whole picture (ApplyOrientation) and
  // resampling the upright picture to dst's size, and the input is inWidth x inHeight as stored.
  [[nodiscard]] bool Start(int inWidth, int inHeight, bool lanczos, RowTarget dst,
                           VectorPath path = VectorPath::kBest, int threads = 1, int turn = 1);
  [[nodiscard]] bool Start(int inWidth, int inHeight, bool lanczos, RasterImage& dst,
                           VectorPath path = VectorPath::kBest, int threads = 1, int turn = 1) {
    return Start(inWidth, inHeight, lanczos, RowTarget::Whole(dst), path, threads, turn);
  }
  // Called with the number of rows of dst, from its top, that are final, each time more are, on
  // the thread that makes them (the worker, or the caller of RowsDone); it must not throw. Set
  // after Start. A turn that fills dst from the bottom or a column at a time finishes all of its
  // rows at once, with the last input row.
  void OnRowsMade(std::function<void(int rows)> hook);
  // Likewise with the number of rows of the resampled picture as stored, before the turn, that lie
  // turned in dst: for a caller that takes dst's areas as they become final, in any order.
  void OnRowsPlaced(std::function<void(int rows)> hook);
  // Where input row y is to be written: inWidth * 3 bytes.
  uint8_t* InputRow(int y);
  // Input rows [0, end) are written: makes (or lets the worker make) the output rows they complete.
  void RowsDone(int end);
  // No more rows will come (all of them, or the writer gave up): waits for the worker to use the
  // rows it has, frees its rings and says whether every output row was made.
  [[nodiscard]] bool Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Resamples a whole picture to another size a band of output rows at a time, with the bytes that
// ResampleNearest or ResampleLanczos3 give the whole: for a small picture stretched over a large
// canvas, whose rows are wanted a band at a time and never all at once.
template <int C>
class BandResampler {
 public:
  BandResampler();
  ~BandResampler();
  BandResampler(BandResampler&&) noexcept;
  BandResampler& operator=(BandResampler&&) noexcept;

  // src must stay alive and unchanged while rows are asked for. method is what the filter rule
  // chose for the two sizes (kNone copies rows). False when memory fails.
  [[nodiscard]] bool Start(const PixelPlane<C>& src, int outWidth, int outHeight, ResampleMethod method,
                           VectorPath path = VectorPath::kBest);
  // Takes the taps `other` works out, where it resamples a picture of the same size to the same
  // size (a frame picture's mask beside the picture): they are then worked out once. other must
  // outlive this and prepare its rows first.
  template <int D>
  void ShareTapsWith(const BandResampler<D>& other);
  int Width() const;
  int Height() const;
  // Keeps only the first-pass rows that about `outputRows` output rows read, reusing their memory
  // as the bands go down (else every row of it is kept). Before Settle. Rows must then be
  // released (Release) before PrepareRows may reuse what they read.
  void KeepRowsFor(int outputRows);
  // Output rows above y will not be asked for again.
  void Release(int y);
  // Whether PrepareRows(begin, end) finds room for what those rows read, given what is released.
  bool HasRoomFor(int begin, int end) const;
  // Works out the taps and has the memory the passes keep; throws std::bad_alloc when it cannot
  // be had. Once settled, nothing else allocates. PrepareRows settles first where this was not
  // called.
  void Settle();
  // Makes what output rows [begin, end) read that is kept between bands (a horizontal-first
  // resample's first pass), over up to `threads` threads. Alone: no Rows call may run meanwhile,
  // except for rows whose first pass an earlier PrepareRows made.
  void PrepareRows(int begin, int end, int threads = 1);
  // Output rows [begin, end), prepared (every resampler must be prepared once), into out (its row 0 receives
  // row begin), Width() * C bytes each. Calls for rows apart may run on several threads at once.
  void Rows(int begin, int end, uint8_t* out, std::ptrdiff_t stride) const;
  // Pixels [left, right) of output row y, prepared, into row, which holds the whole output row:
  // for a picture wanted only where its mask shows it. Pixels outside the span may be written.
  void RowPart(int y, int left, int right, uint8_t* row) const;
  // Whether RowPart makes only the span (else it makes the whole row, and Rows is the cheaper).
  bool MakesParts() const;

  // Pixels of an output row looked at together for whether they are clear (all zero).
  static constexpr int kClearBlock = 32;
  // Keeps track of where the rows it reads are all zero, for RowShown; before the first
  // PrepareRows. Meant for an opacity mask: most of a frame's mask is clear.
  void TrackClearBlocks();
  // Output row y, prepared, into row, and per kClearBlock pixels in shown: 0 where the row is zero
  // throughout the block, 1 where it may not be. Tracked, a block whose input rows are all zero
  // there (a sum of zeros is zero) is not made: row keeps what it held there. Only the shown
  // blocks of row are then the resample's.
  void RowShown(int y, uint8_t* row, uint8_t* shown) const;
  // Blocks of a row: what RowShown's shown holds.
  int ClearBlocks() const;

 private:
  template <int D>
  friend class BandResampler;
  struct State;
  std::unique_ptr<State> state_;
};

// The windowed sinc itself, sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double Lanczos3Kernel(double x);

extern template void ResampleNearest<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
extern template void ResampleNearest<3>(const PixelPlane<3>&, PixelPlane<3>&, int);
extern template bool ResampleLanczos3<1>(const PixelPlane<1>&, PixelPlane<1>&, int, PixelPlane<1>*,
                                         VectorPath);
extern template bool ResampleLanczos3<3>(const PixelPlane<3>&, PixelPlane<3>&, int, PixelPlane<3>*,
                                         VectorPath);
extern template class BandResampler<1>;
extern template class BandResampler<3>;
extern template void BandResampler<1>::ShareTapsWith(const BandResampler<3>&);

}  // namespace ornalume

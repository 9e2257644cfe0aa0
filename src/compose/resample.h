// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "compose/raster.h"

namespace ornalume {

// Both resamplers fill dst, whose size the caller has already set, from the whole of src.
// They work for colour pictures and opacity masks alike; each channel is treated on its own.
// `threads` bands of rows are processed at once (1 = on the calling thread only).

// Plain stretch: every output pixel takes the input pixel under its centre, nothing is mixed.
template <int C>
void ResampleNearest(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads);

// Separable Lanczos-3, widened by the reduction factor when shrinking so that reductions do not
// alias. Returns false when its scratch memory cannot be allocated (dst is then unchanged).
// `middle`, when given, holds the picture between the two passes and keeps its allocation for
// the next call; otherwise a temporary one is made.
template <int C>
[[nodiscard]] bool ResampleLanczos3(const PixelPlane<C>& src, PixelPlane<C>& dst, int threads,
                                    PixelPlane<C>* middle = nullptr);

// Resamples a colour picture whose rows arrive top to bottom into dst, whose size the caller has
// set, with the same bytes as ResampleNearest or ResampleLanczos3 give for the same sizes. Only
// the rows the filter window still needs are held, so the whole source never exists in memory.
// Runs on the calling thread.
class StreamingResampler {
 public:
  // How many rows past the last RowsDone the writer may fill before calling it again.
  static constexpr int kAhead = 16;

  StreamingResampler();
  ~StreamingResampler();
  StreamingResampler(const StreamingResampler&) = delete;
  StreamingResampler& operator=(const StreamingResampler&) = delete;

  // lanczos false takes the plain stretch. False when its memory cannot be allocated.
  [[nodiscard]] bool Start(int inWidth, int inHeight, bool lanczos, RasterImage& dst);
  // Where input row y is to be written: inWidth * 3 bytes.
  uint8_t* InputRow(int y);
  // Input rows [0, end) are written: makes every output row they complete.
  void RowsDone(int end);
  // Every output row was made.
  bool Complete() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The windowed sinc itself, sinc(x) * sinc(x / 3) for |x| < 3, else 0.
double Lanczos3Kernel(double x);

extern template void ResampleNearest<1>(const PixelPlane<1>&, PixelPlane<1>&, int);
extern template void ResampleNearest<3>(const PixelPlane<3>&, PixelPlane<3>&, int);
extern template bool ResampleLanczos3<1>(const PixelPlane<1>&, PixelPlane<1>&, int, PixelPlane<1>*);
extern template bool ResampleLanczos3<3>(const PixelPlane<3>&, PixelPlane<3>&, int, PixelPlane<3>*);

}  // namespace ornalume

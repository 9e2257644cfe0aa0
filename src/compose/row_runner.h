// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace ornalume {

// A band of rows [begin, end) handed to one worker; worker numbers run from 0 to threads - 1 so a
// kernel can use scratch memory prepared per worker.
struct RowRange {
  int begin = 0;
  int end = 0;
  int worker = 0;
};

using RowKernel = std::function<void(RowRange)>;

// Splits rows 0..rows-1 into at most `threads` contiguous bands and runs the kernel on each, the
// calling thread taking the first band. Returns once every band is done. The kernel must not
// throw. When a thread cannot be started, its band runs on the calling thread instead.
void RunRowRanges(int rows, int threads, const RowKernel& kernel);

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "compose/row_runner.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace ornalume {

void RunRowRanges(int rows, int threads, const RowKernel& kernel) {
  if (rows <= 0)
    return;
  // The band count is clamped to [1, rows], so no band is empty: 8 threads over 3 rows give 3
  // bands.
  const int bands = std::clamp(threads, 1, rows);
  std::vector<RowRange> ranges;
  ranges.reserve(static_cast<size_t>(bands));
  for (int i = 0; i < bands; ++i) {
    // A 64-bit product keeps rows * i from overflowing. Example: 10 rows in 3 bands give [0,3),
    // [3,6), [6,10).
    const int begin = static_cast<int>(static_cast<int64_t>(rows) * i / bands);
    const int end = static_cast<int>(static_cast<int64_t>(rows) * (i + 1) / bands);
    ranges.push_back({begin, end, i});
  }
  std::vector<std::thread> workers;
  workers.reserve(ranges.size());
  std::vector<RowRange> leftovers;
  leftovers.reserve(ranges.size());
  for (size_t i = 1; i < ranges.size(); ++i) {
    try {
      // std::thread throws std::system_error when it cannot start, and the band is then kept for
      // this thread.
      workers.emplace_back(kernel, ranges[i]);
    } catch (const std::system_error&) {
      leftovers.push_back(ranges[i]);
    }
  }
  // Each range keeps its own worker number wherever it runs, so per-worker scratch stays separate.
  kernel(ranges[0]);
  for (const RowRange& range : leftovers)
    kernel(range);
  for (std::thread& worker : workers)
    worker.join();
}

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#include "compose/row_handover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace ornalume {
namespace {

// A producer fills a ring of a few slots much faster than the worker reads them back; the worker
// keeps only a short window of rows, as a vertical filter does, and releases the rest. Any slot
// reused before its release shows up as a row whose value is not its own.
TEST(RowHandover, ARingSlotIsReusedOnlyAfterTheWorkerReleasedIt) {
  struct Case {
    int rows, ringSlots, window, batch;
  };
  for (const Case& c :
       {Case{1000, 24, 4, 8}, Case{997, 40, 7, 16}, Case{64, 64, 1, 1}, Case{500, 18, 2, 3}}) {
    SCOPED_TRACE(c.rows);
    std::vector<int32_t> ring(static_cast<size_t>(c.ringSlots), -1);
    std::vector<int> seenCounts;
    int used = 0;
    int wrong = 0;
    RowHandover* self = nullptr;
    RowHandover handover(
        [&](int rows) {
          seenCounts.push_back(rows);
          for (; used < rows; ++used) {
            const int lowest = std::max(0, used - c.window + 1);
            for (int r = lowest; r <= used; ++r) {
              if (ring[static_cast<size_t>(r % c.ringSlots)] != r)
                ++wrong;
            }
            self->Release(std::max(0, used + 1 - c.window + 1));
          }
        },
        c.batch, c.rows);
    self = &handover;
    int freeBelow = 0;
    for (int y = 0; y < c.rows; ++y) {
      const int previous = y - c.ringSlots;
      if (previous >= freeBelow)
        freeBelow = handover.WaitReleased(previous);
      ring[static_cast<size_t>(y % c.ringSlots)] = y;
      if ((y + 1) % 5 == 0 || y + 1 == c.rows)
        handover.Publish(y + 1);
    }
    handover.Close();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(used, c.rows) << "every published row was used before Close returned";
    ASSERT_FALSE(seenCounts.empty());
    EXPECT_EQ(seenCounts.back(), c.rows);
    for (size_t i = 1; i < seenCounts.size(); ++i)
      EXPECT_GT(seenCounts[i], seenCounts[i - 1]) << "each use hands on new rows";
  }
}

}  // namespace
}  // namespace ornalume

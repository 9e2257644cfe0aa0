// SPDX-License-Identifier: MIT
#include "compose/row_handover.h"

#include <cassert>
#include <system_error>
#include <utility>

namespace ornalume {

// The batch is clamped to at least 1. With 0 the worker's wait would pass with no new rows, and
// Work would stop at once on published_ == taken_.
RowHandover::RowHandover(std::function<void(int rows)> use, int batch, int total)
    : use_(std::move(use)), batch_(batch < 1 ? 1 : batch), total_(total) {
#ifndef NDEBUG
  producer_ = std::this_thread::get_id();
#endif
  try {
    // Every other member is set before the body runs, so the new thread may use them. On failure
    // worker_ stays unjoinable and Threaded() is false.
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    // No thread to be had: Publish uses the rows itself.
  }
}

void RowHandover::Publish(int rows) {
#ifndef NDEBUG
  assert(std::this_thread::get_id() == producer_ &&
         "rows are published by the thread that made the handover");
#endif
  if (!Threaded()) {
    assert(rows >= published_ && "published rows only grow");
    if (rows == published_) {
      return;
    }
    // taken_ follows published_ so that Release's check below <= taken_ holds when use releases
    // rows.
    published_ = taken_ = rows;
    use_(rows);
    return;
  }
  bool wake = false;
  {
    const std::lock_guard hold(lock_);
    assert(rows >= published_ && "published rows only grow");
    assert(!closed_ && "no rows after Close");
    published_ = rows;
    // Example: batch 16, taken 0: publishing 10 rows does not wake the worker, 16 does. With total
    // 20, publishing 20 after 16 were taken wakes it for the last 4.
    wake = rows - taken_ >= batch_ || (rows >= total_ && rows > taken_);
  }
  if (wake) {
    published_cv_.notify_one();
  }
}

int RowHandover::WaitReleased(int row) {
#ifndef NDEBUG
  assert(std::this_thread::get_id() == producer_ && "only the producer waits for rows back");
#endif
  std::unique_lock hold(lock_);
  if (!Threaded()) {
    return released_;  // use ran inside Publish: what it released is all there will be
  }
  assert((row < published_ || row < released_) &&
         "a row is waited for only once it was handed over, or it would never come back");
  // Rows [0, released_) are released, so released_ > row means row itself is back.
  released_cv_.wait(hold, [this, row] { return released_ > row; });
  return released_;
}

void RowHandover::Release(int below) {
  {
    const std::lock_guard hold(lock_);
#ifndef NDEBUG
    assert((!Threaded() || std::this_thread::get_id() == worker_.get_id()) &&
           "rows are released by the worker");
#endif
    assert(below <= taken_ && "only rows the worker was given can be released");
    // Counts only grow: a smaller or equal release is ignored.
    if (below <= released_) {
      return;
    }
    released_ = below;
  }
  // Only the producer waits on this variable, so one wake is enough.
  released_cv_.notify_one();
}

void RowHandover::Close() {
  if (!Threaded()) {
    return;
  }
  {
    const std::lock_guard hold(lock_);
    closed_ = true;
  }
  published_cv_.notify_one();
  // Woken by closed_, the worker takes any rows left, calls use once more and returns before the
  // join completes.
  worker_.join();
}

void RowHandover::Work() {
  for (;;) {
    int rows = 0;
    {
      std::unique_lock hold(lock_);
      published_cv_.wait(hold, [this] {
        return closed_ || published_ - taken_ >= batch_ || (published_ >= total_ && published_ > taken_);
      });
      // After Close the predicate always passes, so the loop runs until nothing new is left.
      if (published_ == taken_) {
        return;  // closed, and every published row was used
      }
      rows = taken_ = published_;
    }
    // Called without the lock, so the producer can publish and wait meanwhile.
    use_(rows);
  }
}

}  // namespace ornalume

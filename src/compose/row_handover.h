// SPDX-License-Identifier: MIT
#pragma once

#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ornalume {

// Rows made top to bottom on one thread (the producer: a decoder, say) and used on another (the
// worker this object owns: a resampler, an encoder), so that both work at once.
//
// Ownership of the rows, the one rule every user keeps:
//   - Rows [0, published) belong to the worker from the moment the producer publishes them; the
//     producer no longer writes them.
//   - The worker hands rows back by Release(below): from then on the producer may reuse the
//     memory of rows [0, below) (a ring slot) for rows to come.
//   - Rows at or past `published` are the producer's alone.
// The counts only grow; debug builds assert that, and that each side calls only its own half.
//
// The worker is woken once `batch` new rows are there (waking it for every row or two would cost
// more than the rows' work), when the last row of `total` is published, and at Close. Without a
// thread to be had, `use` runs on the producer's thread inside Publish, with every row.
class RowHandover {
 public:
  // use(rows): rows [0, rows) are published; called on the worker with growing counts, and a last
  // time with every published row before Close returns. It must not throw.
  RowHandover(std::function<void(int rows)> use, int batch, int total = INT_MAX);
  ~RowHandover() { Close(); }
  RowHandover(const RowHandover&) = delete;
  RowHandover& operator=(const RowHandover&) = delete;

  // Producer: rows [0, rows) are final and handed over.
  void Publish(int rows);
  // Producer: waits until the worker released rows [0, row]; returns how many are released.
  // Without a worker it returns at once: use ran inside Publish.
  int WaitReleased(int row);
  // Producer: no more rows; waits until the worker has used every published row, and stops it.
  void Close();

  // Worker (from inside use): rows [0, below) may be reused by the producer.
  void Release(int below);

  bool Threaded() const { return worker_.joinable(); }

 private:
  void Work();

  std::function<void(int)> use_;
  int batch_;
  int total_;
  std::mutex lock_;
  std::condition_variable published_cv_;
  std::condition_variable released_cv_;
  int published_ = 0;
  int taken_ = 0;     // published rows the worker has been given
  int released_ = 0;  // rows the producer may reuse
  bool closed_ = false;
  std::thread worker_;
#ifndef NDEBUG
  std::thread::id producer_;
#endif
};

}  // namespace ornalume

// SPDX-License-Identifier: MIT
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace ornalume {

// Runs jobs on worker threads, at most `parallel` at a time, and hands their results to the
// caller's thread in the order the jobs were added. Adding waits for the oldest job once as many
// are running as allowed. Without a thread to be had a job runs on the calling thread. A job's
// exception reaches the caller from Add or Drain; the jobs still running are waited for.
template <typename Result>
class OrderedJobs {
 public:
  using Deliver = std::function<void(Result&&)>;
  OrderedJobs(int parallel, Deliver deliver)
      : parallel_(parallel < 1 ? 1 : parallel), deliver_(std::move(deliver)) {}
  ~OrderedJobs() { Cancel(); }
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  void Add(std::function<Result()> job) {
    while (static_cast<int>(running_.size()) >= parallel_)
      DeliverOldest();
    // Shared, so that the job is still at hand when no thread could be started for it.
    auto shared = std::make_shared<std::function<Result()>>(std::move(job));
    std::future<Result> done;
    try {
      done = std::async(std::launch::async, [shared] { return (*shared)(); });
    } catch (const std::system_error&) {
      done = std::async(std::launch::deferred, [shared] { return (*shared)(); });
    }
    running_.push_back(std::move(done));
  }

  // Every job done and delivered.
  void Drain() {
    while (!running_.empty())
      DeliverOldest();
  }

  // Waits for the jobs still running and drops their results.
  void Cancel() {
    for (std::future<Result>& job : running_) {
      if (job.valid())
        job.wait();
    }
    running_.clear();
  }

 private:
  void DeliverOldest() {
    std::future<Result> job = std::move(running_.front());
    running_.pop_front();
    deliver_(job.get());
  }

  int parallel_;
  Deliver deliver_;
  std::deque<std::future<Result>> running_;
};

}  // namespace ornalume

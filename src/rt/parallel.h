// Work shared among the processors: a range of items cut into parts that a
// few threads take in turn. What a part computes may not depend on which
// thread computes it, so the result is the same with one thread or many.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "rt/interrupt.h"

namespace vostel {

// The threads worth starting here: one for each processor, at most 16.
std::size_t WorkerCount();

// Makes consecutive parts of [0, count), each of `part` items (the last
// maybe fewer), on up to `workers` threads, and hands them over in order:
// make(slot, begin, end) on some thread, then use(slot, begin, end) on the
// calling thread, where `slot` (below `ahead`) is where the part's result is
// kept: at most `ahead` parts are made and not yet used, so that results
// need bounded room. An exception that making a part throws is thrown when
// the part would be used, once the earlier parts are used; one that use
// throws ends the making and is thrown here. The making threads take no
// interrupts.
void ForEachPartInOrder(
    std::size_t count, std::size_t part, std::size_t workers, std::size_t ahead,
    const std::function<void(std::size_t slot, std::size_t begin, std::size_t end)>& make,
    const std::function<void(std::size_t slot, std::size_t begin, std::size_t end)>& use);

// Work on a range that grows while it is worked on: Add makes the items up
// to `count` ready, and up to `workers` threads take them a part at a time,
// calling work(worker, begin, end), where `worker` is below `workers` and no
// two calls at once have the same; a part is never cut
// short while more items may come. A thread is started only when parts wait
// and no thread is free to take them, so light work keeps to few threads.
// Finish says that no more come, waits until every part is done and throws
// what a part threw (the earliest part's). The threads take no interrupts;
// they end with the object, after the parts begun.
class GrowingParts {
 public:
  using Work = std::function<void(std::size_t worker, std::size_t begin, std::size_t end)>;
  GrowingParts(std::size_t part, std::size_t workers, Work work);
  ~GrowingParts();
  GrowingParts(const GrowingParts&) = delete;
  GrowingParts& operator=(const GrowingParts&) = delete;

  void Add(std::size_t count);
  void Finish();

 private:
  // Takes parts while there are any; false when the work is over.
  void TakeParts(std::size_t worker);
  void Run(std::size_t worker, std::size_t begin, std::size_t end);
  // Starts threads while parts wait that no free thread can take; with the
  // lock held.
  void StartThreads();

  const std::size_t part_;
  const std::size_t most_workers_;
  const Work work_;
  std::size_t free_ = 0;  // threads that run no part
  bool cannot_start_ = false;
  std::mutex lock_;
  std::condition_variable takers_;    // threads wait here for a part to take
  std::condition_variable finisher_;  // Finish waits here for the parts to be done
  std::size_t ready_ = 0;             // items that may be taken
  std::size_t taken_ = 0;
  std::size_t done_ = 0;  // items whose parts are over
  bool finishing_ = false;
  bool ending_ = false;
  std::exception_ptr failure_;
  std::size_t failed_at_ = 0;  // the first item of the part that threw failure_
  std::vector<std::thread> threads_;
};

// A computation run on a thread of its own while the caller goes on; Take
// waits for it and gives its result, or throws what it threw. When no thread
// can be started, Take computes it. The thread takes no interrupts. A task
// not taken is waited for when it ends.
template <typename T>
class Background {
 public:
  explicit Background(std::function<T()> compute) : compute_(std::move(compute)) {
    try {
      const NewThreadsTakeNoInterrupts no_interrupts;
      thread_ = std::thread([this] { Compute(); });
    } catch (const std::system_error&) {
      // computed by Take
    }
  }
  ~Background() {
    if (thread_.joinable()) thread_.join();
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Whether the computation runs on a thread of its own, not yet taken.
  bool on_own_thread() const { return thread_.joinable(); }

  T Take() {
    if (thread_.joinable()) {
      thread_.join();
    } else {
      Compute();
    }
    if (failure_) std::rethrow_exception(failure_);
    return std::move(*result_);
  }

 private:
  void Compute() {
    try {
      result_.emplace(compute_());
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  std::function<T()> compute_;
  std::optional<T> result_;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace vostel

#include "rt/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "rt/interrupt.h"

namespace vostel {

std::size_t WorkerCount() {
  constexpr std::size_t kMostWorkers = 16;
  const std::size_t processors = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(processors, 1, kMostWorkers);
}

void ForEachPart(std::size_t count, std::size_t part, std::size_t workers,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& work) {
  if (count == 0) return;
  part = std::max<std::size_t>(part, 1);
  const std::size_t parts = (count - 1) / part + 1;
  workers = std::clamp<std::size_t>(workers, 1, parts);
  if (workers == 1) {
    for (std::size_t p = 0; p < parts; ++p) {
      const std::size_t begin = p * part;
      work(0, begin, std::min(count, begin + part));
    }
    return;
  }

  // Parts are taken in order; after a failure no later part is begun, and
  // every earlier one has been begun already and is finished.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failure_lock;
  std::exception_ptr failure;
  std::size_t failed_part = parts;
  auto take_parts = [&](std::size_t worker) {
    while (!failed.load(std::memory_order_relaxed)) {
      const std::size_t p = next.fetch_add(1, std::memory_order_relaxed);
      if (p >= parts) return;
      try {
        const std::size_t begin = p * part;
        work(worker, begin, std::min(count, begin + part));
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (p < failed_part) {
          failed_part = p;
          failure = std::current_exception();
        }
        failed.store(true, std::memory_order_relaxed);
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  {
    const NewThreadsTakeNoInterrupts no_interrupts;
    for (std::size_t w = 1; w < workers; ++w) {
      try {
        threads.emplace_back(take_parts, w);
      } catch (const std::system_error&) {
        break;  // fewer threads: the parts are shared among those there are
      }
    }
  }
  take_parts(0);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vostel

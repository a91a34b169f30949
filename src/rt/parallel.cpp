#include "rt/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "rt/interrupt.h"
#include "rt/processors.h"

namespace vostel {
namespace {

// Past eight workers the threads cost more processor time, each filling its
// caches with what the work reads, than the wall time they still save.
constexpr std::size_t kMostWorkers = 8;

// A thread is started only for this much projected work of its own: less
// would cost more in starting, scratch and caches than it saves.
constexpr std::chrono::microseconds kWorkPerThread{2000};

std::optional<ParallelForTesting> testing_override;

std::optional<std::size_t> WorkersFromEnvironment() {
  const char* text =
      std::getenv("VOSTEL_WORKERS");  // NOLINT(concurrency-mt-unsafe): read before any thread
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::size_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(*c - '0'), kMostWorkers);
  }
  if (value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::size_t WorkerCount() {
  if (testing_override) return std::max<std::size_t>(testing_override->workers, 1);
  static const std::optional<std::size_t> from_environment = WorkersFromEnvironment();
  if (from_environment) return *from_environment;
  static const std::size_t processors = UsableProcessors();
  return std::clamp<std::size_t>(processors, 1, kMostWorkers);
}

void SetParallelForTesting(std::optional<ParallelForTesting> testing) {
  testing_override = testing;
}

void ParallelFor(std::size_t count, std::size_t chunk,
                 const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
  if (count == 0) return;
  if (testing_override) chunk = std::min(chunk, testing_override->chunk);
  chunk = std::max<std::size_t>(chunk, 1);
  const std::size_t chunks = (count - 1) / chunk + 1;

  std::atomic<std::size_t> next{0};  // the next chunk to take
  std::atomic<bool> stop{false};
  std::mutex failure_lock;
  std::exception_ptr failure;
  std::size_t failed_chunk = chunks;
  // Chunks are taken in increasing order, so when one throws, every earlier
  // chunk is taken already and the earliest failure is among those that end.
  auto take = [&](std::size_t worker, std::size_t most) {
    for (std::size_t taken = 0; taken < most && !stop.load(std::memory_order_relaxed); ++taken) {
      const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks) return;
      try {
        body(worker, c * chunk, std::min(count, (c + 1) * chunk));
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (c < failed_chunk) {
          failed_chunk = c;
          failure = std::current_exception();
        }
        stop.store(true, std::memory_order_relaxed);
      }
    }
  };

  std::size_t extra = 0;  // threads to start besides the calling one
  if (testing_override) {
    extra = std::min(WorkerCount(), chunks) - 1;
  } else if (chunks > 1 && WorkerCount() > 1) {
    const auto start = std::chrono::steady_clock::now();
    take(0, 1);
    const auto first = std::chrono::steady_clock::now() - start;
    const auto projected = first * static_cast<std::int64_t>(chunks - 1);
    const auto affordable = static_cast<std::size_t>(projected / kWorkPerThread);
    extra = std::min({WorkerCount() - 1, chunks - 2, affordable});
  }

  std::vector<std::thread> threads;
  if (extra != 0 && !stop.load()) {
    const NewThreadsTakeNoInterrupts no_interrupts;
    threads.reserve(extra);
    for (std::size_t w = 1; w <= extra; ++w) {
      try {
        threads.emplace_back([&take, w] { take(w, SIZE_MAX); });
      } catch (const std::system_error&) {
        break;  // the threads started so far, and this one, share the rest
      }
    }
  }
  take(0, SIZE_MAX);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vostel

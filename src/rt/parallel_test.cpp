#include "rt/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vostel {
namespace {

// Puts the usual rule back when a test ends.
class TestingWorkers {
 public:
  TestingWorkers(std::size_t workers, std::size_t chunk) {
    SetParallelForTesting(ParallelForTesting{workers, chunk});
  }
  ~TestingWorkers() { SetParallelForTesting(std::nullopt); }
  TestingWorkers(const TestingWorkers&) = delete;
  TestingWorkers& operator=(const TestingWorkers&) = delete;
};

struct Calls {
  std::mutex lock;
  std::vector<int> seen;
  std::vector<std::pair<std::size_t, std::size_t>> chunks;
  std::vector<int> busy;  // per worker: calls under way
  bool overlapped = false;
  std::size_t most_worker = 0;
  std::set<decltype(std::this_thread::get_id())> threads;
};

void Record(Calls& calls, std::size_t worker, std::size_t begin, std::size_t end) {
  {
    const std::lock_guard<std::mutex> hold(calls.lock);
    calls.most_worker = std::max(calls.most_worker, worker);
    if (worker >= calls.busy.size() || calls.busy[worker]++ != 0) calls.overlapped = true;
    calls.chunks.emplace_back(begin, end);
    calls.threads.insert(std::this_thread::get_id());
  }
  for (std::size_t i = begin; i < end; ++i) ++calls.seen[i];
  const std::lock_guard<std::mutex> hold(calls.lock);
  if (worker < calls.busy.size()) --calls.busy[worker];
}

// Every item is worked on once, in whole chunks but for the last, each worker
// index on one chunk at a time, by as many threads as the workers asked for.
TEST(ParallelForTest, EveryItemOnceInWholeChunksOnOneWorkerAndMany) {
  for (std::size_t workers : {1u, 3u, 16u}) {
    const TestingWorkers testing(workers, 7);
    Calls calls;
    calls.seen.assign(1000, 0);
    calls.busy.assign(WorkerCount(), 0);
    // Each worker's first chunk waits until every worker has one, so that
    // every thread started is seen to work.
    std::condition_variable all_in;
    std::set<std::size_t> arrived;
    ParallelFor(1000, 64, [&](std::size_t worker, std::size_t begin, std::size_t end) {
      Record(calls, worker, begin, end);
      std::unique_lock<std::mutex> hold(calls.lock);
      if (arrived.insert(worker).second) {
        all_in.notify_all();
        all_in.wait_for(hold, std::chrono::seconds(20), [&] { return arrived.size() == workers; });
      }
    });
    EXPECT_FALSE(calls.overlapped) << workers;
    EXPECT_LT(calls.most_worker, workers);
    EXPECT_EQ(std::count(calls.seen.begin(), calls.seen.end(), 1), 1000) << workers;
    EXPECT_EQ(calls.threads.size(), workers);
    std::sort(calls.chunks.begin(), calls.chunks.end());
    for (std::size_t k = 0; k + 1 < calls.chunks.size(); ++k) {
      EXPECT_EQ(calls.chunks[k].second - calls.chunks[k].first, 7u) << workers;
      EXPECT_EQ(calls.chunks[k].second, calls.chunks[k + 1].first);
    }
    EXPECT_EQ(calls.chunks.back().second, 1000u);
  }
  Calls calls;
  calls.seen.assign(1, 0);
  ParallelFor(0, 8, [&](std::size_t, std::size_t, std::size_t) { FAIL() << "no items"; });
}

// Every chunk is taken by one worker only: with many workers on tiny chunks
// that do nothing else, the workers take chunks at the same moment over and
// over, so a counter that is read and then written in two steps hands some
// chunk out twice in any run.
TEST(ParallelForTest, NoChunkIsTakenTwiceUnderContention) {
  constexpr std::size_t kItems = 200000;
  const TestingWorkers testing(16, 1);
  std::vector<std::atomic<unsigned>> visits(kItems);
  ParallelFor(kItems, 1, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) visits[i].fetch_add(1, std::memory_order_relaxed);
  });
  std::size_t twice = 0;
  std::size_t never = 0;
  for (const std::atomic<unsigned>& v : visits) {
    twice += v.load() > 1 ? 1 : 0;
    never += v.load() == 0 ? 1 : 0;
  }
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(never, 0u);
}

// Light work is done on the calling thread alone, whatever the processors;
// work whose first chunk takes long is shared.
TEST(ParallelForTest, NoThreadIsStartedForLightWork) {
  // A thousand items of a few nanoseconds each, as a few hundred areas are.
  Calls calls;
  calls.seen.assign(1000, 0);
  calls.busy.assign(WorkerCount(), 0);
  ParallelFor(1000, 256, [&](std::size_t worker, std::size_t begin, std::size_t end) {
    Record(calls, worker, begin, end);
  });
  EXPECT_EQ(calls.threads.size(), 1u);
  EXPECT_EQ(*calls.threads.begin(), std::this_thread::get_id());
  EXPECT_EQ(std::count(calls.seen.begin(), calls.seen.end(), 1), 1000);
  EXPECT_FALSE(calls.overlapped);

  if (WorkerCount() == 1) GTEST_SKIP() << "one processor: nothing is ever shared";
  Calls heavy;
  heavy.seen.assign(64, 0);
  heavy.busy.assign(WorkerCount(), 0);
  ParallelFor(64, 1, [&](std::size_t worker, std::size_t begin, std::size_t end) {
    Record(heavy, worker, begin, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_GT(heavy.threads.size(), 1u);
  EXPECT_FALSE(heavy.overlapped);
  EXPECT_EQ(std::count(heavy.seen.begin(), heavy.seen.end(), 1), 64);
}

// When chunks throw, the exception of the earliest of them comes out, after
// every chunk begun has ended, even when a later chunk throws after it; one
// worker begins no chunk after it.
TEST(ParallelForTest, TheEarliestChunksExceptionIsRethrown) {
  for (std::size_t workers : {1u, 4u}) {
    const TestingWorkers testing(workers, 1);
    std::mutex lock;
    std::condition_variable changed;
    std::size_t running = 0;
    std::size_t last_begun = 0;
    bool thirteen_begun = false;
    bool eleven_thrown = false;
    try {
      ParallelFor(100, 1, [&](std::size_t, std::size_t begin, std::size_t) {
        std::unique_lock<std::mutex> hold(lock);
        ++running;
        last_begun = std::max(last_begun, begin);
        if (begin == 13) thirteen_begun = true;
        changed.notify_all();
        // With several workers chunk 11 throws first, once 13 is under way,
        // and 13 throws after it.
        if (begin == 11 && workers > 1) {
          changed.wait_for(hold, std::chrono::seconds(20), [&] { return thirteen_begun; });
        }
        if (begin == 13) {
          changed.wait_for(hold, std::chrono::seconds(20), [&] { return eleven_thrown; });
          // Time for 11's exception to be taken in before 13 throws.
          hold.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          hold.lock();
        }
        --running;
        if (begin == 11 || begin == 13) {
          eleven_thrown = eleven_thrown || begin == 11;
          changed.notify_all();
          throw std::runtime_error("chunk " + std::to_string(begin));
        }
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "chunk 11") << workers;
    }
    EXPECT_EQ(running, 0u);
    // One worker begins no chunk after the one that threw; with several, the
    // others go on while 11 and 13 wait for each other, so only that 13 was
    // under way is certain.
    if (workers == 1) {
      EXPECT_EQ(last_begun, 11u);
    } else {
      EXPECT_TRUE(thirteen_begun);
    }
  }
}

TEST(WorkerCountTest, BetweenOneAndEight) {
  EXPECT_GE(WorkerCount(), 1u);
  EXPECT_LE(WorkerCount(), 8u);
}

}  // namespace
}  // namespace vostel

#include "rt/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vostel {
namespace {

// Items added a few at a time are each worked on once, in whole parts but
// for the last, by at most the threads allowed, each worker index on one part
// at a time; light work keeps to few threads.
TEST(GrowingPartsTest, EveryItemOnceInWholePartsOnFewThreads) {
  for (std::size_t workers : {1u, 3u, 16u}) {
    std::mutex lock;
    std::vector<int> seen(1000, 0);
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::vector<int> busy(workers, 0);
    bool overlapped = false;
    std::size_t most_worker = 0;
    {
      GrowingParts growing(7, workers, [&](std::size_t worker, std::size_t begin, std::size_t end) {
        {
          const std::lock_guard<std::mutex> hold(lock);
          most_worker = std::max(most_worker, worker);
          if (worker >= busy.size() || busy[worker]++ != 0) overlapped = true;
          parts.emplace_back(begin, end);
        }
        for (std::size_t i = begin; i < end; ++i) ++seen[i];
        const std::lock_guard<std::mutex> hold(lock);
        if (worker < busy.size()) --busy[worker];
      });
      for (std::size_t count = 0; count < 1000; count += 33) growing.Add(count);
      growing.Add(1000);
      growing.Finish();
    }
    EXPECT_FALSE(overlapped) << workers;
    EXPECT_LT(most_worker, workers);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 1000) << workers;
    std::sort(parts.begin(), parts.end());
    for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
      EXPECT_EQ(parts[k].second - parts[k].first, 7u) << workers;
      EXPECT_EQ(parts[k].second, parts[k + 1].first);
    }
    EXPECT_EQ(parts.back().second, 1000u);
  }
}

// Items that do not fill a part wait for more, however long that takes; once
// no more come they are a part of their own. (The pause only gives a faulty
// thread time to take them: it cannot make a right one fail.)
TEST(GrowingPartsTest, APartIsNotCutShortWhileMoreMayCome) {
  std::mutex lock;
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  GrowingParts growing(7, 4, [&](std::size_t, std::size_t begin, std::size_t end) {
    const std::lock_guard<std::mutex> hold(lock);
    parts.emplace_back(begin, end);
  });
  growing.Add(13);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  growing.Add(20);
  growing.Finish();
  std::sort(parts.begin(), parts.end());
  const std::vector<std::pair<std::size_t, std::size_t>> want = {{0, 7}, {7, 14}, {14, 20}};
  EXPECT_EQ(parts, want);
}

TEST(GrowingPartsTest, FinishThrowsTheEarliestPartsException) {
  GrowingParts growing(10, 4, [](std::size_t, std::size_t begin, std::size_t) {
    if (begin == 30 || begin == 70) throw std::runtime_error(std::to_string(begin));
  });
  growing.Add(55);
  growing.Add(100);
  try {
    growing.Finish();
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "30");
  }
}

TEST(WorkerCountTest, BetweenOneAndSixteen) {
  EXPECT_GE(WorkerCount(), 1u);
  EXPECT_LE(WorkerCount(), 16u);
}

TEST(BackgroundTest, TakeGivesTheResult) {
  Background<std::unique_ptr<std::string>> task(
      [] { return std::make_unique<std::string>("computed"); });
  std::unique_ptr<std::string> result = task.Take();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, "computed");
}

TEST(BackgroundTest, AnExceptionComesOutOfTake) {
  Background<int> task([]() -> int { throw std::runtime_error("failed inside"); });
  try {
    task.Take();
    ADD_FAILURE() << "Take did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), "failed inside");
  }
}

TEST(BackgroundTest, ATaskNotTakenIsWaitedForAtTheEnd) {
  std::atomic<bool> done{false};
  {
    Background<int> task([&done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      done = true;
      return 1;
    });
  }
  EXPECT_TRUE(done.load());
  // One that fails and is never taken ends quietly too.
  {
    Background<int> failing([]() -> int { throw std::runtime_error("never taken"); });
  }
}

}  // namespace
}  // namespace vostel

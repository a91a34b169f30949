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

using Part = std::pair<std::size_t, std::size_t>;  // begin, end

// Runs ForEachPart and gives the parts it called, sorted, checking on the way
// that every worker index is below `workers` and never in two calls at once.
std::vector<Part> PartsOf(std::size_t count, std::size_t part, std::size_t workers) {
  std::mutex lock;
  std::vector<Part> parts;
  std::vector<std::atomic<bool>> busy(workers);
  ForEachPart(count, part, workers, [&](std::size_t worker, std::size_t begin, std::size_t end) {
    EXPECT_LT(worker, workers);
    if (worker >= workers) return;
    EXPECT_FALSE(busy[worker].exchange(true)) << "worker " << worker << " in two parts at once";
    std::this_thread::yield();  // gives the other threads a chance to overlap
    {
      const std::lock_guard<std::mutex> hold(lock);
      parts.emplace_back(begin, end);
    }
    busy[worker].store(false);
  });
  std::sort(parts.begin(), parts.end());
  return parts;
}

TEST(ForEachPartTest, CoversTheRangeOnceInPartsOfTheGivenSize) {
  struct Case {
    std::size_t count, part;
  };
  const std::vector<Case> cases = {
      {0, 4}, {1, 1}, {1, 5}, {5, 5}, {6, 5}, {10, 3}, {1000, 7}, {4 * 256 + 3, 256}, {17, 0},
  };
  for (const Case& c : cases) {
    const std::size_t size = std::max<std::size_t>(c.part, 1);  // a part of 0 counts as 1
    std::vector<Part> expected;
    for (std::size_t begin = 0; begin < c.count; begin += size) {
      expected.emplace_back(begin, std::min(c.count, begin + size));
    }
    for (std::size_t workers : {1, 2, 3, 16}) {
      EXPECT_EQ(PartsOf(c.count, c.part, workers), expected)
          << "count " << c.count << ", part " << c.part << ", workers " << workers;
    }
  }
}

TEST(ForEachPartTest, SameResultsWithOneWorkerOrMany) {
  constexpr std::size_t kCount = 5000;
  auto compute = [](std::size_t workers) {
    std::vector<std::size_t> out(kCount);
    std::vector<int> hits(kCount);
    ForEachPart(kCount, 64, workers, [&](std::size_t, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        out[i] = i * i % 977;
        ++hits[i];
      }
    });
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(kCount));
    return out;
  };
  const std::vector<std::size_t> one = compute(1);
  EXPECT_EQ(compute(8), one);
  EXPECT_EQ(compute(WorkerCount()), one);
}

TEST(ForEachPartTest, RethrowsTheExceptionOfTheEarliestFailingPart) {
  // Parts 0..99 of one item; the ones listed throw their index. Whatever the
  // timing, every part before the earliest failing one has run, and no part
  // is still running once the exception comes out.
  struct Case {
    std::vector<std::size_t> throwing;
    std::size_t earliest;
  };
  const std::vector<Case> cases = {
      {{0}, 0}, {{17, 40, 41, 99}, 17}, {{99}, 99}, {{3, 4, 5, 6, 7, 8}, 3}};
  constexpr std::size_t kParts = 100;
  for (const Case& c : cases) {
    for (std::size_t workers : {1, 4, 16}) {
      for (int round = 0; round < 20; ++round) {
        std::vector<std::atomic<bool>> ran(kParts);
        std::atomic<int> running{0};
        std::size_t thrown = kParts;
        try {
          ForEachPart(kParts, 1, workers, [&](std::size_t, std::size_t begin, std::size_t) {
            ++running;
            std::this_thread::yield();
            ran[begin] = true;
            --running;
            if (std::find(c.throwing.begin(), c.throwing.end(), begin) != c.throwing.end()) {
              throw begin;
            }
          });
        } catch (std::size_t index) {
          thrown = index;
        }
        ASSERT_EQ(thrown, c.earliest) << "workers " << workers << ", round " << round;
        EXPECT_EQ(running.load(), 0);
        for (std::size_t p = 0; p < c.earliest; ++p) ASSERT_TRUE(ran[p]) << "part " << p;
      }
    }
  }
}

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

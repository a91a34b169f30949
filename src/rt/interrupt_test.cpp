#include "rt/interrupt.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "rt/parallel.h"

namespace vostel {
namespace {

#ifndef _WIN32

sigset_t MaskOfThisThread() {
  sigset_t mask;
  sigemptyset(&mask);
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

bool TakesNoInterrupts(const sigset_t& mask) {
  return sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1 &&
         sigismember(&mask, SIGHUP) == 1;
}

// Sets this thread's mask to exactly `blocked` for the test, and puts the
// mask it had back at the end.
class ThreadMask {
 public:
  explicit ThreadMask(const std::vector<int>& blocked) {
    sigset_t mask;
    sigemptyset(&mask);
    for (int signal : blocked) sigaddset(&mask, signal);
    pthread_sigmask(SIG_SETMASK, &mask, &saved_);
  }
  ~ThreadMask() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  ThreadMask(const ThreadMask&) = delete;
  ThreadMask& operator=(const ThreadMask&) = delete;

 private:
  sigset_t saved_;
};

#endif

// The threads that ParallelFor starts block the interrupts, and what was
// blocked before stays blocked there; the calling thread, which takes chunks
// too, has its mask put back as it was, whether an interrupt was blocked
// there before or not.
TEST(NewThreadsTakeNoInterruptsTest, TheThreadsOfParallelWorkTakeNoInterrupts) {
#ifdef _WIN32
  GTEST_SKIP() << "signal masks are POSIX; on Windows the console's events have a thread of "
                  "their own";
#else
  for (bool int_blocked_before : {false, true}) {
    const ThreadMask mask(int_blocked_before ? std::vector<int>{SIGUSR1, SIGINT}
                                             : std::vector<int>{SIGUSR1});
    SetParallelForTesting(ParallelForTesting{4, 1});
    std::mutex lock;
    std::vector<sigset_t> started;
    const auto caller = std::this_thread::get_id();
    ParallelFor(16, 1, [&](std::size_t, std::size_t, std::size_t) {
      const sigset_t inside = MaskOfThisThread();
      const std::lock_guard<std::mutex> hold(lock);
      if (std::this_thread::get_id() == caller) {
        EXPECT_EQ(sigismember(&inside, SIGINT), int_blocked_before ? 1 : 0);
      } else {
        started.push_back(inside);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    SetParallelForTesting(std::nullopt);
    EXPECT_FALSE(started.empty());
    for (const sigset_t& inside : started) {
      EXPECT_TRUE(TakesNoInterrupts(inside));
      EXPECT_EQ(sigismember(&inside, SIGUSR1), 1);
    }
    const sigset_t after = MaskOfThisThread();
    EXPECT_EQ(sigismember(&after, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&after, SIGINT), int_blocked_before ? 1 : 0);
    EXPECT_EQ(sigismember(&after, SIGTERM), 0);
    EXPECT_EQ(sigismember(&after, SIGHUP), 0);
  }
#endif
}

}  // namespace
}  // namespace vostel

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

TEST(NewThreadsTakeNoInterruptsTest, ThreadsStartedMeanwhileBlockTheInterrupts) {
#ifdef _WIN32
  GTEST_SKIP() << "signal masks are POSIX; on Windows the console's events have a thread of "
                  "their own";
#else
  // The starting thread's mask is put back as it was, whether an interrupt
  // was blocked there before or not.
  for (bool int_blocked_before : {false, true}) {
    const ThreadMask mask(int_blocked_before ? std::vector<int>{SIGUSR1, SIGINT}
                                             : std::vector<int>{SIGUSR1});
    sigset_t inside;
    {
      const NewThreadsTakeNoInterrupts no_interrupts;
      std::thread([&inside] { inside = MaskOfThisThread(); }).join();
    }
    EXPECT_TRUE(TakesNoInterrupts(inside));
    EXPECT_EQ(sigismember(&inside, SIGUSR1), 1);  // what was blocked stays blocked
    const sigset_t after = MaskOfThisThread();
    EXPECT_EQ(sigismember(&after, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&after, SIGINT), int_blocked_before ? 1 : 0);
    EXPECT_EQ(sigismember(&after, SIGTERM), 0);
    EXPECT_EQ(sigismember(&after, SIGHUP), 0);
  }
#endif
}

TEST(NewThreadsTakeNoInterruptsTest, TheThreadsOfParallelWorkTakeNoInterrupts) {
#ifdef _WIN32
  GTEST_SKIP() << "signal masks are POSIX";
#else
  const ThreadMask mask({});
  Background<sigset_t> background(MaskOfThisThread);
  EXPECT_TRUE(TakesNoInterrupts(background.Take()));
  // The threads that take growing parts, and those that make parts for the
  // calling thread to use, block the interrupts; the calling thread keeps
  // its mask.
  std::mutex lock;
  std::vector<bool> blocked;
  auto note = [&](std::size_t, std::size_t, std::size_t) {
    const bool b = TakesNoInterrupts(MaskOfThisThread());
    const std::lock_guard<std::mutex> hold(lock);
    blocked.push_back(b);
  };
  {
    GrowingParts growing(1, 4, note);
    growing.Add(8);
    growing.Finish();
  }
  ForEachPartInOrder(8, 1, 3, 4, note, [&](std::size_t, std::size_t, std::size_t) {
    EXPECT_FALSE(TakesNoInterrupts(MaskOfThisThread()));
  });
  EXPECT_EQ(blocked, std::vector<bool>(16, true));
  EXPECT_FALSE(TakesNoInterrupts(MaskOfThisThread()));
#endif
}

}  // namespace
}  // namespace vostel

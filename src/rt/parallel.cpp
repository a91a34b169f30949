#include "rt/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

void ForEachPartInOrder(std::size_t count, std::size_t part, std::size_t workers, std::size_t ahead,
                        const std::function<void(std::size_t, std::size_t, std::size_t)>& make,
                        const std::function<void(std::size_t, std::size_t, std::size_t)>& use) {
  if (count == 0) return;
  part = std::max<std::size_t>(part, 1);
  ahead = std::max<std::size_t>(ahead, 1);
  const std::size_t parts = (count - 1) / part + 1;
  auto begin_of = [&](std::size_t p) { return p * part; };
  auto end_of = [&](std::size_t p) { return std::min(count, (p + 1) * part); };
  workers = std::clamp<std::size_t>(workers, 1, std::min(parts, ahead));
  if (workers == 1 || parts == 1) {
    for (std::size_t p = 0; p < parts; ++p) {
      make(0, begin_of(p), end_of(p));
      use(0, begin_of(p), end_of(p));
    }
    return;
  }

  // Part p is kept in slot p % ahead; it may be begun once part p - ahead is
  // used. Each slot says whether its part is made, and what it threw.
  struct Slot {
    bool made = false;
    std::exception_ptr failure;
  };
  std::vector<Slot> slots(ahead);
  std::mutex lock;
  std::condition_variable room;  // makers wait for a part they may begin
  std::condition_variable made;  // the caller waits for the part it uses next
  std::size_t next = 0;          // the next part to begin
  std::size_t used = 0;          // the parts used so far
  bool stop = false;
  auto make_parts = [&] {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      room.wait(hold, [&] { return stop || next >= parts || next < used + ahead; });
      if (stop || next >= parts) return;
      const std::size_t p = next++;
      hold.unlock();
      std::exception_ptr failure;
      try {
        make(p % ahead, begin_of(p), end_of(p));
      } catch (...) {
        failure = std::current_exception();
      }
      hold.lock();
      slots[p % ahead] = Slot{true, failure};
      if (p == used) made.notify_one();
    }
  };
  std::vector<std::thread> threads;
  auto end_making = [&] {
    {
      const std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    room.notify_all();
    for (std::thread& t : threads) t.join();
  };
  {
    const NewThreadsTakeNoInterrupts no_interrupts;
    threads.reserve(workers);
    for (std::size_t w = 0; w < workers; ++w) {
      try {
        threads.emplace_back(make_parts);
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  if (threads.empty()) {  // no thread could be started
    for (std::size_t p = 0; p < parts; ++p) {
      make(0, begin_of(p), end_of(p));
      use(0, begin_of(p), end_of(p));
    }
    return;
  }
  try {
    for (std::size_t p = 0; p < parts; ++p) {
      std::exception_ptr failure;
      {
        std::unique_lock<std::mutex> hold(lock);
        made.wait(hold, [&] { return slots[p % ahead].made; });
        failure = slots[p % ahead].failure;
      }
      if (failure) std::rethrow_exception(failure);
      use(p % ahead, begin_of(p), end_of(p));
      {
        const std::lock_guard<std::mutex> hold(lock);
        slots[p % ahead] = Slot{};
        ++used;
      }
      room.notify_one();
    }
  } catch (...) {
    end_making();
    throw;
  }
  end_making();
}

GrowingParts::GrowingParts(std::size_t part, std::size_t workers, Work work)
    : part_(std::max<std::size_t>(part, 1)),
      most_workers_(std::max<std::size_t>(workers, 1)),
      work_(std::move(work)) {}

void GrowingParts::StartThreads() {
  const std::size_t left = ready_ - taken_;
  const std::size_t waiting = left / part_ + (finishing_ && left % part_ != 0 ? 1 : 0);
  if (waiting <= free_ || cannot_start_ || threads_.size() >= most_workers_) return;
  const NewThreadsTakeNoInterrupts no_interrupts;
  while (waiting > free_ && threads_.size() < most_workers_) {
    const std::size_t w = threads_.size();
    try {
      threads_.emplace_back([this, w] { TakeParts(w); });
    } catch (const std::system_error&) {
      cannot_start_ = true;  // fewer threads; with none, Finish does the work
      return;
    }
    ++free_;
  }
}

GrowingParts::~GrowingParts() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  takers_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void GrowingParts::Add(std::size_t count) {
  std::size_t parts = 0;  // whole parts now ready to be taken
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (count <= ready_) return;
    parts = (count - taken_) / part_ - (ready_ - taken_) / part_;
    ready_ = count;
    StartThreads();
  }
  // One thread for each part: waking them all for each would cost more than
  // the parts.
  for (; parts > 0; --parts) takers_.notify_one();
}

void GrowingParts::Run(std::size_t worker, std::size_t begin, std::size_t end) {
  std::exception_ptr failure;
  try {
    work_(worker, begin, end);
  } catch (...) {
    failure = std::current_exception();
  }
  const std::lock_guard<std::mutex> hold(lock_);
  done_ += end - begin;
  if (failure && (!failure_ || begin < failed_at_)) {
    failure_ = failure;
    failed_at_ = begin;
  }
  if (finishing_ && done_ == ready_) finisher_.notify_one();
}

void GrowingParts::TakeParts(std::size_t worker) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    // A whole part, or what is left once no more items come.
    takers_.wait(hold, [&] {
      return ending_ || ready_ - taken_ >= part_ || (finishing_ && ready_ > taken_);
    });
    if (ending_) return;
    const std::size_t begin = taken_;
    const std::size_t end = std::min(ready_, begin + part_);
    taken_ = end;
    --free_;
    hold.unlock();
    Run(worker, begin, end);
    hold.lock();
    ++free_;
  }
}

void GrowingParts::Finish() {
  std::unique_lock<std::mutex> hold(lock_);
  finishing_ = true;
  StartThreads();
  takers_.notify_all();  // for what is left of a part
  if (threads_.empty()) {
    // No thread could be started: the parts are done here.
    while (taken_ < ready_) {
      const std::size_t begin = taken_;
      const std::size_t end = std::min(ready_, begin + part_);
      taken_ = end;
      hold.unlock();
      Run(0, begin, end);
      hold.lock();
    }
  }
  finisher_.wait(hold, [&] { return done_ == ready_; });
  if (failure_) std::rethrow_exception(failure_);
}

}  // namespace vostel

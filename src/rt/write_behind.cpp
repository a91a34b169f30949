/*
 * Hand queues views of the caller's buffers, and Work writes them on the one thread with the lock
 * released, so that the caller can queue more meanwhile. The one condition variable serves both
 * sides: it tells the thread of new bytes or the end, and a waiting caller of progress or failure.
 * Without a thread, Hand writes at once and keeps the same counts, so the waits work unchanged.
 */
#include "rt/write_behind.h"

#include <system_error>

#include "rt/interrupt.h"

namespace vostel {

WriteBehind::~WriteBehind() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool WriteBehind::Hand(std::string_view bytes) {
  if (!started_) {
    started_ = true;
    try {
      const NewThreadsTakeNoInterrupts no_interrupts;
      thread_ = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      // no thread: every write is made at once
    }
  }
  if (!thread_.joinable()) {
    if (failed_) return false;
    ++handed_;
    if (!file_.WriteAll(bytes)) {
      failed_ = true;
      return false;
    }
    ++written_;
    return true;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (failed_) return false;
    queue_.push_back(bytes);
    ++handed_;
  }
  changed_.notify_all();
  return true;
}

bool WriteBehind::WaitForWritten(std::size_t count) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return failed_ || written_ >= count; });
  return !failed_;
}

void WriteBehind::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return !queue_.empty() || ending_; });
    // The queue decides, not ending_: what was handed over before the destructor ran is still
    // written before the thread ends.
    if (queue_.empty()) return;
    const std::string_view bytes = queue_.front();
    hold.unlock();
    const bool ok = file_.WriteAll(bytes);
    hold.lock();
    queue_.pop_front();
    if (ok) {
      ++written_;
    } else {
      failed_ = true;
      queue_.clear();  // nothing more is written
    }
    changed_.notify_all();
  }
}

}  // namespace vostel

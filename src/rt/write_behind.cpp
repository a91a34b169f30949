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
  if (!Wait()) return false;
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
    if (!file_.WriteAll(bytes)) failed_ = true;
    return !failed_;
  }
  {
    const std::lock_guard<std::mutex> hold(lock_);
    pending_ = bytes;
    busy_ = true;
  }
  changed_.notify_all();
  return true;
}

bool WriteBehind::Wait() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return !busy_; });
  return !failed_;
}

void WriteBehind::Work() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return busy_ || ending_; });
    if (!busy_) return;
    const std::string_view bytes = pending_;
    hold.unlock();
    const bool ok = file_.WriteAll(bytes);
    hold.lock();
    if (!ok) failed_ = true;
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace vostel

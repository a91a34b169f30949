// Writing behind: bytes handed over are written to a file on a thread of its
// own, in the order handed over and each whole, while the caller goes on
// filling other buffers. A failure is reported at a later hand-over or wait;
// after it nothing more is written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "rt/file.h"

namespace vostel {

class WriteBehind {
 public:
  explicit WriteBehind(File& file) : file_(file) {}
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Hands `bytes` over, to be written after those handed over before; the
  // caller leaves them untouched until they are written (see WaitForWritten).
  // False, handing nothing over, when a write is known to have failed.
  bool Hand(std::string_view bytes);
  // The hand-overs so far.
  std::size_t handed() const { return handed_; }
  // Waits until the first `count` hand-overs are written, or a write has
  // failed; false when one has.
  bool WaitForWritten(std::size_t count);
  // Waits until every byte handed over is written; false when a write failed.
  bool Wait() { return WaitForWritten(handed_); }

 private:
  void Work();

  File& file_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::string_view> queue_;  // handed over and not yet written
  std::size_t handed_ = 0;
  std::size_t written_ = 0;
  bool failed_ = false;
  bool ending_ = false;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace vostel

// Writing behind: bytes handed over are written to a file on a thread of its
// own while the caller goes on filling the next buffer. Writes are made in
// the order handed over, each whole, and a failure is reported at the next
// hand-over or wait.
#pragma once

#include <condition_variable>
#include <cstddef>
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

  // Waits for the bytes handed over before, then hands over `bytes`, which
  // the caller leaves untouched until the next Hand or Wait. False, handing
  // nothing over, when a write handed over before failed.
  bool Hand(std::string_view bytes);
  // Waits until every byte handed over is written; false when a write failed.
  bool Wait();

 private:
  void Work();

  File& file_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::string_view pending_;  // handed over and not yet written
  bool busy_ = false;         // pending_ is being written
  bool failed_ = false;
  bool ending_ = false;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace vostel

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "rt/interrupt.h"

namespace vostel {
namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reads. The path is published last, after its identity and
// the name it is moved to (none: it is deleted).
volatile std::sig_atomic_t held = 0;
volatile std::sig_atomic_t pending = 0;
std::atomic<const char*> doomed_path{nullptr};
std::atomic<const char*> moved_to{nullptr};
FileId doomed_id;
static_assert(std::atomic<const char*>::is_always_lock_free);

// Deletes the named file, then ends the process by the same signal with its
// default action, so that the parent sees an interrupted process.
[[noreturn]] void EndByInterrupt(int signal) {
  if (const char* path = doomed_path.load()) {
    if (const char* to = moved_to.load()) {
      File::MoveIfStill(path, doomed_id, to);
    } else {
      File::DeleteIfStill(path, doomed_id);
    }
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // only if the signal's default action did not end the process
}

extern "C" void OnInterrupt(int signal) {
  if (held != 0) {
    pending = signal;
    return;
  }
  EndByInterrupt(signal);
}

}  // namespace

void StartInterruptHandling() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
  // No SA_RESTART: a creation that blocks (a FIFO, say) while interrupts are
  // held is broken off, so that the held interrupt takes effect.
  action.sa_flags = 0;
  for (int signal : kInterrupts) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void MoveOnInterrupt(const std::string& path, const FileId& id, const std::string& to) {
  InterruptsHeld hold;
  // Kept for the life of the process: the handler may read them at any time.
  static auto* const kept = new std::string;
  static auto* const kept_to = new std::string;
  doomed_path.store(nullptr);
  *kept = path;
  *kept_to = to;
  doomed_id = id;
  moved_to.store(to.empty() ? nullptr : kept_to->c_str());
  doomed_path.store(kept->c_str());
}

void DeleteOnInterrupt(const std::string& path, const FileId& id) { MoveOnInterrupt(path, id, ""); }

void KeepOnInterrupt() { doomed_path.store(nullptr); }

InterruptsHeld::InterruptsHeld() { held = held + 1; }

InterruptsHeld::~InterruptsHeld() {
  held = held - 1;
  if (held == 0 && pending != 0) EndByInterrupt(pending);
}

// A new thread starts with the signal mask of the thread that starts it: the
// interrupts are blocked while threads are started, and then unblocked here.
NewThreadsTakeNoInterrupts::NewThreadsTakeNoInterrupts() {
  static_assert(sizeof(sigset_t) <= sizeof(saved_));
  sigset_t block;
  sigemptyset(&block);
  for (int signal : kInterrupts) sigaddset(&block, signal);
  sigset_t old;
  ::pthread_sigmask(SIG_BLOCK, &block, &old);
  std::memcpy(saved_.data(), &old, sizeof old);
}

NewThreadsTakeNoInterrupts::~NewThreadsTakeNoInterrupts() {
  sigset_t old;
  std::memcpy(&old, saved_.data(), sizeof old);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace vostel

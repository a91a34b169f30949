#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "rt/interrupt.h"

namespace vostel {
namespace {

// The console's events arrive on a thread of their own; the lock keeps them
// apart from the run's changes to what an interrupt deletes.
struct Lock {
  Lock() { ::InitializeCriticalSection(&section); }
  CRITICAL_SECTION section;
} lock;

std::string doomed_path;
std::string moved_to;  // empty: the file is deleted
FileId doomed_id;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  ::EnterCriticalSection(&lock.section);
  if (doomed_path.empty()) {
    ::LeaveCriticalSection(&lock.section);
    return FALSE;
  }
  if (moved_to.empty()) {
    File::DeleteIfStill(doomed_path.c_str(), doomed_id);
  } else {
    File::MoveIfStill(doomed_path.c_str(), doomed_id, moved_to.c_str());
  }
  // The lock stays taken, so that the run cannot go on to its end while the
  // system's own handling, which comes next, ends the process.
  return FALSE;
}

}  // namespace

void StartInterruptHandling() { ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void MoveOnInterrupt(const std::string& path, const FileId& id, const std::string& to) {
  InterruptsHeld hold;
  doomed_path = path;
  moved_to = to;
  doomed_id = id;
}

void DeleteOnInterrupt(const std::string& path, const FileId& id) { MoveOnInterrupt(path, id, ""); }

void KeepOnInterrupt() {
  InterruptsHeld hold;
  doomed_path.clear();
}

InterruptsHeld::InterruptsHeld() { ::EnterCriticalSection(&lock.section); }

InterruptsHeld::~InterruptsHeld() { ::LeaveCriticalSection(&lock.section); }

// The console's events do not go to the run's threads: nothing to hold back.
NewThreadsTakeNoInterrupts::NewThreadsTakeNoInterrupts() : saved_{} {}
NewThreadsTakeNoInterrupts::~NewThreadsTakeNoInterrupts() {
  // nothing to give back
}

}  // namespace vostel

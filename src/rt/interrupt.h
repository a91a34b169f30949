// Interrupts: SIGINT, SIGTERM and SIGHUP on POSIX; Ctrl-C, Ctrl-Break and the
// closing of the console on Windows. The process ends as an interrupted
// process ends on its system; before that, the one file named here (the
// output file of a run with -k, or the file that is to replace it) is
// deleted, or moved to the name given, if its name still names it.
#pragma once

#include <array>
#include <string>

#include "rt/file.h"

namespace vostel {

// Takes over the interrupts that are not ignored at start; once, before the
// run. An ignored interrupt stays ignored.
void StartInterruptHandling();

// From now on an interrupt deletes the file that `path` names if it is still
// the plain file `id`.
void DeleteOnInterrupt(const std::string& path, const FileId& id);
// From now on an interrupt renames the file that `path` names to `to`, over
// any file there, if it is still the plain file `id`.
void MoveOnInterrupt(const std::string& path, const FileId& id, const std::string& to);
// From now on an interrupt deletes nothing.
void KeepOnInterrupt();

// Holds interrupts back while it lives; one that arrives meanwhile takes
// effect when the last holder ends. So a file that is being created is either
// known to the interrupt or not there yet.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// The threads started while one lives take no interrupts: an interrupt goes
// to a thread that was there before, which the run ends from. On Windows the
// console's events come on a thread of their own anyway.
class NewThreadsTakeNoInterrupts {
 public:
  NewThreadsTakeNoInterrupts();
  ~NewThreadsTakeNoInterrupts();
  NewThreadsTakeNoInterrupts(const NewThreadsTakeNoInterrupts&) = delete;
  NewThreadsTakeNoInterrupts& operator=(const NewThreadsTakeNoInterrupts&) = delete;

 private:
  std::array<unsigned char, 256>
      saved_;  // the thread's signal mask before, where the system has one
};

}  // namespace vostel

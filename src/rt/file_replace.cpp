#include "rt/file_replace.h"

#include "rt/interrupt.h"

namespace vostel {

void FileReplacement::ArmInterrupt() const {
  if (!id_) return;
  if (unfinished_ == Unfinished::kDeleted) {
    DeleteOnInterrupt(written_, *id_);
  } else if (!in_place_) {
    MoveOnInterrupt(written_, *id_, target_);
  }
}

bool FileReplacement::Commit() {
  // An interrupt meanwhile waits until the file is where it belongs.
  const InterruptsHeld hold;
  if (!file_.Close()) return false;
  if (!in_place_ && !PutInPlace()) return false;
  done_ = true;
  KeepOnInterrupt();
  return true;
}

void FileReplacement::Abandon() {
  if (done_) return;
  const InterruptsHeld hold;
  file_.Close();
  done_ = true;
  KeepOnInterrupt();
  if (!id_) return;
  // Only the plain file that this run wrote is deleted: never a device, and
  // never a file that has taken its name meanwhile.
  if (unfinished_ == Unfinished::kDeleted || (!in_place_ && !PutInPlace())) {
    File::DeleteIfStill(written_.c_str(), *id_);
  }
}

}  // namespace vostel

// A file that takes the place of another only when it is whole. The new text
// goes to a temporary file beside the target (beside the file that a symbolic
// link names), which is renamed over the target when it is closed, with the
// old file's permission bits and owner. Where a rename would change more than
// the text (a device, a pipe, a file that is also a standard handle, a file
// with more than one link, an owner this process cannot give, a directory in
// which no file can be made), the target is created or truncated and written
// in place, as a plain creation does.
//
// The temporary file is named after the target with kReplacementSuffix; one
// that a run killed outright left there is removed by the next run that
// writes the same target. An interrupt never leaves it behind: it is deleted
// or put in place, as the run asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/file.h"

namespace vostel {

inline constexpr std::string_view kReplacementSuffix = ".vostel-new";

// What becomes of a file that was not finished: on an interrupt, and when
// the run gives it up.
enum class Unfinished {
  kPlaced,   // what was written so far takes the target's place
  kDeleted,  // it goes; the target stays as it was
};

class FileReplacement {
 public:
  FileReplacement(FileReplacement&&) noexcept = default;
  FileReplacement& operator=(FileReplacement&&) noexcept = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement() = default;

  // Opens the file that will take the place of `path`, and from now on an
  // interrupt does with it what `unfinished` says. None where `path` cannot
  // be created or written: a directory, a read-only file, a file that another
  // program holds (Windows), a missing directory. A leftover temporary file
  // is removed only if it is a plain file that is none of `untouchable`.
  static std::optional<FileReplacement> Begin(const std::string& path,
                                              const std::vector<FileId>& untouchable,
                                              Unfinished unfinished);

  File& file() { return file_; }
  // Whether the target itself is being written.
  bool in_place() const { return in_place_; }
  // The file being written: the temporary one, or the target in place.
  const std::string& written_path() const { return written_; }

  // Closes the file and puts it in the target's place; false when either
  // failed (the file is then left for Abandon). From then on an interrupt
  // does nothing with it.
  bool Commit();
  // Closes the file, ignoring failures, and places or deletes it as
  // `unfinished` said (in place: deletes the target if it is still the file
  // written). Nothing is left at the temporary name.
  void Abandon();

 private:
  FileReplacement() = default;
  // Makes an interrupt do what `unfinished_` says.
  void ArmInterrupt() const;
  // Renames the temporary file over the target; false on failure.
  bool PutInPlace() const;

  File file_;
  std::string target_;   // the file to replace (a symbolic link's target)
  std::string written_;  // the temporary file, or the target in place
  std::optional<FileId> id_;
  Unfinished unfinished_ = Unfinished::kPlaced;
  bool in_place_ = false;
  bool done_ = false;
};

}  // namespace vostel

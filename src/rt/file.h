// Folder rt/, the bottom layer: the platform (files, console, large blocks;
// one *_posix.cpp or *_win32.cpp per system), formatted output and the line
// reader. It knows nothing of the program above it.
//
// The platform layer: a small owned file handle over the operating system.
// Nothing above this file calls the operating system for files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vostel {

// Identifies a file independently of the name it was reached by: the device
// and inode on POSIX, the volume serial number and file index on Windows.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileId&) const = default;
};

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNoHandle; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.handle_;
      other.handle_ = kNoHandle;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file for reading only, sharing it with others.
  // A missing file, a directory or a file that cannot be read gives none.
  static std::optional<File> OpenRead(const std::string& path);
  // Creates the file or truncates an existing one, for reading and writing;
  // others may read, write and delete it meanwhile.
  static std::optional<File> CreateTruncate(const std::string& path);
  // Deletes the file that `path` names if it is still the plain file `id`
  // (never a device, nor a file that has taken the name meanwhile). Safe to
  // call from a signal handler.
  static bool DeleteIfStill(const char* path, const FileId& id);
  // Renames the file that `path` names to `to`, over any file there, if it is
  // still the plain file `id`. Safe to call from a signal handler.
  static bool MoveIfStill(const char* path, const FileId& id, const char* to);
  // The identity of the file that `path` names now, if it names one.
  static std::optional<FileId> IdOfPath(const std::string& path);

  bool is_open() const { return handle_ != kNoHandle; }
  // Reads up to `count` bytes; the number read, 0 at the end, -1 on error.
  std::ptrdiff_t Read(void* buffer, std::size_t count);
  // Writes every byte, going on after short writes; false on failure.
  bool WriteAll(std::string_view data);
  // Moves the position forward by `distance`; the new absolute position.
  std::uint64_t Skip(std::uint32_t distance);
  std::optional<FileId> Id() const;
  // Closes the file; false when the close reported an error.
  bool Close();

 private:
  friend class FileReplacement;
  // A file descriptor on POSIX, a HANDLE on Windows.
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;
  explicit File(Handle handle) : handle_(handle) {}
  Handle handle_ = kNoHandle;
};

// Makes the standard handles safe to write before any file is opened: a
// reader that has gone (a closed pipe) or a handle that is closed or full
// makes console writes fail quietly instead of ending the process, and a
// closed standard handle is never taken over by a file of the run.
void PrepareStdHandles();

// Writes raw bytes to standard output (1) or standard error (2); false when
// not all of them were written (callers that print notes ignore it).
bool WriteStdHandle(int handle, std::string_view data);

}  // namespace vostel

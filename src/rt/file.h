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

// Identifies a file independently of the name it was reached by.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file for reading only, sharing it with others.
  // A missing file, a directory or a file that cannot be read gives none.
  static std::optional<File> OpenRead(const std::string& path);
  // Creates the file or truncates an existing one, for reading and writing.
  static std::optional<File> CreateTruncate(const std::string& path);
  // Deletes the file by name; failures are ignored by the callers.
  static bool Delete(const std::string& path);
  // The identity of the file that `path` names now, if it names one.
  static std::optional<FileId> IdOfPath(const std::string& path);

  bool is_open() const { return fd_ >= 0; }
  // Reads up to `count` bytes; the number read, 0 at the end, -1 on error.
  std::ptrdiff_t Read(void* buffer, std::size_t count);
  // Writes every byte, going on after short writes; false on failure.
  bool WriteAll(std::string_view data);
  // Moves the position forward by `distance`; the new absolute position.
  std::uint64_t Skip(std::uint32_t distance);
  std::optional<FileId> Id() const;
  // True for a plain file (not a device, pipe or directory).
  bool IsRegular() const;
  // Closes the file; false when the close reported an error.
  bool Close();

 private:
  explicit File(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes to standard output (1) or standard error (2), ignoring failures.
void WriteStdHandle(int handle, std::string_view data);

}  // namespace vostel

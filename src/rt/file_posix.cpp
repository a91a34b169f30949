#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "rt/file.h"

namespace vostel {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<File> File::OpenRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // POSIX lets a directory be opened for reading, so it is refused here. No File owns the
  // descriptor yet, hence the close by hand.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return File(fd);
}

std::optional<File> File::CreateTruncate(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return File(fd);
}

// stat and unlink may both be called in a signal handler, and the plain C string avoids an
// allocation.
bool File::DeleteIfStill(const char* path, const FileId& id) {
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || !(IdOf(st) == id)) return false;
  return ::unlink(path) == 0;
}

bool File::MoveIfStill(const char* path, const FileId& id, const char* to) {
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || !(IdOf(st) == id)) return false;
  return ::rename(path, to) == 0;
}

std::optional<FileId> File::IdOfPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdOf(st);
}

std::ptrdiff_t File::Read(void* buffer, std::size_t count) {
  for (;;) {
    ssize_t got = ::read(Fd(handle_), buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool File::WriteAll(std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(Fd(handle_), data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure; otherwise the loop could spin without progress.
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::uint64_t File::Skip(std::uint32_t distance) {
  off_t pos = ::lseek(Fd(handle_), static_cast<off_t>(distance), SEEK_CUR);
  return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

std::optional<FileId> File::Id() const {
  struct stat st {};
  if (!is_open() || ::fstat(Fd(handle_), &st) != 0) return std::nullopt;
  return IdOf(st);
}

bool File::Close() {
  if (!is_open()) return true;
  int rc = ::close(Fd(handle_));
  // Forgotten even when close fails, so that the destructor cannot close a number that has since
  // been reused.
  handle_ = kNoHandle;
  return rc == 0;
}

void PrepareStdHandles() {
  // A write to a pipe whose reader has gone fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  // A closed standard handle gets /dev/null, so that no file opened later
  // takes its number and receives the console's text.
  for (int fd = 0; fd <= 2; ++fd) {
    // Only EBADF means that the descriptor is closed.
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool WriteStdHandle(int handle, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(handle, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace vostel

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rt/file.h"

namespace vostel {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

std::optional<File> File::OpenRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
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

bool File::Delete(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::optional<FileId> File::IdOfPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::ptrdiff_t File::Read(void* buffer, std::size_t count) {
  for (;;) {
    ssize_t got = ::read(fd_, buffer, count);
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool File::WriteAll(std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(fd_, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

std::uint64_t File::Skip(std::uint32_t distance) {
  off_t pos = ::lseek(fd_, static_cast<off_t>(distance), SEEK_CUR);
  return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

std::optional<FileId> File::Id() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool File::IsRegular() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

bool File::Close() {
  if (fd_ < 0) return true;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0;
}

void WriteStdHandle(int handle, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = ::write(handle, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace vostel

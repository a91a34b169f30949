#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "rt/file_replace.h"
#include "rt/interrupt.h"

namespace vostel {
namespace {

FileId IdOf(const struct stat& st) {
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Whether the file is also the run's standard output or standard error, as
// /dev/stdout or a name of the file that the shell redirected it to is.
bool IsStandardHandle(const struct stat& st) {
  for (int fd : {1, 2}) {
    struct stat handle {};
    if (::fstat(fd, &handle) == 0 && IdOf(handle) == IdOf(st)) return true;
  }
  return false;
}

// The name that `path` reaches through its symbolic links; none when that
// cannot be told.
std::optional<std::string> ResolvedPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string name(resolved);
  std::free(resolved);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own allocation
  return name;
}

// Creates the temporary file `path` anew. A file already there is what a
// killed run left: it is removed first, if it is a plain file of one link
// that is none of `untouchable`.
int CreateTemporary(const std::string& path, mode_t mode, const std::vector<FileId>& untouchable) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        std::find(untouchable.begin(), untouchable.end(), IdOf(st)) != untouchable.end() ||
        ::unlink(path.c_str()) != 0) {
      return -1;
    }
  }
  return -1;
}

}  // namespace

std::optional<FileReplacement> FileReplacement::Begin(const std::string& path,
                                                      const std::vector<FileId>& untouchable,
                                                      Unfinished unfinished) {
  FileReplacement r;
  r.unfinished_ = unfinished;
  // Held until the file is known to the interrupt, so that an interrupt never
  // finds a file made and not yet known.
  const InterruptsHeld hold;
  auto in_place = [&](int fd) -> std::optional<FileReplacement> {
    if (fd < 0) return std::nullopt;
    r.file_ = File(fd);
    r.target_ = path;
    r.written_ = path;
    r.in_place_ = true;
    r.id_ = r.file_.Id();
    r.ArmInterrupt();
    return std::move(r);
  };
  auto replacing = [&](int fd, std::string target) -> std::optional<FileReplacement> {
    r.file_ = File(fd);
    r.written_ = target + std::string(kReplacementSuffix);
    r.target_ = std::move(target);
    r.id_ = r.file_.Id();
    r.ArmInterrupt();
    return std::move(r);
  };

  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
      // A new file: made beside its name, or where it is named.
      int fd = CreateTemporary(path + std::string(kReplacementSuffix), 0666, untouchable);
      if (fd >= 0) return replacing(fd, path);
    }
    return in_place(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  }
  // The target must be writable as it is: a rename gets around no read-only
  // file.
  int target_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (target_fd < 0) return std::nullopt;
  if (::fstat(target_fd, &st) != 0) {
    ::close(target_fd);
    return std::nullopt;
  }
  auto truncated = [&] {
    if (S_ISREG(st.st_mode) && ::ftruncate(target_fd, 0) != 0) {
      ::close(target_fd);
      return -1;
    }
    return target_fd;
  };
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || IsStandardHandle(st)) {
    return in_place(truncated());
  }
  std::optional<std::string> target = ResolvedPath(path);
  if (!target) return in_place(truncated());
  const std::string temporary = *target + std::string(kReplacementSuffix);
  int fd = CreateTemporary(temporary, 0600, untouchable);
  if (fd < 0) return in_place(truncated());
  const bool same_owner = st.st_uid == ::geteuid() && st.st_gid == ::getegid();
  if ((!same_owner && ::fchown(fd, st.st_uid, st.st_gid) != 0) ||
      ::fchmod(fd, st.st_mode & 07777) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return in_place(truncated());
  }
  ::close(target_fd);
  return replacing(fd, *target);
}

bool FileReplacement::PutInPlace() const {
  return ::rename(written_.c_str(), target_.c_str()) == 0;
}

}  // namespace vostel

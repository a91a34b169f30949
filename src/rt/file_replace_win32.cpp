#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>

#include "rt/file_replace.h"
#include "rt/interrupt.h"

namespace vostel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Whether a rename keeps what the sysop has: a plain file on a disk with one
// name, no link of any kind.
bool MayBeReplaced(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         info.nNumberOfLinks == 1;
}

std::optional<FileId> IdOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Creates the temporary file `path` anew. A file already there is what a
// killed run left: it is removed first, if it is a plain file of one link
// that is none of `untouchable`.
HANDLE CreateTemporary(const std::string& path, const std::vector<FileId>& untouchable) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    HANDLE old = ::CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (old == INVALID_HANDLE_VALUE) return old;
    std::optional<FileId> id = IdOfHandle(old);
    bool removed = false;
    if (MayBeReplaced(old) && id &&
        std::find(untouchable.begin(), untouchable.end(), *id) == untouchable.end()) {
      FILE_DISPOSITION_INFO disposition{};
      disposition.DeleteFile = TRUE;
      removed = ::SetFileInformationByHandle(old, FileDispositionInfo, &disposition,
                                             sizeof disposition) != 0;
    }
    ::CloseHandle(old);
    if (!removed) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

std::optional<FileReplacement> FileReplacement::Begin(const std::string& path,
                                                      const std::vector<FileId>& untouchable,
                                                      Unfinished unfinished) {
  FileReplacement r;
  r.unfinished_ = unfinished;
  const InterruptsHeld hold;
  auto take = [&](HANDLE handle, bool in_place) -> std::optional<FileReplacement> {
    r.file_ = File(FromHandle(handle));
    r.target_ = path;
    r.written_ = in_place ? path : path + std::string(kReplacementSuffix);
    r.in_place_ = in_place;
    r.id_ = r.file_.Id();
    r.ArmInterrupt();
    return std::move(r);
  };
  auto in_place = [&]() -> std::optional<FileReplacement> {
    std::optional<File> file = File::CreateTruncate(path);
    if (!file) return std::nullopt;
    HANDLE handle = reinterpret_cast<HANDLE>(file->handle_);  // NOLINT(performance-no-int-to-ptr)
    file->handle_ = File::kNoHandle;
    return take(handle, true);
  };

  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    HANDLE handle = CreateTemporary(path + std::string(kReplacementSuffix), untouchable);
    if (handle != INVALID_HANDLE_VALUE) return take(handle, false);
    return in_place();
  }
  // A read-only file is not replaced, nor one that another program holds
  // without letting it be written and renamed: the run fails there as a
  // creation would.
  if ((attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return std::nullopt;
  }
  HANDLE target = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (target == INVALID_HANDLE_VALUE) return in_place();
  const bool replaceable = MayBeReplaced(target);
  ::CloseHandle(target);
  if (!replaceable) return in_place();
  HANDLE handle = CreateTemporary(path + std::string(kReplacementSuffix), untouchable);
  if (handle == INVALID_HANDLE_VALUE) return in_place();
  return take(handle, false);
}

// The full name of `path`, as the system's replace call wants it (wine's
// takes no relative name); `path` itself when it has none.
static std::string FullPath(const std::string& path) {
  const DWORD size = ::GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::string full(size, '\0');
  const DWORD length = ::GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

bool FileReplacement::PutInPlace() const {
  // The system's replace keeps the old file's attributes and security; a
  // target that is not there any more is simply taken.
  if (::ReplaceFileA(FullPath(target_).c_str(), FullPath(written_).c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return true;
  }
  return ::GetLastError() == ERROR_FILE_NOT_FOUND &&
         ::MoveFileExA(written_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace vostel

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <limits>

#include "rt/file.h"

namespace vostel {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// File keeps its handle as an integer on both systems.
HANDLE H(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

std::optional<FileId> IdOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

bool IsPlainFile(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

std::optional<File> File::OpenRead(const std::string& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  return File(FromHandle(handle));
}

std::optional<File> File::CreateTruncate(const std::string& path) {
  // A read-only file is not truncated. Windows itself refuses; the check
  // keeps that so where the file system would let it be written (wine run by
  // root).
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::nullopt;
  }
  // An existing file is truncated in place (it stays the same file, with
  // its links); the archive attribute is set as for any newly written file.
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  return File(FromHandle(handle));
}

bool File::DeleteIfStill(const char* path, const FileId& id) {
  // The file is opened by its name and deleted through that handle, so the
  // file that is checked is the file that is deleted. It goes when its last
  // handle is closed.
  HANDLE handle = ::CreateFileA(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  bool deleted = false;
  if (IsPlainFile(handle) && IdOfHandle(handle) == id) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    deleted = ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                           sizeof disposition) != 0;
  }
  ::CloseHandle(handle);
  return deleted;
}

bool File::MoveIfStill(const char* path, const FileId& id, const char* to) {
  HANDLE handle = ::CreateFileA(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool still = IsPlainFile(handle) && IdOfHandle(handle) == id;
  ::CloseHandle(handle);
  return still && ::MoveFileExA(path, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

std::optional<FileId> File::IdOfPath(const std::string& path) {
  // No access is asked for, so that any file or directory can be examined.
  HANDLE handle = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<FileId> id = IdOfHandle(handle);
  ::CloseHandle(handle);
  return id;
}

std::ptrdiff_t File::Read(void* buffer, std::size_t count) {
  DWORD got = 0;
  DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count, std::numeric_limits<DWORD>::max()));
  if (!::ReadFile(H(handle_), buffer, ask, &got, nullptr)) {
    // The writing end of a pipe has gone: the end of the input.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool File::WriteAll(std::string_view data) {
  while (!data.empty()) {
    DWORD put = 0;
    DWORD ask =
        static_cast<DWORD>(std::min<std::size_t>(data.size(), std::numeric_limits<DWORD>::max()));
    if (!::WriteFile(H(handle_), data.data(), ask, &put, nullptr) || put == 0) return false;
    data.remove_prefix(put);
  }
  return true;
}

std::uint64_t File::Skip(std::uint32_t distance) {
  LARGE_INTEGER move{};
  move.QuadPart = distance;
  LARGE_INTEGER pos{};
  if (!::SetFilePointerEx(H(handle_), move, &pos, FILE_CURRENT)) return 0;
  return static_cast<std::uint64_t>(pos.QuadPart);
}

std::optional<FileId> File::Id() const {
  if (!is_open()) return std::nullopt;
  return IdOfHandle(H(handle_));
}

bool File::Close() {
  if (!is_open()) return true;
  BOOL ok = ::CloseHandle(H(handle_));
  handle_ = kNoHandle;
  return ok != 0;
}

void PrepareStdHandles() {
  // A drive without a disk fails to open like a missing file, instead of
  // asking the user in a dialog. The standard handles need nothing: a write
  // to a closed one or to a pipe whose reader has gone just fails.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool WriteStdHandle(int handle, std::string_view data) {
  // The bytes go to the handle as they are, whether it is a console, a file
  // or a pipe: no text-mode stream adds a CR of its own.
  HANDLE out = ::GetStdHandle(handle == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return data.empty();
  while (!data.empty()) {
    DWORD put = 0;
    DWORD ask =
        static_cast<DWORD>(std::min<std::size_t>(data.size(), std::numeric_limits<DWORD>::max()));
    if (!::WriteFile(out, data.data(), ask, &put, nullptr) || put == 0) return false;
    data.remove_prefix(put);
  }
  return true;
}

}  // namespace vostel

/*
 * Gathers a file's bytes unchanged in one string, reading 64 KiB at a time until a read yields
 * nothing.
 */
#include "rt/whole_file.h"

#include "rt/file.h"

namespace vostel {

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::optional<File> file = File::OpenRead(path);
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    std::ptrdiff_t got = file->Read(buffer, sizeof buffer);
    // Drops what was read so far, so no partial text gets out.
    if (got < 0) return std::nullopt;
    if (got == 0) {
      bytes.shrink_to_fit();  // the file's size, not the last doubling's
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace vostel

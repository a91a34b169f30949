// Shared by the fuzz harnesses: a fatal error is a normal end of a run; the
// harnesses that run a whole program write its files to a private directory.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "base/fatal.h"

namespace vostel {

// A directory of this process's own, made once: temp/<prefix>_<pid>.
inline const std::filesystem::path& FuzzWorkDir(std::string_view prefix) {
  static const std::filesystem::path dir = [prefix] {
    auto d = std::filesystem::temp_directory_path() /
             (std::string(prefix) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline void WriteFuzzFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <typename Fn>
void RunEndingInFatal(Fn&& fn) {
  try {
    fn();
  } catch (const Fatal&) {
  }
}

}  // namespace vostel

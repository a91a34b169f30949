/*
 * Gives each test a directory of its own under the system's temporary path and the means to fill
 * it, run programs there and look at what they left. A test writes its setup and FastEcho files,
 * calls Run, then compares the result with Read, Listing and Notes. The free functions build
 * matching pairs: FastEchoWith makes the input file, ReadingNotes the console lines expected for
 * it.
 */
#include "sandbox.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace e2e {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("vostel_e2e_" + std::to_string(ThisProcessId()) + "_" + std::to_string(counter++));
  // Process ids come round again, so a directory of this name may be left from an earlier process;
  // its files would show up in Listing.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

Sandbox::~Sandbox() {
  // Tests take rights away (a read-only file, a directory that cannot be
  // written); they are given back first, so that everything can go.
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Rights are added to an entry before the increment, which is what opens a directory to go down
  // into it.
  for (fs::recursive_directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ec);
}

void Sandbox::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string, the same as an empty file; Exists tells
  // the two apart.
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Sandbox::Exists(const std::string& name) const { return fs::exists(dir_ / name); }

std::string Sandbox::Listing() const {
  std::vector<std::string> names;
  // Does not go down into subdirectories: bbs/msgarea.ctl shows as "bbs".
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    std::string name = entry.path().filename().string();
    if (name != ".stdout" && name != ".stderr") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

RunResult Sandbox::Run(const std::vector<std::string>& args, const Handles& handles) const {
  return RunProgram(VOSTEL_BINARY, args, handles);
}

std::string Notes(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += Crlf(l) + "\r\n";
  return out;
}

std::string FastEchoWith(const std::vector<fetest::Area>& areas, std::uint16_t revision) {
  fetest::FastEchoPlan plan;
  plan.revision = revision;
  plan.areas = areas;
  return fetest::BuildFastEcho(plan);
}

fetest::Area EchoArea(const std::string& tag, std::uint8_t group) {
  fetest::Area a;
  a.tag = tag;
  a.group = group;
  a.path = "/msg/" + tag;
  a.desc = tag + " echo";
  return a;
}

std::vector<std::string> ReadingNotes(unsigned areas, unsigned area_records) {
  // The longest text, with a ten-digit count, takes 49 characters and the closing null.
  char offset[64];
  std::snprintf(offset, sizeof offset, "Area list found at offset 1224 (%u areas)", area_records);
  return {"Reading vostel setup (vostel.cfg)", "Reading FASTECHO configuration file (fe.cfg)",
          "Fastecho configuration revision 6", offset,
          std::to_string(areas) + " good areas readed in memory"};
}

}  // namespace e2e

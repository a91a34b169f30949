// Inputs that once went wrong (found by fuzzing), replayed through the
// readers and a whole run: each must end normally or with a fatal error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/fatal.h"
#include "driver/run.h"
#include "fastecho/area_reader.h"
#include "fastecho/header.h"
#include "rt/byte_source.h"
#include "setup/setup_reader.h"

namespace vostel {
namespace {

namespace fs = std::filesystem;

// Returns the whole contents of each file in the directory, in no fixed order. Without the
// directory the list is empty and the test using it passes with nothing replayed.
std::vector<std::string> Inputs(const std::string& kind) {
  std::vector<std::string> out;
  fs::path dir = fs::path(VOSTEL_SOURCE_DIR) / "tests" / "regressions" / kind;
  if (!fs::exists(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    out.push_back(s.str());
  }
  return out;
}

TEST(RegressionTest, SetupInputs) {
  for (const std::string& bytes : Inputs("setup")) {
    MemorySource source(bytes);
    TextReader reader(source);
    CaptureConsole console;
    OptionFlags flags;
    flags.show_setup = flags.show_order = flags.show_exceptions = true;
    // Only Fatal counts as a proper refusal; another exception leaves the test body and fails it.
    try {
      ReadSetupText(reader, flags, console);
    } catch (const Fatal&) {
    }
  }
}

TEST(RegressionTest, FastEchoInputs) {
  for (const std::string& bytes : Inputs("fastecho")) {
    MemorySource source(bytes);
    CaptureConsole console;
    try {
      // A Fatal from the header skips the area reader, which needs the header's result.
      FastEchoHeader header = ReadFastEchoHeader(source, console);
      ReadFastEchoAreas(source, header, kAllGroups, false, console);
    } catch (const Fatal&) {
    }
  }
}

TEST(RegressionTest, WholeRuns) {
  fs::path dir = fs::temp_directory_path() / "vostel_regressions";
  fs::create_directories(dir);
  for (const std::string& bytes : Inputs("run")) {
    ASSERT_GE(bytes.size(), 3u);
    // Byte 0 is not used here; bytes 1 and 2 hold the setup size, low byte first, and the setup
    // text and FastEcho file follow. Bytes 05 01 mean 261, but a 100-byte input caps that at 97
    // and leaves fe.cfg empty. The cap keeps the second substr in range, and the size check above
    // keeps the subtraction from wrapping.
    std::size_t setup_size = std::min<std::size_t>(
        static_cast<unsigned char>(bytes[1]) | (static_cast<unsigned char>(bytes[2]) << 8),
        bytes.size() - 3);
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // RunVostel opens them.
    std::ofstream(dir / "setup.cfg", std::ios::binary) << bytes.substr(3, setup_size);
    std::ofstream(dir / "fe.cfg", std::ios::binary) << bytes.substr(3 + setup_size);
    CaptureConsole console;
    int code = RunVostel({"-c" + (dir / "setup.cfg").string(), (dir / "fe.cfg").string(),
                          (dir / "out.ctl").string()},
                         console);
    EXPECT_TRUE(code == 0 || code == 1);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vostel

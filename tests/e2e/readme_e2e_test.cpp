// The README's examples are real: each "msgarea.ctl" block is what vostel
// writes for the "vostel.cfg" and "fastecho.txt" blocks that come before it,
// and each "console" block what vostel-explain prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox.h"

namespace e2e {
namespace {

struct Block {
  std::string kind;
  std::string text;
};

std::vector<Block> FencedBlocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  Block* open = nullptr;
  while (std::getline(in, line)) {
    if (open == nullptr && line.rfind("```", 0) == 0 && line.size() > 3) {
      blocks.push_back(Block{line.substr(3), ""});
      open = &blocks.back();
    } else if (open != nullptr && line == "```") {
      open = nullptr;
    } else if (open != nullptr) {
      open->text += line + "\n";
    }
  }
  return blocks;
}

// A file of the source tree.
std::string SourceFile(const std::string& relative) {
  std::ifstream file(std::string(VOSTEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << file.rdbuf();
  return s.str();
}

TEST(ReadmeTest, EveryExampleGivesTheOutputShown) {
  std::string setup, fastecho;
  int checked = 0;
  for (const Block& b : FencedBlocks(SourceFile("README.md"))) {
    if (b.kind == "vostel.cfg") setup = b.text;
    if (b.kind == "fastecho.txt") fastecho = b.text;
    if (b.kind != "msgarea.ctl") continue;
    Sandbox box;
    box.Write("vostel.cfg", Crlf(setup));
    box.Write("fe.cfg", fetest::BuildFastEcho(fetest::ParseFastEchoDescription(fastecho)));
    RunResult r = box.Run({"fe.cfg", "msgarea.ctl"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(box.Read("msgarea.ctl"), Crlf(b.text)) << setup;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Each "console" block runs vostel-explain: its first line is the command, the
// rest what it prints, then "$ echo $?" and the exit code when that is not 0.
// The files it names are the shipped examples or the "vostel.cfg" and
// "fastecho.txt" blocks before it (built into fe.cfg).
TEST(ReadmeTest, EveryExplainExampleIsWhatTheProgramPrints) {
  const std::string prompt = "$ vostel-explain ";
  const std::string exit_line = "$ echo $?\n";
  std::string setup, fastecho;
  int checked = 0;
  for (const Block& b : FencedBlocks(SourceFile("README.md"))) {
    if (b.kind == "vostel.cfg") setup = b.text;
    if (b.kind == "fastecho.txt") fastecho = b.text;
    if (b.kind != "console") continue;
    ASSERT_EQ(b.text.rfind(prompt, 0), 0u) << b.text;
    std::size_t command_end = b.text.find('\n');
    std::vector<std::string> args;
    std::istringstream words(b.text.substr(prompt.size(), command_end - prompt.size()));
    for (std::string word; words >> word;) args.push_back(word);
    std::string shown = b.text.substr(command_end + 1);
    int exit_code = 0;
    if (std::size_t at = shown.find(exit_line); at != std::string::npos) {
      exit_code = std::stoi(shown.substr(at + exit_line.size()));
      shown = shown.substr(0, at);
    }
    Sandbox box;
    std::filesystem::create_directory(box.dir() / "examples");
    box.Write("examples/vostel.cfg", SourceFile("examples/vostel.cfg"));
    box.Write("examples/fastecho.cfg", SourceFile("examples/fastecho.cfg"));
    box.Write("examples/msgarea.ctl", SourceFile("examples/msgarea.ctl"));
    box.Write("vostel.cfg", Crlf(setup));
    if (!fastecho.empty()) {
      box.Write("fe.cfg", fetest::BuildFastEcho(fetest::ParseFastEchoDescription(fastecho)));
    }
    RunResult r = box.RunProgram(VOSTEL_EXPLAIN_BINARY, args);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_code, exit_code) << b.text;
    EXPECT_EQ(r.out, Crlf(shown));
    ++checked;
  }
  EXPECT_GT(checked, 1);
}

// Each "session" block is a run of commands on the shipped examples, one
// after the other in one directory: "$ PROGRAM ARGS" and what it prints
// (vostel-init on standard error, vostel-explain on standard output); vostel
// itself prints its notes, which the block leaves out, and writes the shipped
// control file again.
TEST(ReadmeTest, EverySessionIsWhatTheProgramsPrint) {
  int checked = 0;
  for (const Block& b : FencedBlocks(SourceFile("README.md"))) {
    if (b.kind != "session") continue;
    Sandbox box;
    std::filesystem::create_directory(box.dir() / "examples");
    for (const char* name :
         {"examples/vostel.cfg", "examples/fastecho.cfg", "examples/msgarea.ctl"}) {
      box.Write(name, SourceFile(name));
    }
    std::istringstream lines(b.text);
    std::vector<std::pair<std::string, std::string>> commands;  // command, what it prints
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("$ ")) {
        commands.emplace_back(line.substr(2), "");
      } else {
        ASSERT_FALSE(commands.empty()) << b.text;
        commands.back().second += line + "\n";
      }
    }
    for (const auto& [command, shown] : commands) {
      std::vector<std::string> args;
      std::istringstream words(command);
      for (std::string word; words >> word;) args.push_back(word);
      std::string program = args.front();
      args.erase(args.begin());
      if (program == "vostel") {
        RunResult r = box.Run(args);
        EXPECT_EQ(r.exit_code, 0) << command << r.err;
        EXPECT_EQ(shown, "") << command;
        EXPECT_EQ(box.Read(args.back()), SourceFile("examples/msgarea.ctl")) << command;
        continue;
      }
      bool init = program == "vostel-init";
      ASSERT_TRUE(init || program == "vostel-explain") << command;
      RunResult r = box.RunProgram(init ? VOSTEL_INIT_BINARY : VOSTEL_EXPLAIN_BINARY, args);
      EXPECT_EQ(r.exit_code, 0) << command;
      EXPECT_EQ(init ? r.err : r.out, Crlf(shown)) << command;
      EXPECT_EQ(init ? r.out : r.err, "") << command;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 1);
}

}  // namespace
}  // namespace e2e

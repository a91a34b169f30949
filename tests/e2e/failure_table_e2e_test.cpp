// Every message that input can raise, through the built binary: exit code 1,
// the one message on standard error, the last console note before it, the
// input files unchanged, and the output file as the error leaves it: an
// existing one untouched (also with -k) before the output file is created;
// after, the lines written so far in its place, or with -k the earlier file
// untouched; never a temporary file left.
#include <gtest/gtest.h>

#include "input_failures.h"
#include "sandbox.h"

namespace e2e {
namespace {

class FailureTableTest : public ::testing::TestWithParam<Failure> {};

TEST_P(FailureTableTest, OneMessageAndTheOutputAsTheErrorLeavesIt) {
  const Failure& f = GetParam();
  for (bool kill : {false, true}) {
    Sandbox box;
    const std::string setup = Crlf(f.setup);
    box.Write("vostel.cfg", setup);
    box.Write("fe.cfg", f.fastecho);
    box.Write("out.ctl", "an earlier control file\r\n");
    std::vector<std::string> args =
        f.args.empty() ? std::vector<std::string>{"fe.cfg", "out.ctl"} : f.args;
    if (kill) args.push_back("-k");
    RunResult r = box.Run(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "vostel error: " + Crlf(f.message) + "\r\n");
    EXPECT_TRUE(r.out.ends_with(Crlf(f.last_note) + "\r\n")) << r.out;
    EXPECT_EQ(box.Read("vostel.cfg"), setup);
    EXPECT_EQ(box.Read("fe.cfg"), f.fastecho);
    if (f.stage == Stage::kBeforeOutput) {
      EXPECT_EQ(box.Read("out.ctl"), "an earlier control file\r\n");
    } else if (kill) {
      EXPECT_EQ(box.Read("out.ctl"), "an earlier control file\r\n");
    } else {
      EXPECT_EQ(box.Read("out.ctl"), Crlf(f.written));
    }
    EXPECT_EQ(box.Listing(), "fe.cfg out.ctl vostel.cfg");
  }
}

INSTANTIATE_TEST_SUITE_P(Messages, FailureTableTest, ::testing::ValuesIn(Failures()),
                         [](const ::testing::TestParamInfo<Failure>& param_info) {
                           std::string name = param_info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace e2e

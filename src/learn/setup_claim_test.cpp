#include "learn/setup_claim.h"

#include <gtest/gtest.h>

#include "fastecho_builder.h"
#include "learn/setup_run.h"

namespace vostel {
namespace {

std::string FastEcho(std::initializer_list<const char*> tags = {"A.ONE", "A.TWO"}) {
  fetest::FastEchoPlan plan;
  for (const char* tag : tags) {
    fetest::Area a;
    a.tag = tag;
    a.path = std::string("/msg/") + tag;
    plan.areas.push_back(a);
  }
  return fetest::BuildFastEcho(plan);
}

const std::string kBody =
    "#groups A\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n#tail\nEnd\n#end\n"
    "#order\nA.* A1\n#end\n";

// A learned setup with the given text (head and body) and body.
// `checked`, where not empty, is the setup that the learner's check
// converted.
LearnedSetup Learned(std::string text, std::string body, std::string control,
                     const std::string& checked) {
  LearnedSetup learned;
  learned.control = std::make_shared<const LearnedControl>(std::move(control));
  if (!checked.empty()) learned.check = ConvertSetup(WithCrLf(checked), FastEcho());
  learned.text = std::move(text);
  learned.body = std::move(body);
  learned.summary = "reproduces 2 of 2 blocks byte for byte";
  return learned;
}

TEST(SetupClaimTest, TheClaimIsMadeOfTheTextAsWritten) {
  const std::string control =
      WithCrLf("MsgArea A1\n  Tag A.ONE\nEnd\nMsgArea A2\n  Tag A.TWO\nEnd\n");
  struct Case {
    const char* name;
    std::string text, body, control;
    std::vector<std::string> listed;
    std::string summary;
    bool clean;
    std::string checked = "";
  } cases[] = {
      {"every block back",
       kBody,
       kBody,
       control,
       {},
       "Maximus reads the same 2 areas from both files; 2 of 2 blocks byte for byte",
       true},
      // The check's conversion stands for the text's only where the text
      // reads as a setup that converts the same.
      {"the check converted the body as the text reads",
       kBody,
       kBody,
       control,
       {},
       "Maximus reads the same 2 areas from both files; 2 of 2 blocks byte for byte",
       true,
       kBody},
      {"the check converted another setup",
       kBody,
       kBody,
       control,
       {},
       "Maximus reads the same 2 areas from both files; 2 of 2 blocks byte for byte",
       true,
       "#groups A\n#template\nMsgArea %areanum%\n  Tag %tag%\n#end\n#tail\nEnd\n#end\n"
       "#order\nA.* B1\n#end\n"},
      // The learner's own text stops vostel; the text with the claim's head
      // does not, and the claim is made of that one.
      {"a head that the claim's head mends",
       "#bogus\n" + kBody,
       kBody,
       control,
       {},
       "Maximus reads the same 2 areas from both files; 2 of 2 blocks byte for byte",
       true},
      {"vostel stops on the body",
       kBody + "#bogus\n",
       kBody + "#bogus\n",
       control,
       {"vostel stops on the learned setup: (on config line 21): unknown command (#bogus)"},
       "vostel stops on the learned setup, listed above: Maximus reads none of the 2 areas "
       "again; 0 of 2 blocks byte for byte",
       false},
      {"a block the setup writes otherwise",
       kBody,
       kBody,
       WithCrLf("MsgArea A1\n  tag A.ONE\nEnd\nMsgArea A2\n  Tag A.TWO\nEnd\n"),
       {"line 1: block A1 (A.ONE): not reproduced: the learned setup's control file has its line "
        "2 as \"  Tag A.ONE<CR><LF>\" where the control file has \"  tag A.ONE<CR><LF>\""},
       "Maximus reads the same 2 areas from both files; 1 of 2 blocks byte for byte, 1 listed "
       "above",
       false},
      // The learner reads the file without its mark; the claim reads it as
      // the sysop has it, where the compiler takes the first line for a word
      // it does not know.
      {"a byte-order mark",
       kBody,
       kBody,
       "\xEF\xBB\xBF" + control,
       {"Maximus reads area A1 (A.ONE) from the learned setup's control file, not from the "
        "control file"},
       "Maximus reads other areas from the two files (1 area added, 0 removed, 0 renamed, 0 "
       "moved, 0 changed, 1 unchanged, listed above); 1 of 1 blocks byte for byte",
       false},
  };
  for (const Case& c : cases) {
    ClaimedSetup claimed = ClaimLearnedSetup(Learned(c.text, c.body, c.control, c.checked), "m.ctl",
                                             FastEcho(), "fe.cfg");
    EXPECT_EQ(claimed.listed, c.listed) << c.name;
    EXPECT_EQ(claimed.summary, c.summary) << c.name;
    EXPECT_EQ(claimed.clean, c.clean) << c.name;
    EXPECT_NE(claimed.text.find("; " + c.summary.substr(0, 20)), std::string::npos) << c.name;
    EXPECT_TRUE(claimed.text.ends_with(WithCrLf(c.body))) << c.name;
    if (c.name == std::string("vostel stops on the body")) {
      std::size_t at = 0;
      for (int line = 1; line < 21; ++line) at = claimed.text.find('\n', at) + 1;
      EXPECT_EQ(claimed.text.substr(at, 8), "#bogus\r\n") << claimed.text;
    }
  }
}

// The check's conversion was compared with the file the learner read,
// which lacks the sysop's mark: what it shares with that file's beginning
// is not what it shares with the sysop's, and the claim reads the output
// from its own first byte.
TEST(SetupClaimTest, TheCheckOfAMarkedFileIsNotTakenForTheSysopsBytes) {
  const std::string fastecho = FastEcho({"A.ONE", "A.TWO", "A.THREE"});
  LearnedSetup learned;
  learned.control = std::make_shared<const LearnedControl>(
      "\xEF\xBB\xBF" + WithCrLf("MsgArea A1\n  Tag A.ONE\nEnd\nMsgArea A2\n  Tag A.TWO\nEnd\n"
                                "MsgArea A3\n  Tag A.THREE\nEnd\n"));
  learned.check = ConvertSetup(WithCrLf(kBody), fastecho, learned.control->file.bytes());
  ASSERT_TRUE(learned.check.output.Is(learned.control->file.bytes()));
  learned.text = kBody;
  learned.body = kBody;
  ClaimedSetup claimed = ClaimLearnedSetup(learned, "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(claimed.listed, std::vector<std::string>{"Maximus reads area A1 (A.ONE) from the "
                                                     "learned setup's control file, not from the "
                                                     "control file"});
  EXPECT_EQ(claimed.summary,
            "Maximus reads other areas from the two files (1 area added, 0 removed, 0 renamed, 0 "
            "moved, 0 changed, 2 unchanged, listed above); 2 of 2 blocks byte for byte");
}

// The output the same as the control file up to its second block's Tag: it
// is read from that block on, and its areas named as areas of the whole file.
TEST(SetupClaimTest, AnOutputReadFromAnAreaOnIsNamedAsTheWholeFile) {
  const std::string fastecho = FastEcho({"A.ONE", "A.TWO", "A.THREE"});
  LearnedSetup learned;
  learned.control = std::make_shared<const LearnedControl>(
      WithCrLf("MsgArea A1\n  Tag A.ONE\nEnd\nMsgArea A2\n  Tag A.THREE\nEnd\n"
               "MsgArea A3\n  Tag A.TWO\nEnd\n"));
  learned.text = kBody;
  learned.body = kBody;
  ClaimedSetup claimed = ClaimLearnedSetup(learned, "m.ctl", fastecho, "fe.cfg");
  EXPECT_EQ(
      claimed.listed,
      (std::vector<std::string>{
          "line 7: Maximus reads area A3 (A.TWO) as A2 from the learned setup's control file",
          "line 7: block A3 (A.TWO): not reproduced: the learned setup's control file has its "
          "line 1 as \"MsgArea A2<CR><LF>\" where the control file has \"MsgArea A3<CR><LF>\"",
          "line 4: Maximus reads area A2 (A.THREE) as A3 from the learned setup's control file",
          "line 4: Maximus reads area A2 (A.THREE) as area 2 of the control file and area 3 of "
          "the learned setup's control file",
          "line 4: block A2 (A.THREE): not reproduced: the learned setup's control file has "
          "its line 1 as \"MsgArea A3<CR><LF>\" where the control file has \"MsgArea "
          "A2<CR><LF>\""}));
  EXPECT_EQ(claimed.summary,
            "Maximus reads other areas from the two files (0 areas added, 0 removed, 2 renamed, 1 "
            "moved, 0 changed, 1 unchanged, listed above); 1 of 3 blocks byte for byte, 2 listed "
            "above");
}

}  // namespace
}  // namespace vostel

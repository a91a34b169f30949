/*
 * Checks the learner from an area's wanted block to its exception entries, and the step from
 * entries to setup file lines. Several tests expand the shared template and tail with the
 * fixture's values and compare the entries byte for byte and in order, so a change in how keys are
 * chosen or added lines written shows up here. Others bring template lines of their own, where
 * letter case or a token decides the key. The last two tests take the line writer alone, at its
 * size limits.
 */
#include "learn/exception_learner.h"

#include <gtest/gtest.h>

#include <array>

#include "writer/exceptions.h"

namespace vostel {
namespace {

// The two Renum lines share their first word: the key "    Renum" deletes both, and deleting one
// while the other is kept takes a second word.
const std::vector<std::string> kTemplate = {"MsgArea %areanum%", "    ACS %access%",
                                            "    Desc %desc%", "    Renum Max %renmax%",
                                            "    Renum Days %rendays%"};
// An empty line has no words to make a key of, and keys with a visible first byte do not match it.
// A block that does not end in an empty line therefore always falls back to the key of one blank,
// which deletes everything.
const std::vector<std::string> kTail = {"End MsgArea", ""};

struct Fixture {
  AreaRec area;
  std::array<std::string, 32> access;
  // All 32 access names are alike, so %access% gives "Normal" whichever of them the expansion
  // picks.
  Fixture() {
    area.tag = "FIDO.TEST";
    area.desc = "Test echo";
    area.renmax = 50;
    area.rendays = 7;
    access.fill("Normal");
  }
  // Passes no block sources, so added lines are written as literal text and not with tokens. The
  // context is built on each call, after the test has changed the area.
  LearnedException Learn(std::vector<std::string_view> block) {
    ExpandContext context{area, access, "F3"};
    return LearnException(ExceptionForms(kTemplate, kTail), block, {}, context);
  }
};

TEST(ExceptionLearnerTest, NothingWhenTheBlockIsAsTheTemplateWritesIt) {
  Fixture f;
  LearnedException learned = f.Learn({"MsgArea F3", "    ACS Normal", "    Desc Test echo",
                                      "    Renum Max 50", "    Renum Days 7", "End MsgArea", ""});
  // Empty entries alone could also mean that learning failed; only together with no failure do
  // they say that nothing differs.
  EXPECT_TRUE(learned.entries.empty());
  EXPECT_FALSE(learned.failure);
}

// Lines are kept greedily from both ends, the tail first. For "  Desc" changed in place, two lines
// stay at each end; the old Desc line gets the key "    Desc", and "    Renum" covers both Renum
// lines. That key carries "Max 50" back with "*" and is then used up, so "Days 7" needs "+".
TEST(ExceptionLearnerTest, DifferencesAsEntries) {
  Fixture f;
  struct Case {
    const char* name;
    std::vector<std::string_view> block;
    std::vector<std::string> entries;
  } cases[] = {
      {"a line replaced, its key begins the new one",
       {"MsgArea F3", "    Desc Test echo", "    Renum Max 50", "    Renum Days 7",
        "    ACS Worthy", "End MsgArea", ""},
       {"*[    ACS| Worthy]"}},
      {"a line gone: the shortest key that spares the others",
       {"MsgArea F3", "    ACS Normal", "    Desc Test echo", "    Renum Max 50", "End MsgArea",
        ""},
       {"-[    Renum Days]"}},
      {"a line added, with a bar and a percent sign",
       {"MsgArea F3", "    ACS Normal", "    Desc Test echo", "    Renum Max 50",
        "    Renum Days 7", "    ; 50% | x", "End MsgArea", ""},
       {"+[    ; 50%% %|% x]"}},
      {"a line changed in place: the lines after it go and come back (one key for both Renum "
       "lines)",
       {"MsgArea F3", "    ACS Normal", "  Desc Test echo", "    Renum Max 50", "    Renum Days 7",
        "End MsgArea", ""},
       {"-[    Desc]", "+[  Desc Test echo]", "*[    Renum| Max 50]", "+[    Renum Days 7]"}},
      {"the last block without its End and blank line: a key of a blank deletes every line, and "
       "all of the block is added",
       {"MsgArea F3", "    ACS Normal", "    Desc Test echo"},
       {"+[MsgArea F3]", "*[ |   ACS Normal]", "+[    Desc Test echo]"}},
      {"an empty line among the lines that go and come back: a key that matches no line "
       "replaces it by nothing",
       {"MsgArea F3", "    ACS Normal", "", "    Desc Test echo", "    Renum Max 50",
        "    Renum Days 7", "End MsgArea", ""},
       {"$[~|]", "*[    Desc| Test echo]", "*[    Renum| Max 50]", "+[    Renum Days 7]"}},
      {"the tail's empty last line replaced: no key deletes an empty line alone",
       {"MsgArea F3", "    ACS Normal", "    Desc Test echo", "    Renum Max 50",
        "    Renum Days 7", "End MsgArea", "; the end"},
       {"+[MsgArea F3]", "*[ |   ACS Normal]", "+[    Desc Test echo]", "+[    Renum Max 50]",
        "+[    Renum Days 7]", "+[End MsgArea]", "+[; the end]"}},
      {"an empty line where no line goes",
       {"MsgArea F3", "    ACS Normal", "    Desc Test echo", "    Renum Max 50",
        "    Renum Days 7", "", "End MsgArea", ""},
       {"$[~|]"}},
  };
  // One learner for all the cases in turn learns what a fresh one does: the
  // room one area leaves holds nothing of it for the next.
  ExceptionLearner shared;
  const ExceptionForms forms(kTemplate, kTail);
  ExpandContext context{f.area, f.access, "F3"};
  for (const Case& c : cases) {
    LearnedException learned = f.Learn(c.block);
    EXPECT_FALSE(learned.failure) << c.name << ": " << learned.failure.value_or("");
    // Order counts: deletions that no added line took over come first, then the added lines in
    // block order.
    EXPECT_EQ(learned.entries, c.entries) << c.name;
    EXPECT_EQ(shared.Learn(forms, c.block, {}, context).entries, c.entries) << c.name;
  }
}

TEST(ExceptionLearnerTest, AKeyThatWouldDeleteAKeptLineInAnotherLetterCase) {
  // "    style" deletes "    Style Hudson Pvt" too: keys match in any case.
  Fixture f;
  const std::vector<std::string> lines = {"MsgArea %areanum%", "    style Squish",
                                          "    Style Hudson Pvt"};
  ExpandContext context{f.area, f.access, "F3"};
  std::vector<std::string_view> block = {"MsgArea F3", "    Style Hudson Pvt"};
  // Kept lines are found by exact comparison, while keys ignore case. The first word alone would
  // hit the kept line, so the key grows by a word and becomes the whole line.
  LearnedException learned = LearnException(ExceptionForms(lines, {}), block, {}, context);
  EXPECT_EQ(learned.entries, std::vector<std::string>{"-[    style Squish]"});
}

TEST(ExceptionLearnerTest, AKeyThatRunsPastATokenAsTheAreaExpandsIt) {
  // "  ;" and "  ; FIDO." would delete the line kept too; "  ; %tag%"
  // writes "  ; FIDO.TEST", which spares it.
  Fixture f;
  // Keys are cut only at the ends of template words, so never inside a token, and the entry holds
  // the token itself and not the area's value.
  const std::vector<std::string> lines = {"MsgArea %areanum%", "  ; FIDO.X", "  ; %tag% two"};
  ExpandContext context{f.area, f.access, "F3"};
  std::vector<std::string_view> block = {"MsgArea F3", "  ; FIDO.X"};
  LearnedException learned = LearnException(ExceptionForms(lines, {}), block, {}, context);
  EXPECT_EQ(learned.entries, std::vector<std::string>{"-[  ; %tag%]"});
}

TEST(ExceptionLearnerTest, ValuesLongerThanAnyOtherAreExpandedWhole) {
  // An area name and a description longer than the other values: each
  // token's room is the most that any token writes for the area.
  Fixture f;
  const std::string long_desc(700, 'd'), name(900, 'N');
  f.area.desc = long_desc;
  ExpandContext context{f.area, f.access, name};
  const std::string msgarea = "MsgArea " + name, desc = "    Desc " + long_desc;
  std::vector<std::string_view> block = {
      msgarea, desc, "    Renum Max 50", "    Renum Days 7", "    ACS Worthy", "End MsgArea", ""};
  ExceptionLearner learner;
  // The first pass grows the learner's buffer while lines are being expanded into it; the second
  // runs in the room already grown. Both must give the same entry.
  for (int area = 0; area < 2; ++area) {
    LearnedException learned = learner.Learn(ExceptionForms(kTemplate, kTail), block, {}, context);
    EXPECT_EQ(learned.entries, std::vector<std::string>{"*[    ACS| Worthy]"});
  }
}

TEST(ExceptionLearnerTest, WhatNoEntryCanGive) {
  Fixture f;
  // The bracket line matches no template or tail line, so it has to be added in every attempt, the
  // last one included, and each fails on it.
  LearnedException brackets = f.Learn({"MsgArea F3", "x ] } )"});
  EXPECT_EQ(brackets.failure,
            "a line holds all of \"]\", \"}\" and \")\", which no exception entry can add");
  // Anywhere in a line, short or long.
  using namespace std::string_view_literals;
  // The suffix keeps the bytes behind the NUL. The scan passes over eight bytes at a time: the
  // first line is shorter than that, the next two have their bad byte in the second eight, and the
  // tab, itself allowed, stops the fast pass early so that the line feed must be found byte by
  // byte.
  for (std::string_view line : {"x\x1a"sv, "    Desc Te\x1ast echo"sv, "    Desc Test\0 echo"sv,
                                "\tPath C:\\MSG\n\\TEST"sv}) {
    LearnedException unstorable = f.Learn({"MsgArea F3", line});
    EXPECT_EQ(unstorable.failure,
              "a line holds a Ctrl-Z or a NUL byte, which a setup file cannot hold")
        << line;
  }
}

TEST(ExceptionLearnerTest, ExceptionLinesStayWithinTheLimits) {
  // Each entry is 103 bytes, 104 with its blank. Nine fit behind the mask (9 + 936 = 945) and nine
  // behind an indent, so 30 entries take four lines.
  std::vector<std::string> entries(30, "+[" + std::string(100, 'x') + "]");
  std::optional<std::vector<std::string>> lines = ExceptionLines("FIDO.TEST", entries);
  ASSERT_TRUE(lines);
  EXPECT_GT(lines->size(), 1u);
  for (std::size_t i = 0; i < lines->size(); ++i) {
    EXPECT_LE((*lines)[i].size(), 1021u);  // the setup reader cuts a line of 1022
    EXPECT_EQ((*lines)[i].ends_with(" \\"), i + 1 < lines->size());
  }
  // Three blanks of indent and the one put before each entry.
  EXPECT_TRUE((*lines)[1].starts_with("    +["));
  std::vector<std::string> too_many(50, "+[" + std::string(100, 'x') + "]");
  EXPECT_FALSE(ExceptionLines("FIDO.TEST", too_many));  // 5,150 bytes of 4,096
}

TEST(ExceptionLearnerTest, EntriesFitWhereTheyGiveExceptionLines) {
  // The sizes are those of whole entries: the sign and the two brackets take 3 bytes, the filler
  // the rest. Four of 1015 and one of 36 make 4096.
  auto entries = [](std::size_t count, std::size_t size, std::size_t last_size = 0) {
    std::vector<std::string> made(count, "+[" + std::string(size - 3, 'x') + "]");
    if (last_size > 0) made.push_back("+[" + std::string(last_size - 3, 'y') + "]");
    return made;
  };
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    bool fits;
  } cases[] = {
      {"many short", entries(30, 103), true},
      {"the block's 4096 bytes exactly", entries(4, 1015, 36), true},
      {"a byte more", entries(4, 1015, 37), false},
      {"an entry of a line's 1019 bytes with its indent", entries(1, 1015), true},
      {"a byte more", entries(1, 1016), false},
      {"none", {}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntriesFitExceptionLines(c.entries), c.fits) << c.name;
    // The two functions must agree under a mask as well: an entry of 1015 bytes does not fit
    // behind "FIDO.TEST", so the mask stands alone on its line and the entry goes on the next.
    EXPECT_EQ(ExceptionLines("FIDO.TEST", c.entries).has_value(), c.fits) << c.name;
  }
}

}  // namespace
}  // namespace vostel

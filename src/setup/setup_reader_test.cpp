/*
 * Runs whole setup texts through the setup reader and checks either the state it fills or the
 * exact message it stops with. Most tests build a short text, pass it to Read, and look at slots,
 * access levels, groups, order lines or exception blocks. Since a text without a default template
 * and tail is refused at its end, tests of other commands append or prepend a minimal valid text.
 * The last test checks the mapping between group characters, indices and masks on its own.
 */
#include "setup/setup_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/group_id.h"
#include "crlf.h"
#include "expect_fatal.h"
#include "rt/byte_source.h"

namespace vostel {
namespace {

using fetest::Crlf;

// Reads `text` (line feeds standing for CR LF) as a setup file.
Setup Read(const std::string& text, OptionFlags flags = {}, CaptureConsole* console = nullptr) {
  std::string bytes = Crlf(text);
  MemorySource source(bytes);
  TextReader reader(source);
  CaptureConsole local;
  // Without a console from the caller, the output goes to a local one and is dropped.
  return ReadSetupText(reader, flags, console ? *console : local);
}

const std::string kMinimal = "#template\n#end\n#tail\n#end\n";

// A slot without a block and a slot with an empty block both give an empty list, so tests that
// must tell them apart look at the slot itself.
std::vector<std::string> Lines(const SlotSet& kind, std::size_t slot) {
  return kind.slots[slot] ? kind.slots[slot]->strings() : std::vector<std::string>{};
}

// Group B has index 1, so its level is in access[1] but its template in slot 2, as slot 0 is the
// default. Groups A and B set bits 0 and 1, which makes 0x3.
TEST(SetupReaderTest, TheShortExample) {
  vostel::Setup s = Read(
      "; groups A and B are taken; group B areas get their own access level\n"
      "#groups AB\n#access B 20\n#template\ntext of every area's block, with %tag% and %desc%\n"
      "#end\n#template B\ntext used instead for group B areas\n#end\n#tail\n"
      "closing text of every block\n#end\n#order\nlocal.*    LOCAL1\n*\n#end\n");
  EXPECT_EQ(s.included_groups, 0x3u);
  EXPECT_EQ(s.access[1], "20");
  EXPECT_EQ(s.access[0], "sysop");
  EXPECT_EQ(Lines(s.templates, 0),
            std::vector<std::string>{"text of every area's block, with %tag% and %desc%"});
  EXPECT_EQ(Lines(s.templates, 2), std::vector<std::string>{"text used instead for group B areas"});
  EXPECT_FALSE(s.templates.slots[1]);
  EXPECT_EQ(Lines(s.tails, 0), std::vector<std::string>{"closing text of every block"});
  EXPECT_EQ(s.order_list.strings(), (std::vector<std::string>{"local.*    LOCAL1", "*"}));
}

TEST(SetupReaderTest, DefaultTemplateAndTailAreRequired) {
  EXPECT_FATAL(Read(""), "default template or tail not defined");
  EXPECT_FATAL(Read("; only\n  ; comments\n\n"), "default template or tail not defined");
  // A tail for group A alone does not stand in for the default tail.
  EXPECT_FATAL(Read("#template\n#end\n#tail A\n#end\n"), "default template or tail not defined");
  vostel::Setup s = Read(kMinimal);
  // Stops the test before the next line would reach into a missing block.
  ASSERT_TRUE(s.templates.slots[0] && s.tails.slots[0]);
  EXPECT_TRUE(s.templates.slots[0]->strings().empty());
  // Command words are matched in either case, and "*" within a longer list such as "A*" still
  // names the default slot.
  EXPECT_NO_THROW(Read("#TEMPLATE A*\n#end\n#Tail *\n"));  // a section may run to the end
  // Sections do not nest: the "#tail" line is template text here.
  EXPECT_FATAL(Read("#template\n#tail\n"), "default template or tail not defined");
}

// A section ends at a line whose first word is "#end" in either case, with blanks before it and
// words after it allowed. "#endx" and "#end;" are different words and are stored, as are blank
// lines, comments and other commands.
TEST(SetupReaderTest, SectionLinesAndEnd) {
  vostel::Setup s = Read(
      "#template\n  leading blanks\n\n; a comment is text\n#template B\n#endx\n#end;\n"
      "\t #END  trailing words\n#tail\n#end\n");
  EXPECT_EQ(Lines(s.templates, 0),
            (std::vector<std::string>{"  leading blanks", "", "; a comment is text", "#template B",
                                      "#endx", "#end;"}));
  EXPECT_FALSE(s.templates.slots[2]);
}

// The message quotes the line as read, leading blanks included. "#access 7" reports the missing
// level although 7 is no group, so the level is looked for before the group list is judged.
TEST(SetupReaderTest, LineErrorsCarryTheirLineNumber) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"\n; c\n#end\n", "(on config line 3): misplaced statement (#end)"},
      {"#template\n#end\n#END\n", "(on config line 3): misplaced statement (#end)"},
      {"\n\n\n\n\n\n\n\n\n\n\n#tmplate\n", "(on config line 12): unknown command (#tmplate)"},
      {"#endx\n", "(on config line 1): unknown command (#endx)"},
      {"#template;\n", "(on config line 1): unknown command (#template;)"},
      {"#access\n", "(on config line 1): bad group id (#access)"},
      {"  #access 7\n", "(on config line 1): access level not specified (  #access 7)"},
      {"#access 7 x\n", "(on config line 1): bad group id (#access 7 x)"},
      {"#access AB? x\n", "(on config line 1): bad group id (#access AB? x)"},
      {"#groups\n", "(on config line 1): group id missing or invalid (#groups)"},
      {"#groups A;\n", "(on config line 1): group id missing or invalid (#groups A;)"},
  };
  for (const Case& c : cases) EXPECT_FATAL(Read(c.text), c.message);
}

// A 16-bit counter would wrap and report 70001 - 65536 = 4465 here.
TEST(SetupReaderTest, LineNumbersCountPast65535) {
  std::string text(70000, '\n');
  EXPECT_FATAL(Read(text + "bogus\n"), "(on config line 70001): unknown command (bogus)");
}

// Later "#access" lines overwrite earlier ones, so the order of "*" and "A" decides what A ends
// with, while "#groups" lines add up. The level is one word, cut to 63 characters: of the 70
// given, 7 are lost.
TEST(SetupReaderTest, AccessAndGroups) {
  vostel::Setup s = Read("#access * x\n#access a y extra words\n#access 6 " + std::string(70, 'L') +
                         "\n#groups A\n#groups b6\n" + kMinimal);
  EXPECT_EQ(s.access[0], "y");
  EXPECT_EQ(s.access[2], "x");
  EXPECT_EQ(s.access[31], std::string(63, 'L'));
  // Group 6 is index 31 and takes the top bit of the mask.
  EXPECT_EQ(s.included_groups, (1u << 0) | (1u << 1) | (1u << 31));
  EXPECT_EQ(Read("#access A y\n#access * x\n" + kMinimal).access[0], "x");
  EXPECT_EQ(Read("#groups *\n" + kMinimal).included_groups, 0xFFFFFFFFu);
  EXPECT_EQ(Read(kMinimal).included_groups, 0u);
}

// Repeated sections add to a slot instead of replacing it. "aa" names one slot twice yet stores
// "two" once, and "A*" fills slot 1 and the default slot. In a header a ";" starts no comment; it
// is taken as a group character and refused.
TEST(SetupReaderTest, SlotSelection) {
  vostel::Setup s = Read(
      "#template AB\none\n#end\n#template aa\ntwo\n#end\n#template A*\nthree\n#end\n"
      "#template 6\nsix\n#end\n#tail\n#end\n");
  EXPECT_EQ(Lines(s.templates, 1), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(Lines(s.templates, 2), (std::vector<std::string>{"one"}));
  EXPECT_EQ(Lines(s.templates, 0), (std::vector<std::string>{"three"}));
  EXPECT_EQ(Lines(s.templates, 32), (std::vector<std::string>{"six"}));
  EXPECT_FALSE(s.tails.slots[1]);
  EXPECT_FATAL(Read("#template A?B\n"), "bad group id '?B'");
  EXPECT_FATAL(Read("#tail ;comment\n"), "bad group id ';comment'");
}

// In "%%%" the first two are a pair and the third is left alone, hence misplaced. An unknown token
// is reported from behind its opening "%" to the end of the line, and blanks inside a token are
// not dropped, so "% tag%" is unknown.
TEST(SetupReaderTest, TemplateLinesAreCheckedWhenStored) {
  EXPECT_FATAL(Read("#template\nrate 50%\n"), "misplaced '%'");
  EXPECT_FATAL(Read("#tail\n%%%\n"), "misplaced '%'");
  EXPECT_FATAL(Read("#template\nName %tga% here\n"), "unknown token (tga% here)");
  EXPECT_FATAL(Read("#template\nx % tag%\n"), "unknown token ( tag%)");
  EXPECT_NO_THROW(Read("#template\n%TAG% %Tag% %|% %% 100%% %areanum%\n#end\n#tail\n#end\n"));
}

// The line that fails is still echoed, so the user sees what was being read. Tail lines are echoed
// under the same "area template" label.
TEST(SetupReaderTest, ShowSetupEchoesBeforeStoringAndChecking) {
  CaptureConsole console;
  OptionFlags flags;
  flags.show_setup = true;
  EXPECT_FATAL(Read("#template\nfirst\n#end\n#tail\nbad %x%\n", flags, &console),
               "unknown token (x%)");
  EXPECT_EQ(console.out(), "area template: first\r\narea template: bad %x%\r\n");
}

TEST(SetupReaderTest, PoolsFillExactly) {
  // One slot: 2048 bytes with the terminating bytes of its strings.
  std::string line(1000, 'x');
  // Two lines of 1000 take 1001 bytes each, and 45 characters take 46: 2002 + 46 = 2048. One more
  // character makes 2049 and is refused.
  std::string fits = "#template\n" + line + "\n" + line + "\n" + std::string(45, 'y') + "\n";
  EXPECT_NO_THROW(Read(fits + "#end\n#tail\n#end\n"));
  EXPECT_FATAL(Read("#template\n" + line + "\n" + line + "\n" + std::string(46, 'y') + "\n"),
               "group template/tail too long");
  // The order list: 2048 bytes in all.
  std::string order = "#order\n" + line + "\n" + line + "\n";
  EXPECT_NO_THROW(Read(kMinimal + order + std::string(45, 'o') + "\n"));
  EXPECT_FATAL(Read(kMinimal + order + std::string(46, 'o') + "\n"), "order list too long");
  // One exception block: 4096 bytes, each entry its action (2) and its text.
  std::string block = "#exceptions\nMASK";
  for (int i = 0; i < 4; ++i) block += " +[" + std::string(1000, 'e') + "] \\\n";
  // 4 x (2 + 1001) = 4012 bytes so far; 84 are left: 2 + 81 + 1.
  std::string full = block + "+[" + std::string(81, 'f') + "]\n";
  EXPECT_NO_THROW(Read(kMinimal + full));
  // With 82 characters the block needs 4012 + 2 + 82 + 1 = 4097 bytes, one above the capacity.
  EXPECT_FATAL(Read(kMinimal + block + "+[" + std::string(82, 'f') + "]\n"), "exceptions too long");
  // Each block has the whole capacity: a second full block follows the first.
  vostel::Setup two = Read(kMinimal + full + full.substr(full.find('\n') + 1));
  EXPECT_EQ(two.exceptions.size(), 2u);
}

// Only a ";" that begins the first word makes a comment; later ones stay in the stored line.
// "#groups" is stored as text because the section is open, and a second section continues the same
// list.
TEST(SetupReaderTest, OrderLines) {
  CaptureConsole console;
  OptionFlags flags;
  flags.show_order = true;
  vostel::Setup s = Read(kMinimal +
                             "#order extra words\n\n   \n ; comment\n  ECHO.* E1 ; remark\n"
                             "A ; x\n#groups\n#end\n#order\nlast\n",
                         flags, &console);
  EXPECT_EQ(s.order_list.strings(),
            (std::vector<std::string>{"  ECHO.* E1 ; remark", "A ; x", "#groups", "last"}));
  // Each stored line keeps its line number in the setup file.
  std::uint64_t first = std::count(kMinimal.begin(), kMinimal.end(), '\n') + 1;
  EXPECT_EQ(s.order_line_numbers,
            (std::vector<std::uint64_t>{first + 4, first + 5, first + 6, first + 9}));
  EXPECT_EQ(console.out(),
            "order:   ECHO.* E1 ; remark\r\norder: A ; x\r\norder: #groups\r\norder: last\r\n");
}

// Covers the odd forms: a ";" line is a block with that mask, since this section knows no
// comments; a blank line opens nothing; a backslash inside a text is an ordinary character.
TEST(SetupReaderTest, ExceptionLines) {
  CaptureConsole console;
  OptionFlags flags;
  flags.show_exceptions = true;
  vostel::Setup s = Read(kMinimal +
                             "#exceptions\nRU.* -[level] +{Extra line}\n\n;comment\n"
                             "X *(a) $[|foo] \\ ignored\n  +(<[x]>) -{y\n"
                             "Y +[] -[y]\nZ +[]]q] -{a\\b}\n#end\n",
                         flags, &console);
  ASSERT_EQ(s.exceptions.size(), 5u);
  auto entries = [&](std::size_t i) {
    std::string out;
    const ExceptionEntries list = s.exceptions[i].entries;
    for (std::size_t e = 0; e < list.size(); ++e) {
      out += std::string(1, list[e].action) + std::string(list[e].text) + "|";
    }
    return out;
  };
  EXPECT_EQ(s.exceptions[0].mask, "RU.*");
  EXPECT_EQ(entries(0), "-level|+Extra line|");
  EXPECT_EQ(s.exceptions[1].mask, ";comment");
  EXPECT_EQ(entries(1), "");
  // The continued line adds to block X. Its round brackets keep the square ones as text, and the
  // unclosed "{y" runs to the line's end.
  EXPECT_EQ(entries(2), "*a|$|foo|+<[x]>|-y|");
  // In "+[] -[y]" the first "]" is skipped, so the text goes on to the next one and swallows the
  // second entry.
  EXPECT_EQ(entries(3), "+ -[y|");
  EXPECT_EQ(entries(4), "+q|-a\\b|");
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the given text.
  EXPECT_EQ(console.out().rfind("exceptions for [RU.*]:\r\n\t-level\r\n\t+Extra line\r\n"
                                "exceptions for [;comment]:\r\nexceptions for [X]:\r\n\t*a\r\n",
                                0),
            0u);
}

// The quoted part starts at the bad action or, for a missing bracket, behind the action, so "M +"
// quotes nothing. Both "+[]" and "-(" come out as an empty text, one closed and one cut off by the
// line's end.
TEST(SetupReaderTest, ExceptionErrors) {
  struct Case {
    std::string line, message;
  } cases[] = {
      {"M ; two words",
       "action must be one of: '+' (add),\n\t\t\t\t     '*' (replace end),\n\t\t\t\t     '$' "
       "(replace all),\n\t\t\t\t     '-' (delete)\nline: ; two words"},
      {"M +", "exception line must be in '[]', '{}', or '()'\n\tline: "},
      {"M +<x>", "exception line must be in '[]', '{}', or '()'\n\tline: <x>"},
      {"M +[]", "internal error #7 ({}()[])"},
      {"M -(", "internal error #7 ({}()[])"},
  };
  for (const Case& c : cases)
    EXPECT_FATAL(Read(kMinimal + "#exceptions\n" + c.line + "\n"), c.message);
}

// The first text ends its section with a continuation pending, which must not make B an entry line
// of block A.
TEST(SetupReaderTest, ContinuedBlockEndsWithItsSection) {
  vostel::Setup s = Read(kMinimal + "#exceptions\nA +[a] \\\n#end\n#exceptions\nB +[b]\n");
  ASSERT_EQ(s.exceptions.size(), 2u);
  EXPECT_EQ(s.exceptions[0].mask, "A");
  EXPECT_EQ(s.exceptions[1].mask, "B");
  // The blank line uses up the continuation, so B is again a mask. The backslash at the very end
  // of the text adds no entry.
  vostel::Setup t = Read(kMinimal + "#exceptions\nA +[a] \\\n\nB +[b] \\");
  ASSERT_EQ(t.exceptions.size(), 2u);
  EXPECT_EQ(t.exceptions[1].entries.size(), 1u);
}

TEST(SetupReaderTest, LongExceptionMaskIsKeptWhole) {
  std::string mask(60, 'M');
  vostel::Setup s = Read(kMinimal + "#exceptions\n" + mask + " -[x]\n");
  ASSERT_EQ(s.exceptions.size(), 1u);
  EXPECT_EQ(s.exceptions[0].mask, mask);
}

TEST(SetupReaderTest, LinesAreCutAt1023Characters) {
  // A line of 1,023 characters is whole, and the line end that follows it
  // then reads as an empty line; a longer one goes on in the next line.
  const std::string full(1023, 'a');
  vostel::Setup s = Read("#template\n" + full + "\n#end\n#tail\n" + full + "b\n#end\n");
  EXPECT_EQ(Lines(s.templates, 0), (std::vector<std::string>{full, ""}));
  // Here the rest of the long line is "b" with its line end, so no empty line follows.
  EXPECT_EQ(Lines(s.tails, 0), (std::vector<std::string>{full, "b"}));
}

TEST(SetupReaderTest, NulEndsTheLine) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the NUL; a plain literal would end the text at the first
  // one. The cut also applies to command lines, so group B is not taken.
  vostel::Setup s = Read("#template\nab\0cd\n#end\n#tail\n#end\n#groups A\0B\n"s);
  EXPECT_EQ(Lines(s.templates, 0), std::vector<std::string>{"ab"});
  EXPECT_EQ(s.included_groups, 1u);
}

TEST(SetupReaderTest, LfOnlyFileIsReadAsLongLines) {
  // Without CR LF the whole file is one line, split at 1023 characters; the
  // line feeds inside are word delimiters, so "#groups" takes "A".
  std::string text = "#groups A\n#template\n#end\n#tail\n#end\n";
  // Builds the reader directly, as Read would turn the line feeds into CR LF.
  MemorySource source(text);
  TextReader reader(source);
  CaptureConsole console;
  EXPECT_FATAL(ReadSetupText(reader, {}, console), "default template or tail not defined");
}

// Letters of either case give 0 to 25 and the digits 1 to 6 give 26 to 31. "*" has no index but a
// mask of all 32 groups.
TEST(GroupIdTest, Mappings) {
  EXPECT_EQ(GroupIndex('a'), 0);
  EXPECT_EQ(GroupIndex('A'), 0);
  EXPECT_EQ(GroupIndex('z'), 25);
  EXPECT_EQ(GroupIndex('1'), 26);
  EXPECT_EQ(GroupIndex('6'), 31);
  // "0" and "7" lie just outside the range of group digits.
  for (char c : {'0', '7', '#', ' ', '*', static_cast<char>(0xC1)}) {
    EXPECT_EQ(GroupIndex(c), -1) << c;
    if (c != '*') {
      EXPECT_EQ(GroupMaskOf(c), 0u) << c;
    }
  }
  EXPECT_EQ(GroupMaskOf('*'), 0xFFFFFFFFu);
  EXPECT_EQ(GroupMaskOf('A'), 1u);
  EXPECT_EQ(GroupMaskOf('6'), 0x80000000u);
  // Going from index to character and back must give the same index for all 32 groups; past 31 the
  // character is "?".
  for (unsigned i = 0; i < 32; ++i) EXPECT_EQ(GroupIndex(GroupChar(i)), static_cast<int>(i));
  EXPECT_EQ(GroupChar(30), '5');
  EXPECT_EQ(GroupChar(32), '?');
  EXPECT_EQ(GroupChar(255), '?');
}

}  // namespace
}  // namespace vostel

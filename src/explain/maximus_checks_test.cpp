/*
 * Builds small Maximus control files in memory, runs both forms of CheckControlFile on them and
 * compares the findings with expected text. Cases that need the values an area was written from go
 * through Checked, which joins the lines of several Block values into one file, notes the byte
 * range of each and prints the findings as "check@line" per block. Cases that need a file alone go
 * through Said, which parses the text into a ControlFile and prints whole messages. The expected
 * strings fix order and number as well as content, so an extra, missing or moved finding fails a
 * case. Line numbers are 1-based and run on through the whole file, not per block.
 */
#include "explain/maximus_checks.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

// The input for one WrittenBlock, which Checked fills from it. The tables use positional braces
// such as {Lines(...), "Chat", "/p", "1", true}, so the order of the fields matters: a new one
// belongs at the end, with a default, or existing rows will set the wrong field.
struct Block {
  // Without line ends, since Checked adds CR LF to each. An empty list is a valid block of no
  // bytes: after a first block of four lines it is reported as no-msgarea@5, the line where it
  // would have begun.
  std::vector<std::string> lines;
  std::string desc = "Chat";
  std::string path = "/msg/chat";
  // Compared with the word after MsgArea. A block that starts "MsgArea 2" but leaves this default
  // is reported as another name, as in the row that expects name@3, so rows with other names set
  // it through Named.
  std::string name = "1";
  // Changes what the same Style line yields: "Style Squish Matrix" gives matrix@4 when this is
  // false and nothing when it is true, while "Style Squish Pvt Echo" gives netmail@4 when it is
  // true.
  bool netmail = false;
  std::string tag = "TAG";
  // With no value there is nothing to hold the Style line against, so rows that are not about
  // storage can write Squish, *.MSG or neither without a storage finding.
  std::optional<Storage> storage = std::nullopt;
};

// "check@line" for each warning of each block, blocks separated by " | ".
std::string Checked(const std::vector<Block>& blocks) {
  std::string file;
  std::vector<WrittenBlock> written;
  // By reference, because the string_views put into WrittenBlock point into the strings of b. They
  // must stay valid until CheckControlFile has run below; with a copy per turn they would dangle
  // as soon as the turn ended.
  for (const Block& b : blocks) {
    WrittenBlock w;
    // Byte offsets into the joined file, taken before and after the lines are added, so the ranges
    // touch without gaps, in the order the checker requires. The end is one past the last CR LF.
    w.begin = file.size();
    for (const std::string& line : b.lines) file += line + "\r\n";
    w.end = file.size();
    w.tag = b.tag;
    w.desc = b.desc;
    w.path = b.path;
    // The same for all blocks, though many rows write "ACS x"; those rows expect no finding for
    // the difference.
    w.access = "Normal";
    w.name = b.name;
    w.netmail = b.netmail;
    w.storage = b.storage;
    written.push_back(w);
  }
  std::string out;
  // One inner list per block, in the order of the blocks, and empty for a block without findings.
  std::vector<std::vector<Warning>> warnings = CheckControlFile(file, written);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    // The separator comes even when a side is empty, so the position of a finding shows its block:
    // " | no-end@4" means nothing for the first block and one finding for the second.
    if (i > 0) out += " | ";
    for (const Warning& w : warnings[i]) {
      // A blank goes between two findings of one block, but not at the start of the text nor after
      // " | ", which already ends in one.
      if (out.size() > 0 && out.back() != ' ') out += " ";
      out += std::string(w.check) + "@" + std::to_string(w.line);
    }
  }
  return out;
}

// A whole block: MsgArea, ACS and Path lines (1 to 3), `middle` from line 4,
// and End.
std::vector<std::string> Lines(std::vector<std::string> middle) {
  middle.insert(middle.begin(), {"MsgArea 1", "    ACS Normal", "    Path /msg/chat"});
  middle.push_back("End MsgArea");
  return middle;
}

// `lines` and `more` after them.
std::vector<std::string> Then(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// Sets the description to match a Desc line that holds ";" or "%". That changes the finding: "Desc
// 100 % Linux" gives cut@4 when the description itself holds the "%", whereas a mark between
// blanks that is not known to be part of the value counts as a comment and gives blanks.
Block WithDesc(std::vector<std::string> lines, std::string desc) {
  Block b{std::move(lines)};
  b.desc = std::move(desc);
  return b;
}

// Lets the tag itself hold the cutting character, as in "Tag 100%" with the tag "100%", which
// gives cut@4.
Block WithTag(std::vector<std::string> lines, std::string tag) {
  Block b{std::move(lines)};
  b.tag = std::move(tag);
  return b;
}

// Gives the tosser's storage to compare with the Style line. A Style line without a storage word
// counts as Squish: "Style Pub Echo" is silent with kSquish and gives storage@4 with kSdm.
Block Stored(std::vector<std::string> lines, Storage storage) {
  Block b{std::move(lines)};
  b.storage = storage;
  return b;
}

// Keeps the expected name equal to the one on the MsgArea line, so that a finding comes from the
// form of the name (a dot, 65 characters, a ";") and not from a mismatch; the row "another name"
// makes them differ on purpose.
Block Named(std::vector<std::string> lines, std::string name) {
  Block b{std::move(lines)};
  b.name = std::move(name);
  return b;
}

// Each cause where the compiler misreads or reports, and beside it the near
// miss that it reads as written.
TEST(MaximusChecksTest, EachFaultAtItsLineAndItsNearMissSilent) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::string want;
  } cases[] = {
      {"clean", {{Lines({"  Desc Chat", "  Style Squish Pub Echo", "  Tag TAG"})}}, ""},
      {"words in any case", {{Lines({"style SQUISH pvt NET *.msg hibit"})}}, ""},
      // An unknown statement inside a block.
      {"Level", {{Lines({"  Level 10"})}}, "unknown@4"},
      {"Descr", {{Lines({"  Descr Chat"})}}, "unknown@4"},
      {"Description", {{Lines({"  Description Chat"})}}, ""},
      // Lines outside every block.
      {"a line after End", {{Then(Lines({}), {"  Tag TAG"})}}, "outside@5"},
      {"a second End", {{Then(Lines({}), {"End"})}}, "outside@5"},
      {"text between blocks", {{Then(Lines({}), {"Area %tag%"})}}, "outside@5"},
      {"box-drawing bytes", {{Then(Lines({}), {"\xC4\xC4\xC4\xC4"})}}, "outside@5"},
      {"a comment between blocks", {{Then(Lines({}), {"; Area %tag%", "  * stars", "-- x"})}}, ""},
      {"MsgArea below the block's lines",
       {{{"  Desc Chat", "MsgArea 1", "  ACS x", "  Path p", "End"}}},
       "outside@1"},
      // Origin.
      {"Origin without an address", {{Lines({"  Origin Fido & Friends BBS"})}}, "origin@4"},
      {"Origin with addresses", {{Lines({"  Origin 2:5020/7349 . Fido & Friends BBS"})}}, ""},
      // Audit and Attach in a *.MSG area: reported after the End line.
      {"Audit in *.MSG", {{Lines({"  Style *.MSG Pub Audit"})}}, "squish-only@5"},
      {"Audit in Squish", {{Lines({"  Style Squish Pub Audit"})}}, ""},
      {"Audit and Attach in *.MSG",
       {{Lines({"  Style SDM Pub Audit Attach"})}},
       "squish-only@5 squish-only@5"},
      // MenuName.
      {"MenuName with one word", {{Lines({"  MenuName MAIN"})}}, "menuname@4"},
      {"MenuName with two words", {{Lines({"  MenuName MAIN MSGMAIN"})}}, ""},
      // No Path line.
      {"no Path line, Squish", {{{"MsgArea 1", "  ACS x", "End"}}}, "no-path@3"},
      {"no Path line, *.MSG", {{{"MsgArea 1", "  ACS x", "  Style *.MSG", "End"}}}, "no-path@4"},
      {"an empty Path", {{{"MsgArea 1", "  ACS x", "  Path", "End"}, "Chat", ""}}, "empty-path@3"},
      // A comment after a value keeps the blanks before it.
      {"blanks before a comment", {{Lines({"  Tag TAG     ; the tosser's tag"})}}, "blanks@4"},
      {"a comment line in the block", {{Lines({"  ; the tosser's tag"})}}, ""},
      {"a comment right after the value", {{Lines({"  Desc Chat ;"})}}, "blanks@4"},
      {"a comment after a Style line", {{Lines({"  Style Squish ; a comment"})}}, ""},
      {"a comment after a Path", {{Lines({"  Path /msg/chat   ; here"})}}, ""},
      // A ";" or "%" in the template's own text that is no comment.
      {"a ; touching a word",
       {{Lines({"  Origin 2:5020/7349 . Nightwatch; +7-095-123-4567"})}},
       "cut@4"},
      {"a ; between blanks", {{Lines({"  Origin 2:5020/7349 . Nightwatch ; +7-095"})}}, "blanks@4"},
      {"an Origin without a comment", {{Lines({"  Origin 2:5020/7349 . Nightwatch"})}}, ""},
      {"a % touching a word", {{Lines({"  Desc 50%off"})}}, "cut@4"},
      // A value that holds ";" or "%".
      {"the description holds ;",
       {WithDesc(Lines({"  Desc Sysop chat; English only"}), "Sysop chat; English only")},
       "cut@4"},
      {"the description holds % between blanks",
       {WithDesc(Lines({"  Desc 100 % Linux"}), "100 % Linux")},
       "cut@4"},
      {"the tag holds ;", {WithTag(Lines({"  Tag FIDO;TEST"}), "FIDO;TEST")}, "cut@4"},
      {"the tag holds %", {WithTag(Lines({"  Tag 100%"}), "100%")}, "cut@4"},
      // Style words.
      {"Style words it knows",
       {{Lines({"  Style Private Public Conference Anonymous NoMailCheck SDM"})}},
       ""},
      {"unknown style words", {{Lines({"  Style Squish Pub netmail dupe"})}}, "style@4 style@4"},
      {"matrix on an echomail area", {{Lines({"  Style Squish Matrix"})}}, "matrix@4"},
      {"matrix on a netmail area",
       {{Lines({"  Style Squish Matrix"}), "Chat", "/p", "1", true}},
       ""},
      // The storage and the netmail style, against the tosser's.
      {"a *.MSG area without a storage word",
       {Stored(Lines({"  Style Pub Echo"}), Storage::kSdm)},
       "storage@4"},
      {"a *.MSG area", {Stored(Lines({"  Style *.msg Pub Echo"}), Storage::kSdm)}, ""},
      {"a Squish area", {Stored(Lines({"  Style Pub Echo"}), Storage::kSquish)}, ""},
      {"a netmail area without Net",
       {{Lines({"  Style Squish Pvt Echo"}), "Chat", "/p", "1", true}},
       "netmail@4"},
      {"a netmail area written netmail",
       {{Lines({"  Style Squish Pvt netmail"}), "Chat", "/p", "1", true}},
       "style@4"},
      // Names.
      {"a name of ;", {Named({"MsgArea ;", "  ACS x", "  Path p", "End"}, ";")}, "poor-name@1"},
      {"a name holding ;",
       {Named({"MsgArea F;1", "  ACS x", "  Path p", "End"}, "F;1")},
       "poor-name@1"},
      {"name with a dot", {Named({"MsgArea F.1", "  ACS x", "  Path p", "End"}, "F.1")}, "name@1"},
      {"name too long",
       {Named({"MsgArea " + std::string(65, 'N'), "  ACS x", "  Path p", "End"},
              std::string(65, 'N'))},
       "name@1"},
      {"name of 64",
       {Named({"MsgArea " + std::string(64, 'N'), "  ACS x", "  Path p", "End"},
              std::string(64, 'N'))},
       ""},
      {"no name", {Named({"MsgArea", "  ACS x", "  Path p", "End"}, "")}, "name@1"},
      {"another name", {Named({"MsgArea 2", "  ACS x", "  Path p", "End"}, "1")}, "name@1"},
      // Long lines.
      {"a block line of 120", {{Lines({"  Desc " + std::string(113, 'd')})}}, "long-line@4"},
      {"a block line of 118", {{Lines({"  Desc " + std::string(111, 'd')})}}, ""},
      {"a block line of 119", {{Lines({"  Desc " + std::string(112, 'd')})}}, ""},
      {"a block line of 120 ending in a blank",
       {{Lines({"  Desc " + std::string(112, 'd') + " "})}},
       ""},
      {"a split that makes an unknown statement",
       {{Lines({"  Desc " + std::string(112, 'd') + " Level"})}},
       "long-line@4"},
      {"a line of 200 outside a block", {{Then(Lines({}), {"; " + std::string(198, 'c')})}}, ""},
      {"a MsgArea line of 254",
       {Named({"MsgArea 1" + std::string(245, ' '), "  ACS x", "  Path p", "End"}, "1")},
       ""},
      {"a MsgArea line of 257",
       {Named({"MsgArea 1" + std::string(245, ' ') + "ACS", "  ACS x", "  Path p", "End"}, "1")},
       "long-line@1"},
      // Block structure.
      {"no ACS", {{{"MsgArea 1", "  Path p", "End"}}}, "no-acs@1"},
      {"an empty ACS", {{{"MsgArea 1", "  Path p", "  ACS ; who may read", "End"}}}, "no-acs@3"},
      {"ACS after the End", {{{"MsgArea 1", "  Path p", "End", "ACS x"}}}, "no-acs@1 outside@4"},
      {"last block without End", {{{"MsgArea 1", "ACS x", "Path p"}}}, "no-end@1"},
      // A block without End takes the next one's Style line: the storage it
      // gives is the first area's.
      {"a storage read from the next block",
       {Stored({"MsgArea 1", "ACS x", "Path p"}, Storage::kSquish),
        Stored({"MsgArea 2", "ACS x", "Path q", "Style *.MSG", "End"}, Storage::kSdm)},
       "storage@7 | no-end@4"},
      {"End before the next block",
       {{{"MsgArea 1", "ACS x", "Path p"}}, {{"MsgArea 2", "ACS x", "Path q", "End"}}},
       " | no-end@4"},
      {"no MsgArea",
       {{{"ACS x", "End"}}, {{"MsgArea 2", "ACS x", "Path p", "End"}}},
       "outside@1 no-msgarea@1 outside@2 | name@3"},
      {"no lines at all", {{{"MsgArea 1", "ACS x", "Path p", "End"}}, {{}}}, " | no-msgarea@5"},
      // Other statements.
      {"Renum Skip", {{Lines({"  Renum Skip 3"})}}, "renum@4"},
      {"Renum Max", {{Lines({"  Renum Max 3"})}}, ""},
      {"Barricade with one word", {{Lines({"  Barricade MSG"})}}, "barricade@4"},
      {"Override without ACS", {{Lines({"  Override MSG read"})}}, "override@4"},
      {"Owner of 5", {{Lines({"  Owner ABCDE"})}}, "owner@4"},
      {"Owner of 4", {{Lines({"  Owner ABCD"})}}, ""},
      {"a section word outside a block",
       {{Then(Lines({}), {"Menu MAIN", "MsgArea 2", "End"})}},
       "section@5"},
      {"MsgDivisionEnd alone", {{Then(Lines({}), {"MsgDivisionEnd"})}}, "division@5"},
      {"a Ctrl-Z", {{Then(Lines({}), {"\x1A", "MsgArea 2"})}}, "ctrl-z@5"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row, and the
  // streamed name tells which row it was.
  for (const Case& c : cases) EXPECT_EQ(Checked(c.blocks), c.want) << c.name;
}

// Packs many faults into one block to fix the full messages and how findings of different kinds
// are sorted together.
TEST(MaximusChecksTest, WhatMaximusTakes) {
  std::string file =
      "MsgArea F.1\r\n  Desc 100% sure\r\n  Style Squish matrix netmail\r\n"
      "  Tag T  ; tag\r\n  Level 3\r\n  Origin Fido & Friends\r\nEnd\r\nArea x\r\n";
  WrittenBlock block;
  // begin stays 0, so the block covers the whole file, including the "Area x" line after End; that
  // is why outside@8 comes back in this block's list.
  block.end = file.size();
  block.desc = "100% sure";
  block.name = "F.1";
  block.path = "p";
  // The pointer and the count make a span of one block. The inner list is copied out, since the
  // outer vector is a temporary that is gone after this statement; a reference to its element
  // would dangle.
  std::vector<Warning> w = CheckControlFile(file, {&block, 1})[0];
  // In line order; the warnings of the whole block stand at its MsgArea line.
  std::string got;
  for (const Warning& x : w) {
    got += std::string(x.check) + "@" + std::to_string(x.line) + ": " + x.message + "\n";
  }
  std::string want =
      "name@1: the name \"F.1\" holds \".\", which joins division and area names: Maximus says "
      "\"Error!  Invalid character ('.') in area/division name on line 2!\"\n"
      "no-acs@1: the block has no ACS line: Maximus requires one, yet compiles the area without it "
      "and without a message\n"
      "cut@2: the description holds \"%\": Maximus cuts the line there and reads \"  Desc 100\"\n"
      "matrix@3: Maximus reads the Style word \"matrix\" as the netmail style Net: the area "
      "becomes a netmail area\n"
      "style@3: Maximus does not know the Style word \"netmail\": it says \"Unknown statement in "
      "line 3 of `msgarea.ctl':  `netmail'?\" and passes over it\n"
      "blanks@4: Maximus cuts the line at the \";\", so that \"; tag\" is lost, and keeps the "
      "blanks before it: the tag is \"T  \", not \"T\"\n"
      "unknown@5: Maximus knows no statement \"Level\": it says \"Unknown statement in line 5 of "
      "`msgarea.ctl':  `Level'?\" and passes over the line\n"
      "origin@6: the Origin line does not start with two network addresses: Maximus says "
      "\"Warning!  First word after 'Origin' on line 6 must be a network address.\" and "
      "\"Warning!  Second word after 'Origin' on line 6 must be a network address.\", and keeps "
      "the origin text \"Friends\"\n"
      "no-path@7: the block has no Path line: Maximus makes a Squish base without a name (.sqd, "
      ".sqi) in its working directory, without a message\n"
      "outside@8: the line stands outside every MsgArea block: Maximus says \"Unknown statement "
      "in line 8 of `msgarea.ctl':  `Area'?\" and passes over it\n";
  EXPECT_EQ(got, want);
  // The quoted line comes without its CR LF.
  EXPECT_EQ(w[0].text, "MsgArea F.1");
}

// Without written blocks the findings form one list in line order across areas, and each tells its
// area through an optional index instead of its place in an outer vector.
TEST(MaximusChecksTest, AFileByItself) {
  ControlFile file(
      "MsgArea A\r\n  ACS x\r\n  Path p\r\n  Style *.MSG Audit\r\nEnd\r\nEnd\r\n"
      "MsgArea B\r\n  ACS x\r\n  Path q\r\n  Level 1\r\n");
  std::vector<FileWarning> w = CheckControlFile(file);
  std::string got;
  for (const FileWarning& x : w) {
    // The index refers to the blocks of this same ControlFile, so the name must be looked up
    // there, and only after testing that there is an index; "-" stands for the top level.
    got += std::string(x.warning.check) + "@" + std::to_string(x.warning.line) + " " +
           (x.block ? file.blocks()[*x.block].name : std::string("-")) + " ";
  }
  EXPECT_EQ(got, "squish-only@5 A outside@6 - no-end@7 B unknown@10 B ");
}

// "check@line: message" of each finding of a file by itself, one a line;
// a note's message behind "note: ".
std::string Said(const std::string& text) {
  // A named variable, because each finding carries a pointer to the ControlFile whose line it is,
  // and so the file should outlive the loop over the findings.
  ControlFile file(text);
  std::string out;
  for (const FileWarning& w : CheckControlFile(file)) {
    out += std::string(w.warning.check) + "@" + std::to_string(w.warning.line) + ": " +
           (w.warning.kind == FindingClass::kNote ? "note: " : "") + w.warning.message + "\n";
  }
  return out;
}

// `lines` joined, each ending in CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  // An empty string in the list becomes a bare CR LF, which the row with line ends after a Ctrl-Z
  // uses.
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The Desc lines that bring the strings of the block "MsgArea A", "ACS x",
// "Path p" (8 bytes with the byte the compiler sets aside) to `total` bytes.
std::vector<std::string> FilledTo(std::size_t total) {
  std::vector<std::string> lines = {"MsgArea A", "  ACS x", "  Path p"};
  for (std::size_t used = 8; used < total;) {
    // Since used is below total here, the subtraction cannot wrap; with one byte left the value is
    // empty and the line still uses that byte, so the loop ends. The cap of 100 keeps the line at
    // 107 characters, short of the 120 that would add a long-line finding.
    std::size_t value = std::min<std::size_t>(100, total - used - 1);
    lines.push_back("  Desc " + std::string(value, 'd'));
    used += value + 1;
  }
  // With its CR LF this line is 5 bytes, which is what the row for a full heap without End cuts
  // off the text; changing this line means changing that number.
  lines.push_back("End");
  return lines;
}

// Each finding in its whole words, beside its near miss; what the compiler
// does was checked with it for each.
TEST(MaximusChecksTest, FindingsInTheirWords) {
  // The two sides of the 80-byte buffer: 79 characters and the closing zero byte fit, 80 overrun
  // it. Both are above 64, so both are reported, in different words.
  const std::string n80(80, 'N'), n79(79, 'N');
  struct Case {
    const char* name;
    std::string file;
    std::string want;
  } cases[] = {
      {"a *.MSG Path of a tab: the root",
       Crlf({"MsgArea A", "  ACS x", "  Style *.MSG", "  Path\t", "End"}),
       "empty-path@4: the Path holds only blanks: Maximus stores the delimiter alone, \"\\\", and "
       "takes the root directory for the *.MSG area, without a message\n"},
      {"a *.MSG Path of the root written",
       Crlf({"MsgArea A", "  ACS x", "  Style *.MSG", "  Path \\", "End"}), ""},
      {"a Path ending in a tab", Crlf({"MsgArea A", "  ACS x", "  Path C:\\MSG\\SYSOP\t", "End"}),
       "blanks@3: the Path ends in a tab, which Maximus keeps (it drops only spaces): the message "
       "base is \"C:\\MSG\\SYSOP\t\"\n"},
      {"a Path ending in spaces", Crlf({"MsgArea A", "  ACS x", "  Path C:\\MSG\\SYSOP  ", "End"}),
       ""},
      {"two areas of one name in another case",
       Crlf({"MsgArea SYSOP", "  ACS x", "  Path a", "End", "MsgArea Sysop", "  ACS x", "  Path b",
             "End"}),
       "same-name@5: an area named \"Sysop\" stands on line 1: Maximus compiles both without a "
       "message, but finds an area by its name in any letter case and reaches only the first\n"},
      {"two names",
       Crlf({"MsgArea SYSOP", "  ACS x", "  Path a", "End", "MsgArea SYSOP2", "  ACS x", "  Path b",
             "End"}),
       ""},
      {"a name of 80", Crlf({"MsgArea " + n80, "  ACS x", "  Path a", "End"}),
       "name@1: the area name \"" + n80 +
           "\" has 80 characters: the compiler copies it into a buffer of 80 bytes, which it "
           "overruns (what follows is undefined), and Maximus keeps 64 of a user's current area\n"},
      {"a name of 79", Crlf({"MsgArea " + n79, "  ACS x", "  Path a", "End"}),
       "name@1: the area name \"" + n79 +
           "\" has 79 characters, more than the 64 that Maximus keeps of a user's current area\n"},
      {"strings of 2048 bytes", Crlf(FilledTo(2048)), ""},
      {"strings of 2049 bytes", Crlf(FilledTo(2049)),
       "heap@24: the area's strings need more than the 2048 bytes that Maximus has for one area: "
       "it says \"Error!  Internal SILT heap is full!  (No more than 2048 bytes allowed.)\" and "
       "stops\n"},
      {"file divisions are counted",
       Crlf({"FileDivisionBegin files x y Files", "FileDivisionEnd", "MsgArea A", "  ACS x",
             "  Path p", "  Level 1", "End"}),
       "unknown@6: Maximus knows no statement \"Level\": it says \"Unknown statement in line 6 of "
       "`msgarea.ctl':  `Level'?\" and passes over the line\n"},
      {"a line of 130 in a file area",
       Crlf({"FileArea F", "  Desc " + std::string(123, 'f'), "End", "MsgArea A", "  ACS x",
             "  Path p", "  Level 1", "End"}),
       "section@1: \"FileArea\" outside a block opens a section: Maximus reads the lines up to the "
       "next End as its own, and no message area there\n"
       "unknown@7: Maximus knows no statement \"Level\": it says \"Unknown statement in line 8 of "
       "`msgarea.ctl':  `Level'?\" and passes over the line\n"},
      {"a byte-order mark", Crlf({"\xEF\xBB\xBFMsgArea A", "End"}),
       "byte-order-mark@1: the file starts with a UTF-8 byte-order mark (EF BB BF), which Maximus "
       "reads as part of the first word: it says \"Unknown statement in line 1 of `msgarea.ctl':  "
       "`\xEF\xBB\xBFMsgArea'?\" and passes over the line; save the file without the mark\n"
       "outside@2: the line stands outside every MsgArea block: Maximus says \"Unknown statement "
       "in line 2 of `msgarea.ctl':  `End'?\" and passes over it\n"},
      {"a % between blanks in a description",
       Crlf({"MsgArea A", "  ACS x", "  Path p", "  Desc BBS ads - 50 % off for sysops", "End"}),
       "blanks@4: Maximus cuts the line at the \"%\", so that \"% off for sysops\" is lost, and "
       "keeps the blanks before it: the description is \"BBS ads - 50 \", not \"BBS ads - 50\"\n"},
      {"two ; after a Style line",
       Crlf({"MsgArea A", "  ACS x", "  Path p", "  Style Squish ;; the storage", "End"}), ""},
      {"a heap-full block without End beside it",
       Crlf(FilledTo(2049)).substr(0, Crlf(FilledTo(2049)).size() - 5),
       "heap@24: the area's strings need more than the 2048 bytes that Maximus has for one area: "
       "it says \"Error!  Internal SILT heap is full!  (No more than 2048 bytes allowed.)\" and "
       "stops\n"},
      {"the last block without End", Crlf({"MsgArea A", "  ACS x", "  Path p"}),
       "no-end@1: note: the last block has no End line: Maximus accepts it without a message\n"},
      {"a Ctrl-Z after the last block", Crlf({"MsgArea A", "  ACS x", "  Path p", "End"}) + "\x1A",
       ""},
      {"a Ctrl-Z and lines ends after the last block",
       Crlf({"MsgArea A", "  ACS x", "  Path p", "End", "\x1A", ""}), ""},
      {"a Ctrl-Z before text", Crlf({"MsgArea A", "  ACS x", "  Path p", "End", "\x1A", "x"}),
       "ctrl-z@5: the line holds a Ctrl-Z: Maximus stops reading there, and reads nothing after "
       "it\n"},
      {"a long line quoted to 100 bytes",
       Crlf({"MsgArea A", "  ACS x", "  Path p", "  Level " + std::string(200, 'l'), "End"}),
       "long-line@4: the line has 208 characters: Maximus reads 119 of them at once and the rest, "
       "\"" +
           std::string(89, 'l') +
           "\", as a line of its own: it says \"Unknown statement in line 5 of `msgarea.ctl':  `" +
           std::string(52, 'l') +
           "...\"\n"
           "unknown@4: Maximus knows no statement \"Level\": it says \"Unknown statement in line 4 "
           "of `msgarea.ctl':  `Level'?\" and passes over the line\n"},
  };
  // The name tells which row failed, as the texts can be long and alike.
  for (const Case& c : cases) EXPECT_EQ(Said(c.file), c.want) << c.name;
}

// A tag of the tosser that holds ";" cuts the Tag line: said in whole words,
// at the Tag line, of the tag.
TEST(MaximusChecksTest, ATagThatCutsItsLine) {
  std::string file = Crlf({"MsgArea 1", "  ACS Normal", "  Path /msg/chat", "  Tag FIDO;TEST",
                           "  Desc Chat", "End MsgArea"});
  WrittenBlock block;
  block.end = file.size();
  // This and the values below repeat what the lines say, so that the cut tag is the one thing left
  // to report.
  block.tag = "FIDO;TEST";
  block.desc = "Chat";
  block.path = "/msg/chat";
  block.access = "Normal";
  block.name = "1";
  std::vector<Warning> w = CheckControlFile(file, {&block, 1})[0];
  // ASSERT rather than EXPECT: it ends the test when the count is wrong, so that w[0] is not read
  // from an empty list.
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].check, "cut");
  EXPECT_EQ(w[0].line, 4u);
  EXPECT_EQ(w[0].message,
            "the tag holds \";\": Maximus cuts the line there and reads \"  Tag FIDO\"");
  // Checked prints no kind and Said marks only notes, so the kind of a warning is compared
  // directly here.
  EXPECT_EQ(w[0].kind, FindingClass::kWarning);
}

}  // namespace
}  // namespace vostel

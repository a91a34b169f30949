// vostel-explain through the built binary: the shipped examples, the names
// and order against what vostel writes (on the examples and on random setup
// and FastEcho files), the checks on small fixtures, the errors of the inputs
// against vostel's own messages, the command line, and that nothing is
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "input_failures.h"
#include "sandbox.h"

namespace e2e {
namespace {

RunResult Explain(const Sandbox& box, const std::vector<std::string>& args) {
  return box.RunProgram(VOSTEL_EXPLAIN_BINARY, args);
}

// Binary mode keeps the CR LF line ends, which the setup file needs and which the tests split by.
// A file that cannot be opened gives an empty string and no error, so it is the callers' later
// checks that fail.
std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(VOSTEL_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Cuts the text at each separator and keeps empty parts, so n separators give n + 1 parts:
// "a\tb\t" gives "a", "b" and "". An empty text gives one empty part. The separator must not be
// empty, because start would then stay where it is and the loop would not end.
std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(by, start)) != std::string::npos; start = at + by.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  // What follows the last separator, which is an empty part when the text ends in one. TsvRows
  // relies on it to see that the output ends in a line end.
  parts.push_back(text.substr(start));
  return parts;
}

// The rows of a TSV output, each as field name -> value.
std::vector<std::map<std::string, std::string>> TsvRows(const std::string& out) {
  std::vector<std::string> lines = Split(out, "\r\n");
  // An empty last part shows that the last row was ended with CR LF. It is then dropped, so that
  // it does not become a row without fields.
  EXPECT_EQ(lines.back(), "");
  lines.pop_back();
  // The first line holds the column names. With empty output no line is left at this point, and
  // at() throws, which fails the test instead of reading past the end.
  std::vector<std::string> names = Split(lines.at(0), "\t");
  std::vector<std::map<std::string, std::string>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> values = Split(lines[i], "\t");
    EXPECT_EQ(values.size(), names.size()) << lines[i];
    std::map<std::string, std::string> row;
    // The check above does not stop the test, so the loop is bounded by both sizes. A short row
    // lacks its last names, and row.at() in a test then throws.
    for (std::size_t k = 0; k < names.size() && k < values.size(); ++k) row[names[k]] = values[k];
    rows.push_back(row);
  }
  return rows;
}

// "name tag" of each written area: from vostel's control file (its MsgArea
// and Tag lines), and from explain's rows.
std::string WrittenByVostel(const std::string& control_file) {
  // This fits only templates that indent Tag by two blanks and put it after the MsgArea line, as
  // those of MakeRandomCase do. "MsgArea A1" adds "A1" and "  Tag AB" adds " AB" with a line end,
  // so one area gives "A1 AB". The offsets 8 and 6 are the lengths of the two prefixes.
  std::string out;
  for (const std::string& line : Split(control_file, "\r\n")) {
    if (line.rfind("MsgArea ", 0) == 0) out += line.substr(8);
    if (line.rfind("  Tag ", 0) == 0) out += " " + line.substr(6) + "\n";
  }
  return out;
}

std::string WrittenByExplain(const std::vector<std::map<std::string, std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    // An empty name marks an area that is not written, so it has no counterpart in the control
    // file. The rows are not sorted here: their order is part of what the test compares.
    if (!row.at("name").empty()) out += row.at("name") + " " + row.at("tag") + "\n";
  }
  return out;
}

TEST(ExplainTest, ExamplesGiveTheNamesAndOrderThatVostelWritesAndNoWarning) {
  Sandbox box;
  box.Write("vostel.cfg", ReadSource("examples/vostel.cfg"));
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  RunResult r = Explain(box, {"-c", "vostel.cfg", "--format=tsv", "fastecho.cfg"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::map<std::string, std::string>> rows = TsvRows(r.out);
  // The FastEcho example gives 13 rows but only 11 names, as two of its areas are not written and
  // have an empty name.
  ASSERT_EQ(rows.size(), 13u);
  std::string names;
  for (const auto& row : rows) {
    EXPECT_EQ(row.at("warnings"), "") << row.at("tag");
    if (!row.at("name").empty()) names += row.at("name") + " ";
  }
  std::string vostel_names;
  for (const std::string& line : Split(ReadSource("examples/msgarea.ctl"), "\r\n")) {
    if (line.rfind("MsgArea ", 0) == 0) vostel_names += line.substr(8) + " ";
  }
  EXPECT_EQ(names, vostel_names);
  // The literal list is needed beside the comparison with the shipped control file: if both sides
  // came out empty, they would agree and prove nothing.
  EXPECT_EQ(names, "NET F1 F2 F3 R1 R2 R3 L1 L2 BAD DUPE ");
  // The other two forms are silent as well.
  for (const char* format : {"--format=text", "--format=json"}) {
    // The setup file is attached to -c here, so that this spelling of the option is run as well.
    RunResult other = Explain(box, {"-cvostel.cfg", format, "fastecho.cfg"});
    EXPECT_EQ(other.exit_code, 0) << format;
    EXPECT_EQ(other.out.find("Warnings"), std::string::npos) << format;
    EXPECT_EQ(other.out.find("\"check\""), std::string::npos) << format;
  }
}

// A random setup and FastEcho file: tags and order masks from a small
// alphabet so that lines overlap, names that may clash or run too long,
// groups not included, unsupported and passthrough areas, exceptions.
struct RandomCase {
  // The setup text has LF line ends and goes through Crlf before it is written. The other member
  // is the finished binary file and must be written as it is.
  std::string setup;
  std::string fastecho;
};

RandomCase MakeRandomCase(std::mt19937& rng) {
  // Takes the remainder of the raw generator value instead of a standard distribution. The values
  // of mt19937 are fixed by the standard while those of the distributions are not, so one seed
  // gives the same files with each library. The slight bias of the remainder does not matter here.
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  // The calls of pick below name the array sizes as plain numbers: 8 mask parts, 10 names, 5 group
  // lists, 6 storages. Whoever adds or removes an entry has to change the number too, or the new
  // entry is not drawn or the index runs past the end.
  const char* mask_parts[] = {"A", "B", ".", "*", "?", "A*", "*.", "@"};
  // Each name that is not empty starts with the blank that parts it from its mask. The three empty
  // entries leave about three lines in ten without a name, and " x" and " X" differ only in letter
  // case.
  const char* names[] = {"", "", "", " 1", " 5", " A9", " x", " X", " E07", " ABCDEFGH9"};
  RandomCase c;
  const char* groups[] = {"*", "A", "AB", "ABC", "BCD"};
  c.setup = "#groups " + std::string(groups[pick(5)]) + "\n#access B Worthy\n";
  c.setup += "#template\nMsgArea %areanum%\n  ACS %access%\n  Tag %tag%\n  Style %storage%\n#end\n";
  // Half of the setups have a second template. It drops ACS and Style but keeps the MsgArea and
  // Tag lines, without which WrittenByVostel could not list the area.
  if (pick(2) == 0) c.setup += "#template C\nMsgArea %areanum%\n  Tag %tag%\n#end\n";
  c.setup += "#tail\nEnd MsgArea\n#end\n#order\n";
  std::size_t lines = pick(6);
  for (std::size_t i = 0; i < lines; ++i) {
    std::string mask;
    std::size_t parts = 1 + pick(3);
    for (std::size_t k = 0; k < parts; ++k) {
      std::string p = mask_parts[pick(8)];
      // "@" is used only as the first part of a mask and skipped further on. The first part is
      // always taken, so the mask cannot end up empty.
      if (p == "@" && k != 0) continue;
      mask += p;
    }
    // A mask of "@" alone arises from one part, or when the later parts are "@" too and are
    // skipped. It gets a "*", so that something follows the "@".
    if (mask == "@") mask = "@*";
    c.setup += mask + names[pick(10)] + "\n";
  }
  // Two setups in three end with a line that matches each tag. The others may leave areas that no
  // order line matches.
  if (pick(3) != 0) c.setup += "*\n";
  c.setup += "#end\n#exceptions\n";
  // The exceptions change the ACS and Desc lines only. An exception that touched MsgArea or Tag
  // would break the reading in WrittenByVostel.
  if (pick(2) == 0) c.setup += "A* -[  ACS] +[  ACS Sysop]\n";
  if (pick(2) == 0) c.setup += "*.B +[  Desc %desc%]\n";
  c.setup += "#end\n";

  fetest::FastEchoPlan plan;
  plan.revision = pick(2) == 0 ? 4 : 6;
  // The record size goes with the revision, 160 for revision 4 and 190 for revision 6, so the two
  // must be set together.
  plan.area_record_size = plan.revision == 4 ? 160 : 190;
  std::size_t areas = 1 + pick(12);
  const std::uint8_t storages[] = {1, 2, 2, 2, 7, 3};
  for (std::size_t i = 0; i < areas; ++i) {
    fetest::Area a;
    std::size_t len = 1 + pick(4);
    // One to four characters out of three make equal and overlapping tags common, so that several
    // order masks compete for the same area.
    for (std::size_t k = 0; k < len; ++k) a.tag += "AB."[pick(3)];
    a.group = static_cast<std::uint8_t>(pick(4));
    // The group 40 is drawn only for revision 6, for about one area in twenty; the other groups
    // lie between 0 and 3.
    if (plan.revision == 6 && pick(20) == 0) a.group = 40;
    // The value 2 stands three times in the list of six, so about half of the areas get it and the
    // rest share the other three values.
    a.storage = storages[pick(6)];
    a.type = static_cast<std::uint8_t>(pick(5));
    a.path = "/m/" + std::to_string(i);
    // A quarter of the descriptions hold ";". The text reaches the control file only through the
    // exception with %desc%, where it can cause a warning; the random test therefore accepts exit
    // code 2 as well as 0.
    a.desc = pick(4) == 0 ? "Chat; " + a.tag : "Area " + a.tag;
    plan.areas.push_back(a);
  }
  c.fastecho = fetest::BuildFastEcho(plan);
  return c;
}

// A template that names every area "M%areanum%" on purpose: notes, exit
// code 0, so that "vostel-explain ... && vostel ..." runs vostel.
TEST(ExplainTest, NamesOtherThanTheOrderListsAreNotesAndExitZero) {
  Sandbox box;
  std::string setup = ReadSource("examples/vostel.cfg");
  // Replaces the 17 characters of "MsgArea %areanum%" wherever they stand. The loop ends because
  // the new text has an M before the "%" and is not found again.
  for (std::size_t at; (at = setup.find("MsgArea %areanum%")) != std::string::npos;) {
    setup.replace(at, 17, "MsgArea M%areanum%");
  }
  box.Write("vostel.cfg", setup);
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  RunResult r = Explain(box, {"-c", "vostel.cfg", "--format=tsv", "fastecho.cfg"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "");
  std::vector<std::map<std::string, std::string>> rows = TsvRows(r.out);
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[1].at("warnings"),
            "name line 9: note: Maximus names the area \"MF1\", not \"F1\"");
  RunResult text = Explain(box, {"-c", "vostel.cfg", "fastecho.cfg"});
  EXPECT_EQ(text.exit_code, 0);
  std::size_t notes =
      text.out.find("\r\nNotes (lines of the control file as vostel writes it):\r\n");
  ASSERT_NE(notes, std::string::npos) << text.out;
  // Both texts are cut to 200 characters, so only the start of the list is compared and the notes
  // on further areas do not matter. The empty first entry stands for the blank line before the
  // heading.
  EXPECT_EQ(text.out.substr(notes).substr(0, 200),
            Notes({"", "Notes (lines of the control file as vostel writes it):",
                   "  NETMAIL (NET), line 1: \"MsgArea MNET\"",
                   "      note: Maximus names the area \"MNET\", not \"NET\"",
                   "  FIDO.SYSOP (F1), line 9: \"MsgArea MF1\"",
                   "      note: Maximus names the area \"MF1\", not \"F1\""})
                .substr(0, 200));
}

TEST(ExplainTest, NamesAndOrderAgreeWithVostelOnRandomFiles) {
  // A fixed seed makes each run go through the same 150 cases, so a failure can be repeated from
  // the round number in its message.
  std::mt19937 rng(1313);
  int written = 0, failed = 0;
  for (int round = 0; round < 150; ++round) {
    RandomCase c = MakeRandomCase(rng);
    Sandbox box;
    box.Write("vostel.cfg", Crlf(c.setup));
    box.Write("fe.cfg", c.fastecho);
    // No setup file is named here: vostel reads vostel.cfg from the sandbox by itself, while
    // vostel-explain below has to be given it with -c.
    RunResult v = box.Run({"fe.cfg", "out.ctl"});
    RunResult e = Explain(box, {"-c", "vostel.cfg", "-f", "tsv", "fe.cfg"});
    std::string context = "round " + std::to_string(round) + "\n" + c.setup;
    if (v.exit_code != 0) {
      ++failed;
      ASSERT_EQ(e.exit_code, 1) << context;
      ASSERT_EQ(e.out, "") << context;
      // The two programs put their own names before the message, so the texts are compared from
      // the first colon on: "vostel error: x" and "vostel-explain error: x" both leave ": x".
      ASSERT_EQ(e.err.substr(e.err.find(':')), v.err.substr(v.err.find(':'))) << context;
      continue;
    }
    ++written;
    // Random files may well draw warnings, so 0 and 2 both count as success. Only an error, exit
    // code 1, would contradict the run of vostel.
    ASSERT_TRUE(e.exit_code == 0 || e.exit_code == 2) << context << e.err;
    std::vector<std::map<std::string, std::string>> rows = TsvRows(e.out);
    ASSERT_EQ(WrittenByExplain(rows), WrittenByVostel(box.Read("out.ctl"))) << context;
    // Every record has its row, each once.
    std::set<std::string> positions;
    for (const auto& row : rows) positions.insert(row.at("pos"));
    // The set drops equal values, so a size equal to the number of rows means that no position
    // occurs twice.
    ASSERT_EQ(positions.size(), rows.size());
  }
  // Both kinds of outcome were seen often enough to mean something.
  EXPECT_GT(written, 50);
  EXPECT_GT(failed, 10);
}

const std::string kBlockHead = "#groups *\n#template\nMsgArea %areanum%\n";
const std::string kOrderAll = "#order\n*\n#end\n";

// "check line N" of each warning of a TSV row, separated by blanks.
std::string ChecksOf(const std::string& warnings) {
  std::string out;
  for (const std::string& w : Split(warnings, "\\n")) {
    if (w.empty()) continue;
    if (!out.empty()) out += " ";
    out += w.substr(0, w.find(':'));
  }
  return out;
}

// Each cause where the compiler misreads or reports, as a small setup and
// FastEcho file: the check fires at its line, and the near miss, which the
// compiler reads as written, is silent.
TEST(ExplainTest, EachCheckFiresOnASmallFixtureAndItsNearMissIsSilent) {
  // The expected exit code is not stored but follows from want and notes_only. The last three
  // members have defaults, so most cases leave them out; a case that needs notes_only has to spell
  // out order and exceptions before it.
  struct Case {
    const char* name;
    std::string templ;  // the default template's lines after the MsgArea line
    std::string tail;
    fetest::Area area;
    std::string want;  // the warnings' "check line N"
    std::string order = kOrderAll;
    std::string exceptions = "";
    bool notes_only = false;  // the findings are notes: exit code 0
  };
  const std::string base = "  ACS x\n  Path %path%\n";  // lines 2 and 3
  fetest::Area plain = EchoArea("ECHO");
  // Copies the plain area and changes one thing in the copy, so a finding can only come from that
  // change or from the template of the case.
  auto with = [&](auto change) {
    fetest::Area a = plain;
    change(a);
    return a;
  };
  fetest::Area semicolon = with([](fetest::Area& a) { a.desc = "Sysop chat; English only"; });
  // The "%" belongs to the value that replaces %desc%, not to the template. It is reported as a
  // cut line just like ";", while the comma in the next area draws no warning.
  fetest::Area percent = with([](fetest::Area& a) { a.desc = "100% Linux"; });
  fetest::Area comma = with([](fetest::Area& a) { a.desc = "Sysop chat, English only"; });
  fetest::Area tag_semicolon = with([](fetest::Area& a) { a.tag = "FIDO;TEST"; });
  fetest::Area tag_percent = with([](fetest::Area& a) { a.tag = "R50.100%"; });
  fetest::Area no_path = with([](fetest::Area& a) { a.path = ""; });
  // With type 2 the token %areatype% gives the word "matrix", and with type 1 the word "netmail".
  // The Style cases use both areas.
  fetest::Area local = with([](fetest::Area& a) { a.type = 2; });
  fetest::Area netmail = with([](fetest::Area& a) { a.type = 1; });
  // With storage 1 the area is a *.MSG one. The same "Pub Audit" line draws a warning for it and
  // none for the plain Squish area.
  fetest::Area msg = with([](fetest::Area& a) { a.storage = 1; });
  // The tab comes from the FastEcho value, not from the template, and counts as trailing blanks at
  // the Path line. A *.MSG path that is nothing but a blank, below, counts as empty instead.
  fetest::Area tab_path = with([](fetest::Area& a) { a.path = "C:\\MSG\\ECHO\t"; });
  fetest::Area blank_path = with([](fetest::Area& a) {
    a.storage = 1;
    a.path = " ";
  });
  // The long-line cases sit on the limit. "  Desc " is 7 characters, so 113 more make a line of
  // 120, which is reported. With 112 and a blank the length is again 120, but the line is silent.
  // A comment of 200 outside a block is silent too.
  const Case cases[] = {
      {"clean", base + "  Desc %desc%\n  Tag %tag%\n", "End\n", plain, ""},
      // A value that holds ";" or "%", and the template's own text.
      {"a description with ;", base + "  Desc %desc%\n", "End\n", semicolon, "cut line 4"},
      {"a description with %", base + "  Desc %desc%\n", "End\n", percent, "cut line 4"},
      {"a description with ,", base + "  Desc %desc%\n", "End\n", comma, ""},
      {"a tag with ;", base + "  Tag %tag%\n", "End\n", tag_semicolon, "cut line 4"},
      {"a tag with %", base + "  Tag %tag%\n", "End\n", tag_percent, "cut line 4"},
      {"a ; in the text touching a word",
       base + "  Origin 2:5020/7349 . Nightwatch; +7-095-123-4567\n", "End\n", plain, "cut line 4"},
      {"a comment after a value", base + "  Tag %tag%     ; the tosser's tag\n", "End\n", plain,
       "blanks line 4"},
      {"a comment after a Style line", base + "  Style %storage% ; the storage\n", "End\n", plain,
       ""},
      // Lines that the compiler splits.
      {"a block line of 120", base + "  Desc " + std::string(113, 'd') + "\n", "End\n", plain,
       "long-line line 4"},
      {"a block line of 120 ending in a blank", base + "  Desc " + std::string(112, 'd') + " \n",
       "End\n", plain, ""},
      {"a comment of 200 outside a block", base, "End\n; " + std::string(198, 'c') + "\n", plain,
       ""},
      // Names.
      {"a name with .", base, "End\n", plain, "name line 1", "#order\n* F.1\n#end\n"},
      {"a name token ;", base, "End\n", plain, "poor-name line 1",
       "#order\nECHO ; regional\n#end\n"},
      {"a name token", base, "End\n", plain, "", "#order\nECHO L1\n#end\n"},
      // Style words.
      {"netmail", base + "  Style %storage% Pub %areatype%\n", "End\n", netmail, "style line 4"},
      {"words it knows", base + "  Style %storage% Private Conference NoMailCheck\n", "End\n",
       plain, ""},
      {"matrix", base + "  Style %storage% Pub %areatype%\n", "End\n", local, "matrix line 4"},
      {"Net for netmail", base + "  Style %storage% Pvt Net\n", "End\n", netmail, ""},
      {"Audit in *.MSG", base + "  Style %storage% Pub Audit\n", "End\n", msg,
       "squish-only line 5"},
      {"Audit in Squish", base + "  Style %storage% Pub Audit\n", "End\n", plain, ""},
      {"a *.MSG area without %storage%", base + "  Style Pub Echo\n", "End\n", msg,
       "storage line 4"},
      {"a *.MSG area with %storage%", base + "  Style %storage% Pub Echo\n", "End\n", msg, ""},
      {"a netmail area without Net", base + "  Style %storage% Pvt Echo\n", "End\n", netmail,
       "netmail line 4"},
      // Paths.
      {"an empty path", base, "End\n", no_path, "empty-path line 3"},
      {"no Path line", "  ACS x\n", "End\n", plain, "no-path line 3"},
      {"a path ending in a tab", base, "End\n", tab_path, "blanks line 3"},
      {"a *.MSG path of a blank", base + "  Style %storage%\n", "End\n", blank_path,
       "empty-path line 3"},
      {"no Path line, *.MSG", "  ACS x\n  Style %storage%\n", "End\n", msg, "no-path line 4"},
      // Statements.
      {"an unknown statement", base + "  Level 10\n", "End\n", plain, "unknown line 4"},
      {"Description", base + "  Description %desc%\n", "End\n", plain, ""},
      {"Origin without an address", base + "  Origin Fido & Friends BBS\n", "End\n", plain,
       "origin line 4"},
      {"Origin with addresses", base + "  Origin 2:5020/7349 . Fido & Friends BBS\n", "End\n",
       plain, ""},
      {"MenuName with one word", base + "  MenuName MAIN\n", "End\n", plain, "menuname line 4"},
      {"MenuName with two words", base + "  MenuName MAIN ECHOMENU\n", "End\n", plain, ""},
      // The blocks.
      {"no ACS", "  Path %path%\n", "End\n", plain, "no-acs line 1"},
      {"no End", base, "", plain, "no-end line 1", kOrderAll, "", true},
      {"a line after End", base, "End\nArea %tag%\n", plain, "outside line 5"},
      {"a second End", base + "End\n", "End\n", plain, "outside line 5"},
      {"a comment after End", base, "End\n; Area %tag%\n", plain, ""},
      {"MsgArea moved below the block's lines", base, "End\n", plain,
       "outside line 1 outside line 2 no-acs line 3 no-path line 4", kOrderAll,
       "#exceptions\nECHO *[MsgArea |%areanum%]\n#end\n"},
      {"an exception line after End", base + "End\n", "", plain, "outside line 5", kOrderAll,
       "#exceptions\nECHO +[  Renum Max 5]\n#end\n"},
  };
  for (const Case& c : cases) {
    Sandbox box;
    box.Write("vostel.cfg", Crlf(kBlockHead + c.templ + "#end\n#tail\n" + c.tail + "#end\n" +
                                 c.order + c.exceptions));
    box.Write("fe.cfg", FastEchoWith({c.area}));
    RunResult r = Explain(box, {"--setup=vostel.cfg", "--format=tsv", "fe.cfg"});
    // The "or" binds tighter than the "?", so this reads as (no warning wanted, or notes only) ? 0
    // : 2.
    EXPECT_EQ(r.exit_code, c.want.empty() || c.notes_only ? 0 : 2) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    std::vector<std::map<std::string, std::string>> rows = TsvRows(r.out);
    // Has to stop the test here, because rows[0] is read next.
    ASSERT_EQ(rows.size(), 1u) << c.name;
    EXPECT_EQ(ChecksOf(rows[0].at("warnings")), c.want) << c.name << ": " << rows[0].at("warnings");
  }
}

TEST(ExplainTest, ARealisticSetupWithAreatypeOnItsStyleLines) {
  // The shipped setup, with the area type token where the distribution style
  // belongs, and a description with ";".
  std::string setup = ReadSource("examples/vostel.cfg");
  for (const char* style : {"Pub Echo", "Pvt Net"}) {
    // Only the first place where each style stands is changed. The string made from style and 4
    // holds its first four characters, so "Pub Echo" becomes "Pub %areatype%" and "Pvt Net"
    // becomes "Pvt %areatype%".
    std::size_t at = setup.find(style);
    setup.replace(at, std::string(style).size(), std::string(style, 4) + "%areatype%");
  }
  std::string description = ReadSource("examples/fastecho.txt");
  std::size_t at = description.find("FidoNet sysops chat");
  // The 19 is the length of "FidoNet sysops chat". The change is made in the text description,
  // from which the binary file is then built, so no record has to be patched by hand.
  description.replace(at, 19, "Sysop chat; English only");
  Sandbox box;
  box.Write("vostel.cfg", setup);
  box.Write("fe.cfg", fetest::BuildFastEcho(fetest::ParseFastEchoDescription(description)));
  RunResult r = Explain(box, {"-c", "vostel.cfg", "fe.cfg"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "");
  std::size_t list = r.out.find("\r\nWarnings");
  ASSERT_NE(list, std::string::npos) << r.out;
  // Skips the CR LF that was searched for along with the heading and compares all that follows, so
  // nothing may come after the list of warnings.
  EXPECT_EQ(r.out.substr(list + 2),
            Notes({"Warnings (lines of the control file as vostel writes it):",
                   "  NETMAIL (NET), line 4: \"    Style   *.msg Pvt netmail\"",
                   "      Maximus does not know the Style word \"netmail\": it says \"Unknown "
                   "statement in line 4 of `msgarea.ctl':  `netmail'?\" and passes over it",
                   "  FIDO.SYSOP (F1), line 10: \"    Desc    Sysop chat; English only\"",
                   "      the description holds \";\": Maximus cuts the line there and reads \"    "
                   "Desc    Sysop chat\"",
                   "  BADMAIL (BAD), line 82: \"    Style   squish Pvt matrix\"",
                   "      Maximus reads the Style word \"matrix\" as the netmail style Net: the "
                   "area becomes a netmail area",
                   "  DUPES (DUPE), line 91: \"    Style   squish Pvt matrix\"",
                   "      Maximus reads the Style word \"matrix\" as the netmail style Net: the "
                   "area becomes a netmail area"}));
  // The lines named are those of the control file that vostel writes.
  ASSERT_EQ(box.Run({"fe.cfg", "msgarea.ctl"}).exit_code, 0);
  std::vector<std::string> lines = Split(box.Read("msgarea.ctl"), "\r\n");
  // Line numbers count from 1 and the vector from 0, hence the "- 1". With it the numbers can be
  // compared at sight with those in the report above.
  EXPECT_EQ(lines[4 - 1], "    Style   *.msg Pvt netmail");
  EXPECT_EQ(lines[10 - 1], "    Desc    Sysop chat; English only");
  EXPECT_EQ(lines[82 - 1], "    Style   squish Pvt matrix");
}

// A control file with one fault of each kind that a control file by itself
// can show, each on its own line (line numbers in the comments).
const char* const kFaults[] = {
    "MsgArea A",                    // 1
    "  ACS x",                      // 2
    "  Path C:\\M\\A",              // 3
    "  Level 10",                   // 4 unknown
    "  Origin Fido & Friends BBS",  // 5 origin
    "  MenuName MAIN",              // 6 menuname
    "  Style Squish Pub netmail",   // 7 style
    "  Tag A.TAG     ; the tag",    // 8 blanks
    "  Desc Nightwatch; +7-095",    // 9 cut
    nullptr,                        // 10 long-line: a Desc line of 120 characters
    "  Renum Skip 3",               // 11 renum
    "  Barricade MSG",              // 12 barricade
    "  Override MSG read",          // 13 override
    "  Owner ABCDE",                // 14 owner
    "End",                          // 15
    "Area %tag%",                   // 16 outside
    "MsgArea B.1",                  // 17 name
    "  ACS x",                      // 18
    "  Path C:\\M\\B",              // 19
    "  Style *.MSG Pub Audit",      // 20
    "End",                          // 21 squish-only
    "MsgArea C",                    // 22
    "  ACS x",                      // 23
    "End",                          // 24 no-path
    "MsgArea D",                    // 25
    "  Path",                       // 26 empty-path
    "  ACS x",                      // 27
    "End",                          // 28
    "MsgArea E",                    // 29 no-acs
    "  Path C:\\M\\E",              // 30
    "End",                          // 31
    "MsgArea ;",                    // 32 poor-name
    "  ACS x",                      // 33
    "  Path C:\\M\\F",              // 34
    "End",                          // 35
    "MsgDivisionEnd",               // 36 division
    "MsgArea G",                    // 37
    "  ACS x",                      // 38
    "  Path C:\\M\\G",              // 39
    "MsgArea H",                    // 40 no-end
    "  ACS x",                      // 41
    "  Path C:\\M\\H",              // 42
    "End",                          // 43
    "Section Extra",                // 44 section
    "MsgArea X",                    // 45
    "End",                          // 46
    "MsgArea I",                    // 47 no-end (the last block)
    "  ACS x",                      // 48
    "  Path C:\\M\\I",              // 49
    "\x1A",                         // 50 ctrl-z
    "MsgArea J",                    // 51
};

TEST(ExplainTest, AControlFileByItselfWarnsOncePerFaultAtItsLine) {
  std::string file;
  for (const char* line : kFaults) {
    // The null entry of kFaults stands for the line that is built here: 7 characters of "  Desc "
    // and 113 more make 120, enough for the long-line check.
    file += (line ? std::string(line) : "  Desc " + std::string(113, 'd')) + "\r\n";
  }
  Sandbox box;
  box.Write("faults.ctl", file);
  RunResult r = Explain(box, {"--format=tsv", "--control", "faults.ctl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "");
  std::vector<std::map<std::string, std::string>> rows = TsvRows(r.out);
  std::string got;
  for (const auto& row : rows) got += row.at("check") + "@" + row.at("line") + " ";
  EXPECT_EQ(got,
            "unknown@4 origin@5 menuname@6 style@7 blanks@8 cut@9 long-line@10 renum@11 "
            "barricade@12 override@13 owner@14 outside@16 name@17 squish-only@21 no-path@24 "
            "empty-path@26 no-acs@29 poor-name@32 division@36 no-end@40 section@44 no-end@47 "
            "ctrl-z@50 ");
  // The compiler's own words, with its own line numbers, which run one ahead
  // after the line it splits.
  EXPECT_EQ(rows.at(7).at("message"),
            "Maximus knows only Renum Max and Renum Days: it says \"Unknown statement in line 12 "
            "of `faults.ctl':  `3'?\" and passes over the line");
  // Row 7 is the renum finding, counted from 0, and lies inside the block A. Row 11 is the line
  // "Area %tag%" between two blocks, so its area is empty.
  EXPECT_EQ(rows.at(7).at("area"), "A");
  EXPECT_EQ(rows.at(11).at("area"), "");
}

// Include lines: the included file's areas read, checked and counted, its
// lines named with it; relative names from the control file's directory or
// --workdir; a missing file is the compiler's fatal stop; a file including
// itself is read once.
TEST(ExplainTest, AControlFileWithIncludeLines) {
  Sandbox box;
  // The directory has to exist before the files are written into it. There are two files named
  // more.ctl, and which one the Include line reaches depends on the directory that relative names
  // start from.
  std::filesystem::create_directory(box.Path("sub"));
  box.Write("sub/msgarea.ctl",
            Crlf("MsgArea A\n  ACS x\n  Path a\nEnd\nInclude more.ctl\nMsgArea B\n  ACS x\n"
                 "  Path b\nEnd\n"));
  box.Write("sub/more.ctl", Crlf("MsgArea C\n  ACS x\n  Path c\n  Level 2\nEnd\nMsgArea a\n"
                                 "  ACS x\n  Path d\nEnd\n"));
  box.Write("more.ctl", Crlf("Include sub/msgarea.ctl\n"));
  RunResult found = Explain(box, {"--control", "sub/msgarea.ctl"});
  EXPECT_EQ(found.exit_code, 2);
  EXPECT_EQ(found.err, "");
  // Without --workdir the names start from sub, so sub/more.ctl is read. Its areas C and a join A
  // and B, which makes 4. The area a clashes with A because names are matched in any letter case.
  EXPECT_EQ(found.out,
            Notes({"sub/msgarea.ctl: 4 areas, 2 warnings:",
                   "  line 4 of more.ctl (area C): \"  Level 2\"",
                   "      Maximus knows no statement \"Level\": it says \"Unknown statement in "
                   "line 4 of `more.ctl':  `Level'?\" and passes over the line",
                   "  line 6 of more.ctl (area a): \"MsgArea a\"",
                   "      an area named \"a\" stands on line 1 of msgarea.ctl: Maximus compiles "
                   "both without a "
                   "message, but finds an area by its name in any letter case and reaches only "
                   "the first"}));
  // From the sandbox, more.ctl includes sub/msgarea.ctl, which includes
  // more.ctl again.
  RunResult cycle = Explain(box, {"--control=sub/msgarea.ctl", "--workdir=."});
  EXPECT_EQ(cycle.exit_code, 2);
  // The more.ctl of the sandbox has no area of its own, so only A and B are counted. The warning
  // stands at the Include line that leads back to the first file.
  EXPECT_EQ(cycle.out,
            Notes({"sub/msgarea.ctl: 2 areas, 1 warning:",
                   "  line 1 of more.ctl (outside every area): \"Include sub/msgarea.ctl\"",
                   "      the file includes itself, through \"sub/msgarea.ctl\": Maximus reads it "
                   "again and again until it fails (the build for Linux crashes); it is read here "
                   "once"}));
  std::filesystem::remove(box.Path("sub/more.ctl"));
  RunResult missing = Explain(box, {"-ftsv", "--control", "sub/msgarea.ctl"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out,
            Notes({"check\tline\tarea\ttext\tmessage\tclass\tfile",
                   "include\t5\t\tInclude more.ctl\tMaximus cannot open the file to include: it "
                   "says \"Fatal error opening `more.ctl' for read!\" and stops, compiling "
                   "nothing after it\twarning\t"}));
  // There is no fe.cfg in this sandbox, and yet the option is what is reported: the command line
  // is checked before a file is opened.
  RunResult alone = Explain(box, {"--workdir=.", "fe.cfg"});
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err,
            Notes({"vostel-explain error: --workdir goes with --control (see vostel-explain "
                   "--help)"}));
}

// A byte-order mark named, its bytes and 8-bit bytes shown escaped in the
// text form.
TEST(ExplainTest, AByteOrderMarkIsNamedAndItsBytesShownEscaped) {
  Sandbox box;
  // The mark makes "MsgArea" an unknown word, so no block is opened and the four lines after it
  // stand outside every area. That is why a file of five lines gives 0 areas and 5 warnings.
  box.Write("bom.ctl", "\xEF\xBB\xBF" + Crlf("MsgArea NET\n  ACS x\n  Path p\nEnd\n\xC4\xC4\n"));
  RunResult r = Explain(box, {"--control", "bom.ctl"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      Notes({"bom.ctl: 0 areas, 5 warnings:",
             "  line 1 (outside every area): \"\\xEF\\xBB\\xBFMsgArea NET\"",
             "      the file starts with a UTF-8 byte-order mark (EF BB BF), which Maximus "
             "reads as part of the first word: it says \"Unknown statement in line 1 of "
             "`bom.ctl':  `\\xEF\\xBB\\xBFMsgArea'?\" and passes over the line; save the file "
             "without the mark",
             "  line 2 (outside every area): \"  ACS x\"",
             "      the line stands outside every MsgArea block: Maximus says \"Unknown "
             "statement in line 2 of `bom.ctl':  `ACS'?\" and passes over it",
             "  line 3 (outside every area): \"  Path p\"",
             "      the line stands outside every MsgArea block: Maximus says \"Unknown "
             "statement in line 3 of `bom.ctl':  `Path'?\" and passes over it",
             "  line 4 (outside every area): \"End\"",
             "      the line stands outside every MsgArea block: Maximus says \"Unknown "
             "statement in line 4 of `bom.ctl':  `End'?\" and passes over it",
             "  line 5 (outside every area): \"\\xC4\\xC4\"",
             "      the line stands outside every MsgArea block: Maximus says \"Unknown "
             "statement in line 5 of `bom.ctl':  `\\xC4\\xC4'?\" and passes over it"}));
}

TEST(ExplainTest, AControlFileByItselfInEachForm) {
  Sandbox box;
  box.Write("msgarea.ctl", ReadSource("examples/msgarea.ctl"));
  RunResult clean = Explain(box, {"--control=msgarea.ctl"});
  EXPECT_EQ(clean.exit_code, 0);
  EXPECT_EQ(clean.err, "");
  // A control file without a finding still gives one line with its number of areas, so a clean
  // result differs from empty output.
  EXPECT_EQ(clean.out, "msgarea.ctl: 11 areas, no warning.\r\n");
  box.Write("two.ctl", Crlf("MsgArea A\n  ACS x\n  Path p\n  Level 1\nEnd\nEnd\n"));
  RunResult text = Explain(box, {"--control", "two.ctl"});
  EXPECT_EQ(text.exit_code, 2);
  EXPECT_EQ(text.out,
            Notes({"two.ctl: 1 area, 2 warnings:", "  line 4 (area A): \"  Level 1\"",
                   "      Maximus knows no statement \"Level\": it says \"Unknown statement in "
                   "line 4 of `two.ctl':  `Level'?\" and passes over the line",
                   "  line 6 (outside every area): \"End\"",
                   "      the line stands outside every MsgArea block: Maximus says \"Unknown "
                   "statement in line 6 of `two.ctl':  `End'?\" and passes over it"}));
  RunResult json = Explain(box, {"-fjson", "--control", "two.ctl"});
  EXPECT_EQ(json.exit_code, 2);
  EXPECT_EQ(json.out,
            Notes({"{\"file\": \"two.ctl\", \"areas\": 1, \"warnings\": [",
                   "{\"check\": \"unknown\", \"line\": 4, \"area\": \"A\", \"text\": \"  Level "
                   "1\", \"message\": \"Maximus knows no statement \\\"Level\\\": it says "
                   "\\\"Unknown statement in line 4 of `two.ctl':  `Level'?\\\" and passes over "
                   "the line\", \"class\": \"warning\"},",
                   "{\"check\": \"outside\", \"line\": 6, \"area\": null, \"text\": \"End\", "
                   "\"message\": \"the line stands outside every MsgArea block: Maximus says "
                   "\\\"Unknown statement in line 6 of `two.ctl':  `End'?\\\" and passes over "
                   "it\", \"class\": \"warning\"}",
                   "]}"}));
  // Errors.
  struct Case {
    // None of vostel.cfg, fe.cfg and none.ctl exists here. Only the first case gets as far as
    // opening a file; the others are refused by the command line itself.
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--control", "none.ctl"}, "cannot open the control file (none.ctl)"},
      {{"--control", "two.ctl", "fe.cfg"},
       "unexpected operand 'fe.cfg' (see vostel-explain --help)"},
      {{"-c", "vostel.cfg", "--control", "two.ctl"},
       "--control checks a control file by itself: no setup file (see vostel-explain --help)"},
      {{"--control"}, "missing argument to '--control' (see vostel-explain --help)"},
  };
  for (const Case& c : cases) {
    RunResult r = Explain(box, c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vostel-explain error: " + c.err + "\r\n");
  }
}

TEST(ExplainTest, ASetupFileWithLinesEndingInLfAloneGetsAHint) {
  Sandbox box;
  std::string setup = ReadSource("examples/vostel.cfg");
  box.Write("fe.cfg", ReadSource("examples/fastecho.cfg"));
  std::string lf;
  for (char c : setup) {
    // Drops each CR, which turns the shipped setup file into one with LF line ends and the same
    // text otherwise.
    if (c != '\r') lf.push_back(c);
  }
  box.Write("vostel.cfg", lf);
  RunResult v = box.Run({"-cvostel.cfg", "fe.cfg", "out.ctl"});
  // The hint is worth giving only if vostel itself refuses such a file, so this is settled first.
  ASSERT_EQ(v.exit_code, 1);
  RunResult r = Explain(box, {"-c", "vostel.cfg", "fe.cfg"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "vostel-explain error: (on config line 2): unknown command (l)\r\n"
            "the setup file's lines end in LF alone; vostel reads only CR LF as a line end "
            "(convert it with unix2dos)\r\n");
  // An error of a setup file with CR LF lines has no hint.
  box.Write("vostel.cfg", Crlf("#groups A\n#bogus\n"));
  RunResult crlf = Explain(box, {"-c", "vostel.cfg", "fe.cfg"});
  EXPECT_EQ(crlf.exit_code, 1);
  // The second setup file fails with the same kind of error, an unknown command, but has CR LF
  // line ends, so the hint must depend on the line ends and not on the message.
  EXPECT_EQ(crlf.err.find("LF alone"), std::string::npos) << crlf.err;
}

TEST(ExplainTest, ErrorsOfTheInputsGiveVostelsMessage) {
  // Every message of the input that vostel's own table holds, for the files
  // that vostel reads as fe.cfg and vostel.cfg (the others name files of
  // their own, or the output file, and are checked below or not at all).
  for (const Failure& f : Failures()) {
    // Entries with arguments of their own need other file names than the two written here, so they
    // are passed over.
    if (!f.args.empty()) continue;
    Sandbox box;
    box.Write("vostel.cfg", Crlf(f.setup));
    box.Write("fe.cfg", f.fastecho);
    RunResult v = box.Run({"fe.cfg", "out.ctl"});
    // Shows first that vostel really gives the message of the table. The check of vostel-explain
    // below then compares it with vostel's behaviour and not just with a list. Crlf is needed
    // because a message may have several lines.
    ASSERT_EQ(v.err, "vostel error: " + Crlf(f.message) + "\r\n") << f.name;
    RunResult e = Explain(box, {"-c", "vostel.cfg", "fe.cfg"});
    EXPECT_EQ(e.exit_code, 1) << f.name;
    EXPECT_EQ(e.out, "") << f.name;
    EXPECT_EQ(e.err, "vostel-explain error: " + Crlf(f.message) + "\r\n") << f.name;
  }
  const std::string full =
      "#groups *\n#template\nA %areanum% %tag%\n#end\n#tail\n#end\n#order\n*\n#end\n";
  fetest::FastEchoPlan cut;
  cut.areas = {EchoArea("ONE")};
  // Makes the built file end early, so that reading the areas fails. The file is used below
  // without a setup file, which shows that this error does not depend on -c.
  cut.cut = 4644 + 100;
  // Missing files, and a FastEcho file read without a setup file.
  Sandbox box;
  box.Write("vostel.cfg", Crlf(full));
  // Both files are missing at this point and the setup file is the one named, so it is opened
  // first. With the setup file in place, the next run gets as far as the FastEcho file.
  EXPECT_EQ(Explain(box, {"-c", "missing.cfg", "fe.cfg"}).err,
            "vostel-explain error: cannot open my config file (missing.cfg)\r\n");
  EXPECT_EQ(Explain(box, {"-c", "vostel.cfg", "fe.cfg"}).err,
            "vostel-explain error: FASTECHO config not found\r\n");
  box.Write("fe.cfg", fetest::BuildFastEcho(cut));
  RunResult alone = Explain(box, {"fe.cfg"});
  EXPECT_EQ(alone.err, "vostel-explain error: unable to read areas\r\n");
  EXPECT_EQ(alone.exit_code, 1);
}

TEST(ExplainTest, CommandLine) {
  Sandbox box;
  RunResult help = Explain(box, {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the output begins with this text. The rest of the help may change freely.
  EXPECT_EQ(help.out.rfind("usage: vostel-explain [options] fastecho.cfg\r\n", 0), 0u);
  EXPECT_NE(help.out.find("\r\n  -c, --setup FILE "), std::string::npos);
  RunResult version = Explain(box, {"-V"});
  EXPECT_EQ(version.exit_code, 0);
  // Only the start is compared, since what follows "built" depends on the build.
  EXPECT_EQ(version.out.rfind("vostel-explain version 1.5, built ", 0), 0u);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "no FastEcho file given (see vostel-explain --help)"},
      {{"-x", "fe.cfg"}, "unknown option '-x' (see vostel-explain --help)"},
      {{"--format=csv", "fe.cfg"}, "unknown format 'csv' (see vostel-explain --help)"},
      {{"fe.cfg", "out.ctl"}, "unexpected operand 'out.ctl' (see vostel-explain --help)"},
  };
  for (const Case& c : cases) {
    RunResult r = Explain(box, c.args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vostel-explain error: " + c.err + "\r\n");
  }
}

TEST(ExplainTest, WritesNothingButStandardOutput) {
  Sandbox box;
  const std::string setup = ReadSource("examples/vostel.cfg");
  const std::string fastecho = ReadSource("examples/fastecho.cfg");
  box.Write("vostel.cfg", setup);
  box.Write("fastecho.cfg", fastecho);
  // Names and sizes show a file that was added, removed or changed in length. A file rewritten
  // with the same length would pass, which is why the two inputs are also compared byte by byte
  // below.
  auto listing = [&] {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(box.dir())) {
      names += entry.path().filename().string() + " " + std::to_string(entry.file_size()) + "\n";
    }
    return names;
  };
  std::string before = listing();
  for (const char* format : {"text", "tsv", "json"}) {
    // The three forms share the sandbox and the listing is taken once after them all, so a file
    // left by one of them is still seen.
    RunResult r = Explain(box, {"-c", "vostel.cfg", "-f", format, "-w", "70", "fastecho.cfg"});
    EXPECT_EQ(r.exit_code, 0);
  }
  EXPECT_EQ(box.Read("vostel.cfg"), setup);
  EXPECT_EQ(box.Read("fastecho.cfg"), fastecho);
  // The sandbox keeps standard output and standard error in files of its
  // own, which it removes after each run.
  EXPECT_EQ(listing(), before);
}

// A report that standard output does not take whole is an error, exit 1, one
// message: a script never reads a cut table for a whole one.
TEST(ExplainTest, AFailedWriteToStandardOutputIsAnError) {
  if (kWindows) GTEST_SKIP() << "/dev/full is POSIX";
  Sandbox box;
  box.Write("vostel.cfg", ReadSource("examples/vostel.cfg"));
  box.Write("fastecho.cfg", ReadSource("examples/fastecho.cfg"));
  box.Write("msgarea.ctl", ReadSource("examples/msgarea.ctl"));
  // The element type is spelled out because a range-for cannot deduce it from nested braces alone.
  // The four lists cover the report with and without a setup file, the check of a control file and
  // the comparison, each of which has to notice the failed write.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-c", "vostel.cfg", "fastecho.cfg"},
        std::vector<std::string>{"-f", "json", "fastecho.cfg"},
        std::vector<std::string>{"--control", "msgarea.ctl"},
        std::vector<std::string>{"-c", "vostel.cfg", "--against", "msgarea.ctl", "fastecho.cfg"}}) {
    // Standard output goes to /dev/full, where each write fails as if the disk were full. Output
    // is usually buffered, so the failure may show only when the buffer is flushed at the end.
    // Standard error stays captured, so that the message can be compared.
    RunResult r = box.RunProgram(VOSTEL_EXPLAIN_BINARY, args,
                                 {Stream::kCaptured, Stream::kFull, Stream::kCaptured});
    // The failed write decides the exit code: 1 is expected here, not the 0 or 2 that the finished
    // report would give.
    EXPECT_EQ(r.exit_code, 1) << args[0] << " " << args[1];
    EXPECT_EQ(r.err, "vostel-explain error: cannot write standard output\r\n") << args[1];
  }
}

}  // namespace
}  // namespace e2e

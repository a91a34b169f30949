#include "maximus/control_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace std::string_literals;

namespace vostel {
namespace {

// What the compiler makes of each piece: "statement|words|value|messages",
// pieces separated by " / ", words by ",", messages by " + ".
std::string Pieces(const ControlFile& file) {
  std::string out;
  for (const ControlPiece& p : file.pieces()) {
    if (!out.empty()) out += " / ";
    // StatementKeyword gives "" for the six statements below, which would make them look alike in
    // the output, so each gets a made-up lower-case name that the table can expect.
    std::string_view kw = StatementKeyword(p.statement);
    if (p.statement == Statement::kNone) kw = "none";
    if (p.statement == Statement::kComment) kw = "comment";
    if (p.statement == Statement::kUnknown) kw = "unknown";
    if (p.statement == Statement::kNotRead) kw = "not-read";
    if (p.statement == Statement::kIgnored) kw = "ignored";
    if (p.statement == Statement::kSection) kw = "section";
    out += std::string(kw) + "|";
    // Starts at 1 because words[0] is the keyword, already shown by the statement. An unknown
    // first word is therefore visible only in its message.
    for (std::size_t i = 1; i < p.words.size(); ++i) {
      if (i > 1) out += ",";
      out += p.words[i];
    }
    out += "|" + std::string(p.value) + "|";
    for (std::size_t m = 0; m < p.message_count; ++m) {
      if (m > 0) out += " + ";
      // A piece holds no messages of its own, only a range in the file's common list:
      // first_message is the start and m counts on from there.
      out += file.messages()[p.first_message + m].text;
    }
  }
  return out;
}

// A single line at the top level, and inside a block (between "MsgArea A"
// and "End"), with what the compiler keeps and says.
TEST(ControlFileTest, SingleLines) {
  struct Case {
    std::string line;
    std::string top;    // the line alone
    std::string block;  // the line's pieces in a block
  } cases[] = {
      {"; a comment", "comment|||", "comment|||"},
      {"% a comment", "comment|||", "comment|||"},
      {"  * stars", "comment|||",
       "unknown|stars|stars|Unknown statement in line 2 of "
       "`msgarea.ctl':  `*'?"},
      {"1. one", "unknown|||Unknown statement in line 1 of `msgarea.ctl':  `1'?",
       "unknown|one|one|Unknown statement in line 2 of `msgarea.ctl':  `1.'?"},
      {"", "none|||", "none|||"},
      {"End", "unknown|||Unknown statement in line 1 of `msgarea.ctl':  `End'?", "End|||"},
      {"Area FIDO", "unknown|FIDO|FIDO|Unknown statement in line 1 of `msgarea.ctl':  `Area'?",
       "unknown|FIDO|FIDO|Unknown statement in line 2 of `msgarea.ctl':  `Area'?"},
      {"  Tag R50.TEST   ; tosser's tag",
       "unknown|R50.TEST,;,tosser's,tag|R50.TEST   ; tosser's tag|Unknown statement in line 1 of "
       "`msgarea.ctl':  `Tag'?",
       "Tag|R50.TEST|R50.TEST   |"},
      {"  Desc 100% Linux", "", "Desc|100|100|"},
      {"  Tag FIDO;TEST", "", "Tag|FIDO|FIDO|"},
      {"  ACS Normal ", "", "ACS|Normal|Normal |"},
      {"  Descr Chat", "",
       "unknown|Chat|Chat|Unknown statement in line 2 of `msgarea.ctl':  "
       "`Descr'?"},
      {"  Level 10", "", "unknown|10|10|Unknown statement in line 2 of `msgarea.ctl':  `Level'?"},
      {"  Style Squish Pub netmail", "",
       "Style|Squish,Pub,netmail|Squish Pub netmail|Unknown statement in line 2 of "
       "`msgarea.ctl':  `netmail'?"},
      {"  Style Private Public Conference Anonymous NoMailCheck SDM", "",
       "Style|Private,Public,Conference,Anonymous,NoMailCheck,SDM|Private Public Conference "
       "Anonymous NoMailCheck SDM|"},
      {"  Style Pub;Echo", "", "Style|Pub|Pub|"},
      {"  Origin Fido & Friends BBS", "",
       "Origin|Fido,&,Friends,BBS|Fido & Friends BBS|Warning!  First word after 'Origin' on line "
       "2 must be a network address. + Warning!  Second word after 'Origin' on line 2 must be a "
       "network address."},
      {"  Origin 2:5020/7349 . Nightwatch; +7-095", "",
       "Origin|2:5020/7349,.,Nightwatch|2:5020/7349 . Nightwatch|"},
      {"  MenuName MAIN", "",
       "MenuName|MAIN|MAIN|Error!  Two arguments must be specified for the MenuName keyword!"},
      {"  Barricade MSG", "",
       "Barricade|MSG|MSG|Error!  Two arguments required for Barricade keyword on line 2!"},
      {"  Override", "", "Override|||Error!  No menu name specified for override on line 2!"},
      {"  Override MSG read", "",
       "Override|MSG,read|MSG read|Error!  No access control string specified for override on "
       "line 2!"},
      {"  Owner ABCDE", "",
       "Owner|ABCDE|ABCDE|Error!  Owner \"ABCDE\" is too long (must be <= 4 "
       "chars)"},
      {"  Renum Skip", "", "Renum|Skip|Skip|Unknown statement in line 2 of `msgarea.ctl':  `'?"},
      {"  Renum Max 12abc", "", "Renum|Max,12abc|Max 12abc|"},
      {"  End MsgArea", "", "End|MsgArea|MsgArea|"},
      {"MsgArea ;", "MsgArea|;|;|",
       "unknown|||Unknown statement in line 2 of `msgarea.ctl':  `MsgArea'?"},
      {"MsgArea F.1",
       "MsgArea|F.1|F.1|Error!  Invalid character ('.') in area/division name on line 2!", ""},
      {"MsgDivisionEnd",
       "MsgDivisionEnd|||Error!  MsgDivisionEnd on line 2 has no correspondig MsgDivisionBegin!",
       ""},
      {"Version14", "ignored|||", ""},
      {"\tACS\tNormal\t", "", "ACS|Normal|Normal\t|"},
      {"  end foo", "", "End|foo|foo|"},
      {"  ;Tag x", "", "comment|||"},
      {"  Tag x%y;z", "", "Tag|x|x|"},
      {"  Path", "", "Path|||"},
      {"  App x", "", "App|x|x|"},
      {"  Renum Days -1", "", "Renum|Days,-1|Days -1|"},
      {"  Origin .5 . Nightwatch BBS", "", "Origin|.5,.,Nightwatch,BBS|.5 . Nightwatch BBS|"},
      {"  # x", "", "unknown|x|x|Unknown statement in line 2 of `msgarea.ctl':  `#'?"},
      {"  MsgDivisionBegin a b c d", "",
       "unknown|a,b,c,d|a b c d|Unknown statement in line 2 of `msgarea.ctl':  "
       "`MsgDivisionBegin'?"},
      {"MsgArea foo ; x", "MsgArea|foo,;,x|foo ; x|", ""},
      {"Include other.ctl", "Include|other.ctl|other.ctl|", ""},
      {"  Desc x", "unknown|x|x|Unknown statement in line 1 of `msgarea.ctl':  `Desc'?", ""},
  };
  for (const Case& c : cases) {
    if (!c.top.empty()) {
      // A block opened here gets a path and its End.
      bool opens = c.top.starts_with("MsgArea|");
      ControlFile top(c.line + (opens ? "\r\nPath p\r\nEnd\r\n" : "\r\n"));
      std::string got = Pieces(top);
      // For a line that opens a block only the first piece is compared, up to the first " / ", so
      // the added Path and End lines stay out of the table. For other lines the whole output must
      // match, and a piece too many fails the test.
      EXPECT_EQ(got.substr(0, opens ? got.find(" / ") : got.size()), c.top) << c.line;
    }
    if (!c.block.empty()) {
      ControlFile block("MsgArea A\r\n" + c.line + "\r\nEnd\r\n");
      std::string got = Pieces(block);
      std::string want = "MsgArea|A|A| / " + c.block;
      // Only as much of the output as `want` is long is compared, so the closing End piece and its
      // messages need not be listed. A message expected on the tested piece has to be written in
      // the table to be checked. The fixed start of `want` also requires that the MsgArea piece
      // itself has no message.
      EXPECT_EQ(got.substr(0, want.size()), want) << c.line;
    }
  }
}

}  // namespace
}  // namespace vostel

namespace vostel {
namespace {

// The text mixes CR LF, LF alone, a CR within a line, an empty line and a last line without an
// end, so each kind of LineEnd occurs and the empty line must still count as a line with one
// piece.
TEST(ControlFileTest, LinesAsTheyStandWithTheirEnds) {
  ControlFile file("a\r\nb\nc\rd\r\n\r\nlast");
  ASSERT_EQ(file.lines().size(), 5u);
  const LineEnd ends[] = {LineEnd::kCrLf, LineEnd::kLf, LineEnd::kCrLf, LineEnd::kCrLf,
                          LineEnd::kNone};
  const char* texts[] = {"a", "b", "c\rd", "", "last"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(file.lines()[i].number, i + 1);
    EXPECT_EQ(file.lines()[i].text, texts[i]);
    EXPECT_EQ(file.lines()[i].end, ends[i]);
    EXPECT_EQ(file.piece_count(i), 1u);
  }
  // "a" and its CR LF take 3 bytes and "b" and its LF take 2, so the third line starts at 5:
  // offsets count line ends at their real length.
  EXPECT_EQ(file.lines()[2].offset, 5u);
  EXPECT_TRUE(ControlFile("").lines().empty());
  // A lone CR is a word character: "c\rd" is one unknown word.
  EXPECT_EQ(file.pieces()[2].keyword, "c\rd");
}

TEST(ControlFileTest, TheCompilersCountStopsWhereItStopsReading) {
  // After the Ctrl-Z nothing is read: the pieces of the lines that follow
  // keep the count where it stood, and a split line runs it ahead again.
  std::string d118 = "  Desc " + std::string(111, 'd');
  ControlFile file("MsgArea A\r\n" + d118 + "xyz\r\nEnd\r\n\x1A\r\nMsgArea B\r\nEnd\r\n");
  std::vector<std::uint64_t> numbers;
  for (const ControlPiece& piece : file.pieces()) numbers.push_back(piece.number);
  EXPECT_EQ(numbers, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 5, 5}));
}

TEST(ControlFileTest, LongLinesAreReadInPieces) {
  // In a block 118 bytes and the line end are read at once; 119 leave the
  // line end as an empty piece; the rest of a longer line is a piece of its
  // own. At the top level the same at 253 and 254.
  std::string d118 = "  Desc " + std::string(111, 'd');
  ControlFile file("MsgArea " + std::string(245, 'N') + " Tag T\r\n" + d118 + "\r\n" + d118 +
                   "x\r\n" + d118 + "xyz\r\nEnd\r\n");
  std::vector<std::size_t> counts;
  for (std::size_t l = 0; l < file.lines().size(); ++l) counts.push_back(file.piece_count(l));
  EXPECT_EQ(counts, (std::vector<std::size_t>{2, 1, 2, 2, 1}));
  const ControlPiece& rest = file.pieces()[file.first_piece(0) + 1];
  EXPECT_EQ(rest.text, "Tag T");
  EXPECT_EQ(rest.begin, 254u);  // "MsgArea", a blank, the name and a blank
  EXPECT_EQ(rest.statement, Statement::kTag);
  EXPECT_EQ(file.pieces()[file.first_piece(2) + 1].text, "");
  EXPECT_EQ(file.pieces()[file.first_piece(3) + 1].text, "yz");
  // The compiler's own count runs ahead after each split.
  EXPECT_EQ(file.pieces()[file.first_piece(4)].number, 8u);
  ASSERT_EQ(file.blocks().size(), 1u);
  EXPECT_EQ(file.blocks()[0].name, std::string(245, 'N'));
  ASSERT_TRUE(file.blocks()[0].tag);
  EXPECT_EQ(file.blocks()[0].tag->text, "T");
  EXPECT_EQ(file.blocks()[0].desc->text.size(), 112u);  // the last Desc, cut at 119 bytes
  // Every piece is found on its line, after the lines split before it too.
  for (std::size_t l = 0; l < file.lines().size(); ++l) {
    for (std::size_t p = file.first_piece(l); p < file.first_piece(l) + file.piece_count(l); ++p) {
      EXPECT_EQ(file.pieces()[p].line, l) << p;
    }
  }
}

// The first area gives nearly every kind of value, several of them twice or with words to spare.
// The second has only a path, so it shows the defaults, and it has no End.
TEST(ControlFileTest, TheAreasItCompiles) {
  ControlFile file(
      "MsgDivisionBegin fido Normal fido.bbs FidoNet areas\r\n"
      "MsgArea ONE extra words\r\n"
      "  ACS Normal \r\n"
      "  Tag ONE.TAG\r\n"
      "  Desc first\r\n"
      "  Desc second   ; a comment\r\n"
      "  Path C:\\MSG\\ONE\\   \r\n"
      "  Style Pvt Echo\r\n"
      "  Style HiBit *.msg\r\n"
      "  Renum Max 70000\r\n"
      "  Renum Days -1\r\n"
      "  Origin 2:5020/7349.5 . Nightwatch BBS\r\n"
      "  MenuName MAIN MSGMAIN junk\r\n"
      "  Override MSG read Sysop Rx\r\n"
      "End MsgArea\r\n"
      "MsgDivisionEnd\r\n"
      "MsgArea TWO\r\n"
      "  Path C:\\MSG\\TWO\\\r\n");
  ASSERT_EQ(file.blocks().size(), 2u);
  const MsgAreaBlock& one = file.blocks()[0];
  EXPECT_EQ(one.name, "fido.ONE");
  EXPECT_EQ(one.name_word, "ONE");
  // Blanks before the line end or before a ";" belong to the value, here and in Desc below. Only
  // stored_path drops them.
  EXPECT_EQ(one.acs->text, "Normal ");
  EXPECT_EQ(one.tag->text, "ONE.TAG");
  EXPECT_EQ(one.desc->text, "second   ");
  EXPECT_EQ(file.pieces()[one.desc->piece].line, 5u);
  EXPECT_EQ(one.path->text, "C:\\MSG\\ONE\\   ");
  EXPECT_EQ(one.stored_path, "C:\\MSG\\ONE\\");  // *.MSG: the directory
  EXPECT_EQ(one.storage, Storage::kSdm);
  // The bits of both Style lines add up. Pub is not added here because Pvt is given; the second
  // area, with neither, gets Pub.
  EXPECT_EQ(one.style, style::kPvt | style::kEcho | style::kHiBit);
  // The numbers are kept in 16 bits: 70000 - 65536 = 4464, and -1 becomes 65535. Neither brings a
  // message.
  EXPECT_EQ(one.renum_max, 4464u);
  EXPECT_EQ(one.renum_days, 65535u);
  ASSERT_TRUE(one.origin);
  EXPECT_EQ(one.origin->primary.zone, 2u);
  EXPECT_EQ(one.origin->primary.net, 5020u);
  EXPECT_EQ(one.origin->primary.node, 7349u);
  EXPECT_EQ(one.origin->primary.point, 5u);
  EXPECT_TRUE(one.origin->seenby.is_default);
  EXPECT_EQ(one.origin->text, "Nightwatch BBS");
  EXPECT_EQ(one.menu_name->menu, "MAIN");
  EXPECT_EQ(one.menu_name->other, "MSGMAIN");
  ASSERT_EQ(one.overrides.size(), 1u);
  // Only the first character of "Rx" is kept as the letter.
  EXPECT_EQ(one.overrides[0].letter, "R");
  // end_piece is optional, so this equality also proves that the block was closed by an End.
  EXPECT_EQ(one.end_piece, one.last_piece);
  EXPECT_EQ(one.first_line, 1u);
  EXPECT_EQ(one.last_line, 14u);
  const MsgAreaBlock& two = file.blocks()[1];
  EXPECT_EQ(two.name, "TWO");                  // the division ended
  EXPECT_EQ(two.stored_path, "C:\\MSG\\TWO");  // Squish: the base name
  EXPECT_EQ(two.style, style::kPub);
  EXPECT_FALSE(two.end_piece);  // the file ends first, silently
  EXPECT_FALSE(two.acs);
  // Words to spare after MsgArea, MenuName and End, a repeated Desc, numbers out of range and the
  // missing End of the second area must all pass without even a kSilent message.
  EXPECT_TRUE(file.messages().empty());
}

TEST(ControlFileTest, BothWordsOfAPairTakeRoomOnTheHeap) {
  // The name takes 2 bytes after the one set aside, each line 2 + 101: the
  // 20th line's second word no longer fits in 2048 bytes.
  for (std::string_view keyword : {"MenuName", "Barricade"}) {
    for (int lines : {19, 20}) {
      std::string text = "MsgArea A\r\n";
      for (int i = 0; i < lines; ++i) {
        text += "  " + std::string(keyword) + " M " + std::string(100, 'x') + "\r\n";
      }
      ControlFile file(text + "End\r\n");
      SCOPED_TRACE(std::string(keyword) + " " + std::to_string(lines));
      std::vector<std::size_t> full;  // the lines where the heap is full
      for (const ControlMessage& m : file.messages()) {
        if (m.cause == MessageCause::kHeapFull) full.push_back(file.pieces()[m.piece].line);
      }
      // The 20th of them, line 21.
      EXPECT_EQ(full, lines == 19 ? std::vector<std::size_t>{} : std::vector<std::size_t>{20});
    }
  }
}

TEST(ControlFileTest, WhatStopsTheReading) {
  // An area's strings past 2048 bytes: a fatal error, nothing read after it.
  ControlFile full("MsgArea A\r\n  Desc " + std::string(100, 'd') + "\r\n" + std::string(20, ' ') +
                   "\r\n" +
                   [] {
                     std::string lines;
                     for (int i = 0; i < 20; ++i)
                       lines += "  Desc " + std::string(100, 'd') + "\r\n";
                     return lines;
                   }() +
                   "End\r\nGarbage\r\n");
  ASSERT_EQ(full.messages().size(), 1u);
  EXPECT_EQ(full.messages()[0].kind, MessageClass::kFatal);
  EXPECT_EQ(full.messages()[0].text,
            "Error!  Internal SILT heap is full!  (No more than 2048 bytes allowed.)");
  EXPECT_EQ(full.pieces().back().statement, Statement::kNotRead);
  EXPECT_EQ(full.blocks().size(), 1u);
  EXPECT_EQ(full.area_count(), 0u);  // the compiler stops before it writes the area
  // The first Ctrl-Z ends the file; a NUL ends what is read of a line.
  ControlFile z(
      "MsgArea A\r\n  Tag T\0junk\r\n  Path p\x1A"
      "End\r\nMore\r\n"s);
  ASSERT_EQ(z.blocks().size(), 1u);
  EXPECT_EQ(z.blocks()[0].tag->text, "T");
  EXPECT_EQ(z.blocks()[0].stored_path, "p");
  EXPECT_FALSE(z.blocks()[0].end_piece);
  ASSERT_EQ(z.messages().size(), 1u);
  EXPECT_EQ(z.messages()[0].cause, MessageCause::kAfterCtrlZ);
  EXPECT_EQ(z.pieces()[z.messages()[0].piece].text,
            "\x1A"
            "End");
}

// The values of a block as worked out again from its pieces, at the edges of
// how a statement's words are found: blanks and cuts around a Path, a NUL,
// the rest of a long line read as a statement of its own, the words past
// the 16th, a keyword in another case. What the reader says at the block's
// end (from its own reading) agrees.
TEST(ControlFileTest, ValuesOfABlockReadAgain) {
  const std::string d111(111, 'd');
  const struct {
    std::string body;
    std::string tag, desc, stored_path;
    std::uint32_t style;
    std::string messages;  // what the reader says, joined by " + "
  } cases[] = {
      {"  Style *.MSG\r\n  Path ", "", "", "\\", style::kPub, "\\"},
      {"  Style *.MSG\r\n  Path\t;x", "", "", "\\", style::kPub, "\\"},
      {"  Style *.MSG\r\n  Path", "", "", "", style::kPub, "Error creating area !"},
      {"  Style *.MSG\r\n  Path C:\\A\t", "", "", "C:\\A\t\\", style::kPub,
       "the compiler keeps the tab at the end of the Path in the message base's name"},
      {"  Path C:\\A\\ B  ", "", "", "C:\\A\\ B", style::kPub, ""},
      {"  Path \\", "", "", "", style::kPub,
       "without a path the compiler makes a Squish base without a name (.sqd, .sqi) in its "
       "working directory"},
      {"  Tag T\0junk;\r\n  Path p"s, "T", "", "p", style::kPub, ""},
      {"  Tag A;B%C\r\n  Desc d%e;f\r\n  Path p", "A", "d", "p", style::kPub, ""},
      // 119 bytes, the last a ";", then the rest of the line with a ";" of its own.
      {"  Desc " + d111 + ";Tag X;y\r\n  Path p", "X", d111, "p", style::kPub, ""},
      {"  Style" +
           [] {
             std::string locs;
             for (int i = 0; i < 14; ++i) locs += " Loc";
             return locs;
           }() +
           " Echo HiBit\r\n  Path p",
       "", "", "p", style::kPub | style::kEcho, ""},
      {"\tTag\tT1\t\r\n  TAG   T2 \r\n  Path p", "T2 ", "", "p", style::kPub, ""},
  };
  for (const auto& c : cases) {
    ControlFile file("MsgArea A\r\n" + c.body + "\r\nEnd\r\n");
    SCOPED_TRACE(c.body);
    ASSERT_EQ(file.blocks().size(), 1u);
    const MsgAreaBlock block = file.blocks()[0];
    EXPECT_EQ(block.name_word, "A");
    EXPECT_EQ(block.tag ? std::string(block.tag->text) : "", c.tag);
    EXPECT_EQ(block.desc ? std::string(block.desc->text) : "", c.desc);
    EXPECT_EQ(block.stored_path, c.stored_path);
    EXPECT_EQ(block.style, c.style);
    std::string messages;
    for (const ControlMessage& m : file.messages()) {
      messages += (messages.empty() ? "" : " + ") + m.text;
    }
    EXPECT_EQ(messages, c.messages);
  }
}

// The cuts of a block's lines where ";" and "%" also stand in lines that are
// not cut as a block's are: a comment and a section at the top level, the
// rest of a long top-level line, a file area.
TEST(ControlFileTest, CutsInBlocksAmongOtherLines) {
  ControlFile file(
      "% a comment ; with both\r\n"
      "System\r\n  Name x;y%z\r\nEnd\r\n"
      "MsgArea A\r\n  Tag A1;c\r\n  Desc d%e\r\nEnd\r\n"
      "MsgArea B " +
      std::string(250, 'x') + " ;%\r\n  Tag B1\r\n  Desc no cut here\r\nEnd\r\n" +
      "FileArea F\r\n  Download x;y\r\nEnd\r\n"
      "MsgArea C ; comment\r\n  Tag C1 % c\r\n  Desc c;\r\nEnd\r\n");
  std::string got;
  for (const MsgAreaBlock& block : file.blocks()) {
    got +=
        block.name + "=" + std::string(block.tag->text) + "," + std::string(block.desc->text) + " ";
  }
  EXPECT_EQ(got, "A=A1,d B=B1,no cut here C=C1 ,c ");
}

// Include lines followed as the compiler follows them: the file read at the
// line, its lines numbered from 1, the division prefix going on through it,
// the rest of the including file after it; a missing file stops the
// compiler; a file being read already is not read again.
TEST(ControlFileTest, IncludeLines) {
  std::map<std::string, std::string> files = {
      {"a.ctl", "MsgDivisionBegin D x y Z\r\nInclude b.ctl\r\nMsgArea A2\r\nEnd\r\n"},
      {"b.ctl", "MsgArea B\r\n  Level 1\r\nEnd\r\nInclude a.ctl\r\nMsgDivisionEnd\r\n"},
      {"c.ctl", "MsgArea C\r\nEnd\r\nInclude none.ctl\r\nMsgArea C2\r\nEnd\r\n"},
  };
  std::vector<std::string> opened;
  ControlReadOptions options;
  options.open_include = [&](std::string_view name) -> std::optional<IncludedFile> {
    opened.emplace_back(name);
    auto found = files.find(std::string(name));
    if (found == files.end()) return std::nullopt;
    return IncludedFile{"dir/" + found->first, found->second};
  };
  options.file_name = "a.ctl";
  options.path = "dir/a.ctl";
  ControlFile a(files["a.ctl"], options);
  EXPECT_EQ(opened, (std::vector<std::string>{"b.ctl", "a.ctl"}));
  ASSERT_EQ(a.includes().size(), 1u);
  const ControlFile& b = *a.includes()[0].file;
  EXPECT_EQ(b.name(), "b.ctl");
  ASSERT_EQ(b.blocks().size(), 1u);
  EXPECT_EQ(b.blocks()[0].name, "D.B");
  EXPECT_EQ(Pieces(b),
            "MsgArea|B|B| / unknown|1|1|Unknown statement in line 2 of `b.ctl':  `Level'? / "
            "End|||without a path the compiler makes a Squish base without a name (.sqd, .sqi) in "
            "its working directory / Include|a.ctl|a.ctl|the compiler reads the file again and "
            "again, until it fails / MsgDivisionEnd|||");
  ASSERT_EQ(b.includes().size(), 1u);
  EXPECT_FALSE(b.includes()[0].file);
  // The division ended in b.ctl.
  ASSERT_EQ(a.blocks().size(), 1u);
  EXPECT_EQ(a.blocks()[0].name, "A2");
  EXPECT_EQ(a.area_count(), 2u);

  options.file_name = "c.ctl";
  options.path = "dir/c.ctl";
  ControlFile c(files["c.ctl"], options);
  EXPECT_EQ(Pieces(c),
            "MsgArea|C|C| / End|||without a path the compiler makes a Squish base without a name "
            "(.sqd, .sqi) in its working directory / Include|none.ctl|none.ctl|Fatal error opening "
            "`none.ctl' for read! / not-read||| / not-read|||");
  EXPECT_EQ(c.area_count(), 1u);
  // Without open_include an Include line is not followed.
  ControlFile alone(files["c.ctl"]);
  EXPECT_EQ(alone.area_count(), 2u);
  EXPECT_TRUE(alone.includes().empty());
}

}  // namespace
}  // namespace vostel

#include "maximus/control_file.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

// What the compiler makes of each piece: "statement|words|value|messages",
// pieces separated by " / ", words by ",", messages by " + ".
std::string Pieces(const ControlFile& file) {
  std::string out;
  for (const ControlPiece& p : file.pieces()) {
    if (!out.empty()) out += " / ";
    std::string_view kw = StatementKeyword(p.statement);
    if (p.statement == Statement::kNone) kw = "none";
    if (p.statement == Statement::kComment) kw = "comment";
    if (p.statement == Statement::kUnknown) kw = "unknown";
    if (p.statement == Statement::kNotRead) kw = "not-read";
    if (p.statement == Statement::kIgnored) kw = "ignored";
    out += std::string(kw) + "|";
    for (std::size_t i = 1; i < p.words.size(); ++i) {
      if (i > 1) out += ",";
      out += p.words[i];
    }
    out += "|" + std::string(p.value) + "|";
    for (std::size_t m = 0; m < p.message_count; ++m) {
      if (m > 0) out += " + ";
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
  };
  for (const Case& c : cases) {
    if (!c.top.empty()) {
      // A block opened here gets a path and its End.
      bool opens = c.top.starts_with("MsgArea|");
      ControlFile top(c.line + (opens ? "\r\nPath p\r\nEnd\r\n" : "\r\n"));
      std::string got = Pieces(top);
      EXPECT_EQ(got.substr(0, opens ? got.find(" / ") : got.size()), c.top) << c.line;
    }
    if (!c.block.empty()) {
      ControlFile block("MsgArea A\r\n" + c.line + "\r\nEnd\r\n");
      std::string got = Pieces(block);
      std::string want = "MsgArea|A|A| / " + c.block;
      EXPECT_EQ(got.substr(0, want.size()), want) << c.line;
    }
  }
}

}  // namespace
}  // namespace vostel

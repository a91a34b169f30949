/*
 * Tests how a line about an area becomes a template line, with each value of the area that the
 * line holds written as its token, such as %tag%. SysopValues builds the values for the first two
 * tests, the later ones set up what they need themselves. TemplateLineFor returns the template
 * line, while TemplateLineInto writes it into a caller's buffer and returns which values it
 * depends on. SameValues then tells whether two areas agree in those values, so that one template
 * line serves both.
 */
#include "learn/line_tokens.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

// The values of an echo area in a Squish base, the desc and the renumbering
// days as the test has them.
AreaValues SysopValues(const char* desc, std::uint16_t rendays) {
  AreaRec area;
  area.tag = "FIDO.SYSOP";
  area.desc = desc;
  area.path = "C:\\MSG\\FS";
  area.storage = AS_SQUISH;
  area.type = AT_ECHOMAIL;
  area.renmax = 500;
  area.rendays = rendays;
  return ValuesOf(area, "F1", "Normal");
}

TEST(LineTokensTest, ValuesBecomeTokensWhereTheStatementHoldsThem) {
  // The description holds ";" and "%", so it must be matched whole before either is read as a
  // comment or a percent sign. With 65535 days the table expects "Renum Days 0" to give the token
  // and "Renum Days 65535" to stay.
  const AreaValues values = SysopValues("Sysops; 100%", 65535);
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"MsgArea F1", "MsgArea %areanum%"},
      {"msgarea   F1  ; first", "msgarea   %areanum%  ; first"},
      {"MsgArea F2", "MsgArea F2"},
      {"    Tag     FIDO.SYSOP", "    Tag     %tag%"},
      {"\tTAG FIDO.SYSOP   ", "\tTAG %tag%   "},
      {"Tag FIDO.SYSOPX", "Tag FIDO.SYSOPX"},
      {"Desc Sysops; 100%", "Desc %desc%"},
      {"Desc Sysops", "Desc Sysops"},
      {"Desc FIDO.SYSOP (19)", "Desc %tag% (19)"},
      {"Desc About FIDO.SYSOP", "Desc About %tag%"},
      {"Desc FIDO.SYSOPS", "Desc FIDO.SYSOPS"},
      {"Desc MY.FIDO.SYSOP", "Desc MY.FIDO.SYSOP"},
      {"Description Sysops; 100%", "Description %desc%"},
      {"Path C:\\MSG\\FS", "Path %path%"},
      {"ACS Normal", "ACS %access%"},
      {"ACS Worthy", "ACS Worthy"},
      {"Style squish Pub Echo", "Style %storage% Pub Echo"},
      {"Style Squish echomail", "Style Squish %areatype%"},
      {"Style Pub Hidden Anon RealName HiBit Attach Loc ReadOnly squish  echomail ; 10%",
       "Style Pub Hidden Anon RealName HiBit Attach Loc ReadOnly %storage%  %areatype% ; 10%%"},
      {"  Renum Max  500", "  Renum Max  %renmax%"},
      {"Renum Days 0", "Renum Days %rendays%"},
      {"Renum Days 65535", "Renum Days 65535"},
      {"; 50% of it", "; 50%% of it"},
      {"", ""},
  };
  // One buffer for all the lines in turn holds each line's template line alone.
  std::string reused = "left over";
  for (const Case& c : cases) {
    EXPECT_EQ(TemplateLineFor(c.line, values), c.want) << c.line;
    TemplateLineInto(c.line, values, reused);
    EXPECT_EQ(reused, c.want) << c.line;
  }
}

TEST(LineTokensTest, ALineGivesTheSameTemplateLineForValuesAlikeInThoseItWasMadeFrom) {
  const AreaValues values = SysopValues("Sysops", 7);
  // Each value in turn another one, which some lines write as their token.
  std::vector<AreaValues> others(9, values);
  // Each entry differs from `values` in one field, so a failure points at the value whose use was
  // not reported.
  others[0].tag = "FIDO.OTHER";
  others[1].desc = "Others";
  others[2].path = "C:\\MSG\\OT";
  others[3].name = "F2";
  // "ACS Worthy" holds no token under `values` but becomes "ACS %access%" here, so the uses must
  // also name a value that was compared and did not match.
  others[4].access = "Worthy";
  others[5].storage = "*.msg";
  others[6].areatype = "netmail";
  others[7].renmax = "50";
  others[8].rendays = "8";
  for (const char* line : {"MsgArea F1", "MsgArea FIDO.SYSOP", "    Tag FIDO.SYSOP", "Desc Sysops",
                           "Desc FIDO.SYSOP (1)", "Path C:\\MSG\\FS", "ACS Normal", "ACS Worthy",
                           "Style squish echomail Pub", "Style *.msg netmail", "Renum Max 500",
                           "Renum Days 7", "Renum Max 50", "Override x", ""}) {
    std::string made;
    const ValueUses uses = TemplateLineInto(line, values, made);
    for (const AreaValues& other : others) {
      // Nothing is asked where the values differ: uses may name too many values, but one too few
      // fails here.
      if (SameValues(uses, values, other)) {
        EXPECT_EQ(TemplateLineFor(line, other), made) << line;
      }
    }
  }
  // A line that holds no value is made from none.
  std::string made;
  EXPECT_EQ(TemplateLineInto("    Override MESSAGE Msg_Kill Sysop", values, made), 0u);
}

TEST(LineTokensTest, AnEmptyValueStandsBehindTheBlanksAfterItsKeyword) {
  AreaRec area;
  area.desc = "";
  AreaValues values = ValuesOf(area, "1", "");
  // The blanks stay and the token follows them; without a blank, as in the next check, the line is
  // left as it is.
  EXPECT_EQ(TemplateLineFor("    Desc    ", values), "    Desc    %desc%");
  EXPECT_EQ(TemplateLineFor("    Desc", values), "    Desc");
  EXPECT_EQ(TemplateLineFor("ACS Normal", values), "ACS Normal");
}

TEST(LineTokensTest, AcsWordAndFirstWord) {
  EXPECT_EQ(AcsWord("  acs Worthy"), "Worthy");
  EXPECT_EQ(AcsWord("ACS Worthy ; for the better"), "Worthy");
  // A second word gives no result, though a comment after the first word does no harm.
  EXPECT_EQ(AcsWord("ACS Worthy Normal"), std::nullopt);
  EXPECT_EQ(AcsWord("ACS"), std::nullopt);
  EXPECT_EQ(AcsWord("ACSWorthy"), std::nullopt);
  EXPECT_EQ(AcsWord("\tACS\tWorthy"), "Worthy");
  EXPECT_EQ(AcsWord("Desc Worthy"), std::nullopt);
  EXPECT_EQ(FirstWord("\t End MsgArea"), "End");
  EXPECT_EQ(FirstWord("   "), "");
}

}  // namespace
}  // namespace vostel

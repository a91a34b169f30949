#include "learn/line_tokens.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

TEST(LineTokensTest, ValuesBecomeTokensWhereTheStatementHoldsThem) {
  AreaRec area;
  area.tag = "FIDO.SYSOP";
  area.desc = "Sysops; 100%";
  area.path = "C:\\MSG\\FS";
  area.storage = AS_SQUISH;
  area.type = AT_ECHOMAIL;
  area.renmax = 500;
  area.rendays = 65535;
  AreaValues values = ValuesOf(area, "F1", "Normal");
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

TEST(LineTokensTest, AnEmptyValueStandsBehindTheBlanksAfterItsKeyword) {
  AreaRec area;
  area.desc = "";
  AreaValues values = ValuesOf(area, "1", "");
  EXPECT_EQ(TemplateLineFor("    Desc    ", values), "    Desc    %desc%");
  EXPECT_EQ(TemplateLineFor("    Desc", values), "    Desc");
  EXPECT_EQ(TemplateLineFor("ACS Normal", values), "ACS Normal");
}

TEST(LineTokensTest, AcsWordAndFirstWord) {
  EXPECT_EQ(AcsWord("  acs Worthy"), "Worthy");
  EXPECT_EQ(AcsWord("ACS Worthy ; for the better"), "Worthy");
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

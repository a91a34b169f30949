/*
 * Runs one fixture area through ExpandTemplateLine, CheckTemplateLine and ExpandsTo. Tests change
 * the area's fields between calls and expansion reads them afresh, so later expectations depend on
 * the assignments above them.
 */
#include "template/template_expand.h"

#include <gtest/gtest.h>

#include "expect_fatal.h"

namespace vostel {
namespace {

struct Fixture {
  AreaRec area;
  std::array<std::string, 32> access;
  Fixture() {
    access.fill("sysop");
    access[1] = "Normal";
    area.tag = "RU.SYSOP";
    area.path = "/msg/rusysop";
    // Holds a percent sign and a token, so that a value expanded a second time would show.
    area.desc = "50% off %tag%";
    area.group = 1;
    area.storage = AS_SQUISH;
    area.renmax = 65535;
    area.rendays = 1000;
  }
  std::string Expand(std::string_view line) {
    return ExpandTemplateLine(line, ExpandContext{area, access, "A10"});
  }
};

TEST(TemplateExpandTest, Tokens) {
  Fixture f;
  EXPECT_EQ(f.Expand("%access% %TAG% %Tag% %desc%"), "Normal RU.SYSOP RU.SYSOP 50% off %tag%");
  EXPECT_EQ(f.Expand("%areatype% %path% %renmax% %rendays% %storage%"),
            "echomail /msg/rusysop 0 1000 squish");
  // Adjacent percent signs enclose an empty name, which is itself a keyword and writes one percent
  // sign.
  EXPECT_EQ(f.Expand("100%% %|% %areanum%"), "100% | A10");
  EXPECT_EQ(f.Expand(""), "");
  EXPECT_EQ(f.Expand("no tokens here"), "no tokens here");
  f.area.renmax = 0;
  f.area.storage = AS_MSG;
  EXPECT_EQ(f.Expand("%renmax% %storage%"), "0 *.msg");
  const char* types[] = {"echomail", "netmail", "matrix", "matrix", "matrix"};
  for (std::uint8_t t = 0; t <= 4; ++t) {
    f.area.type = t;
    EXPECT_EQ(f.Expand("%areatype%"), types[t]);
  }
}

TEST(TemplateExpandTest, Errors) {
  Fixture f;
  EXPECT_FATAL(f.Expand("ends in 50%"), "misplaced '%'");
  EXPECT_FATAL(f.Expand("%%%"), "misplaced '%'");
  EXPECT_FATAL(f.Expand("Name %tga% here"), "unknown token (tga% here)");
  f.area.type = 5;
  EXPECT_EQ(f.Expand("%tag%"), "RU.SYSOP");  // a high type only fails where it is written
  // Values are put while the line is still being split, so type 5 fails before %bad% is looked up.
  EXPECT_FATAL(f.Expand("%areatype% %bad%"), "internal error #3 (AT_XXX)");
  f.area.storage = 7;
  EXPECT_FATAL(f.Expand("%storage%"), "internal error #1 (AS_XXX)");
  EXPECT_FATAL(CheckTemplateLine("x %desc% %nope%"), "unknown token (nope%)");
  // Checking looks at token names alone: type 5 and storage 7, set above, play no part.
  EXPECT_NO_THROW(CheckTemplateLine("%areatype% %storage%"));
}

TEST(TemplateExpandTest, ExpandsToAgreesWithTheExpansion) {
  Fixture f;
  const ExpandContext context{f.area, f.access, "A10"};
  for (std::string_view line : {"%access% %TAG% %desc%", "100%% %|% %areanum% %renmax%", "",
                                "no tokens", "%path%%storage%"}) {
    const std::string expanded = f.Expand(line);
    EXPECT_TRUE(ExpandsTo(line, context, expanded)) << line;
    EXPECT_FALSE(ExpandsTo(line, context, expanded + "x")) << line;
    // An empty expansion has no byte to drop or replace: substr(1) would throw, and the shortened
    // text would still match.
    if (expanded.empty()) continue;
    EXPECT_FALSE(ExpandsTo(line, context, expanded.substr(0, expanded.size() - 1))) << line;
    EXPECT_FALSE(ExpandsTo(line, context, "#" + expanded.substr(1))) << line;
  }
  // A bad token ends the run whatever the text.
  EXPECT_FATAL(ExpandsTo("ends in 50%", context, "nothing alike"), "misplaced '%'");
  // The context refers to the fixture's area, so this change reaches it.
  f.area.type = 5;
  EXPECT_FATAL(ExpandsTo("x %areatype% %bad%", context, "y"), "internal error #3 (AT_XXX)");
}

TEST(TemplateExpandTest, LongLinesAreWrittenWhole) {
  Fixture f;
  std::string desc(60, 'd');
  f.area.desc = desc;
  std::string line;
  for (int i = 0; i < 30; ++i) line += "%desc%";
  // The line has 180 bytes, which is all that is reserved up front; 30 values of 60 bytes must
  // grow the result to 1,800.
  EXPECT_EQ(f.Expand(line).size(), 1800u);
}

}  // namespace
}  // namespace vostel

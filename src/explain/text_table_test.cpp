/*
 * Compares the text form with whole expected outputs, once without a width and once squeezed into
 * 60 columns, and then checks properties of other widths. The tables come from TableOf, with or
 * without a setup text, so the tests cover the rows, the notes and the warnings together. The
 * expected strings hold the exact padding; a change to a column gap, header or least width shows
 * up in them.
 */
#include "explain/text_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "area_table_fixture.h"

namespace vostel {
namespace {

using fetest::TableOf;
using fetest::TestArea;

const std::string kSetup =
    "#groups A\n#template\nMsgArea %areanum%\n ACS x\n Desc %desc%\n Path p\n#end\n#tail\nEnd\n"
    "#end\n"
    "#order\nECHO.*   E1\nNONE\n#end\n#exceptions\nECHO.B -[ACS]\n#end\n";

// Each area stands for one kind of row: a description with a semicolon, an exception, a group that
// is not included (3, shown as D), and a kept area that no order line places.
std::vector<AreaRec> Areas() {
  AreaRec a = TestArea("ECHO.A");
  a.path = "/msg/a";
  a.desc = "Chat; English";
  AreaRec b = TestArea("ECHO.B");
  b.renmax = 65535;
  AreaRec c = TestArea("LOCAL", 3);
  c.storage = AS_MSG;
  c.type = 3;
  AreaRec d = TestArea("KEPT");
  return {a, b, c, d};
}

TEST(TextTableTest, WholeValuesWithoutAWidth) {
  auto table = TableOf(Areas(), kSetup);
  EXPECT_EQ(FormatText(*table, std::nullopt),
            "#  G  TAG     STORAGE  TYPE      RENMAX  RENDAYS  PATH    DESC           KEPT      "
            "          LINE  ORDER      NAME  NAME_LINE  EXCEPTION  W\n"
            "1  A  ECHO.A  squish   echomail       0        0  /msg/a  Chat; English  yes       "
            "            12  ECHO.* E1  E1           12  -          1\n"
            "2  A  ECHO.B  squish   echomail   65535        0  -       -              yes       "
            "            12  ECHO.* E1  E2            -  ECHO.B     1\n"
            "3  D  LOCAL   *.msg    matrix         0        0  -       -              group not "
            "included     -  -          -             -  -          -\n"
            "4  A  KEPT    squish   echomail       0        0  -       -              yes       "
            "             -  none       -             -  -          -\n"
            "\n"
            "Order lines that place no area:\n"
            "  line 13: NONE\n"
            "\n"
            "Warnings (lines of the control file as vostel writes it):\n"
            "  ECHO.A (E1), line 3: \" Desc Chat; English\"\n"
            "      the description holds \";\": Maximus cuts the line there and reads \" Desc "
            "Chat\"\n"
            "  ECHO.B (E2), line 6: \"MsgArea E2\"\n"
            "      the block has no ACS line: Maximus requires one, yet compiles the area without "
            "it and without a message\n");
  EXPECT_EQ(FormatText(*table, 0u), FormatText(*table, std::nullopt));
}

TEST(TextTableTest, FitsAWidthAndSaysWhatItLeftOut) {
  AreaRec a = TestArea("ECHO.A");
  a.path = "/very/long/path/to/the/message/base";
  a.desc = "A description longer than the room for it";
  auto table = TableOf({a, TestArea("ECHO.B")}, std::nullopt);
  // The columns that must be shown need 48 at their least widths. TYPE brings that to 58; STORAGE
  // would make 67, RENMAX 66 and RENDAYS 67, so these three go. The 2 columns left over widen PATH
  // and DESC from 16 to 17 each.
  EXPECT_EQ(FormatText(*table, 60u),
            "#  G  TAG     TYPE      PATH               DESC\n"
            "1  A  ECHO.A  echomail  /very/long/path/>  A description lo>\n"
            "2  A  ECHO.B  echomail  -                  -\n"
            "\n"
            "Values that end in \">\" are shortened, and the columns\n"
            "STORAGE, RENMAX and RENDAYS are left out, to fit 60 columns;\n"
            "--width=0 or --format=tsv shows everything.\n");
  // Every line fits, whatever the width, down to the least widths.
  for (unsigned width : {50u, 70u, 80u, 100u}) {
    // At 50 no optional column fits beside the 48 that are needed, while at 100 all four do, since
    // the whole table needs 84 at its least widths.
    std::istringstream lines(FormatText(*table, width));
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), width) << line;
  }
  // Below them the table is wider than asked, and still says so.
  std::string narrow = FormatText(*table, 40u);
  // With a limit of 40 the four optional columns are gone and the rest stand at their least
  // widths, 48 in all.
  EXPECT_EQ(narrow.substr(0, narrow.find('\n')), "#  G  TAG     PATH              DESC");
  EXPECT_NE(narrow.find("\nValues that end in"), std::string::npos);
}

TEST(TextTableTest, ControlCharactersAreShown) {
  // The length 11 counts the characters after the compiler has read the escapes. The backslash
  // before the e comes out single, unlike in the TSV form.
  EXPECT_EQ(ShownText(std::string("a\tb\nc\rd\x01\x7f\\e", 11)), "a\\tb\\nc\\rd\\x01\\x7F\\e");
}

}  // namespace
}  // namespace vostel

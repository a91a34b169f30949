/*
 * Checks the TSV text as whole strings, so a change to the field order, a field name or the
 * wording of an expected warning shows up here. The tables come from area records made in the
 * tests, first without and then with a setup file, and TsvEscaped is also checked by itself.
 */
#include "explain/tsv_output.h"

#include <gtest/gtest.h>

#include "area_table_fixture.h"

namespace vostel {
namespace {

using fetest::TableOf;
using fetest::TestArea;

TEST(TsvOutputTest, OneHeaderRowThenOneRowPerAreaValuesWhole) {
  AreaRec a = TestArea("A");
  a.path = "C:\\MSG\\A";
  a.desc = "tab\there";
  a.renmax = 500;
  a.rendays = 65535;
  // Group 32 is expected as "?", and storage 4 and type 9 as bare numbers.
  AreaRec b = TestArea("B", 32);
  b.storage = 4;
  b.type = 9;
  auto table = TableOf({a, b}, std::nullopt);
  EXPECT_EQ(FormatTsv(*table),
            "pos\tgroup\ttag\tstorage\ttype\trenmax\trendays\tpath\tdesc\n"
            "1\tA\tA\tsquish\techomail\t500\t65535\tC:\\\\MSG\\\\A\ttab\\there\n"
            "2\t?\tB\t4\t9\t0\t0\t\t\n");
}

TEST(TsvOutputTest, WithASetupFileTheWarningsAreOneField) {
  AreaRec a = TestArea("A");
  a.desc = "100%";
  auto table =
      TableOf({a, TestArea("B", 1)},
              "#groups A\n#template\nMsgArea %areanum%\nDesc %desc%\nPath p\n#end\n#tail\n#end\n"
              "#order\n*  X1\n");
  // The order line is the tenth of the setup text, hence 10 in two fields. B lies outside group A,
  // so its setup fields are empty after the reason.
  EXPECT_EQ(
      FormatTsv(*table),
      "pos\tgroup\ttag\tstorage\ttype\trenmax\trendays\tpath\tdesc\tkept\tline\torder\tname\t"
      "name_line\texception\twarnings\n"
      "1\tA\tA\tsquish\techomail\t0\t0\t\t100%\tyes\t10\t*  X1\tX1\t10\t\t"
      "no-acs line 1: the block has no ACS line: Maximus requires one, yet compiles the area "
      "without it and without a message\\nno-end line 1: note: the last block has no End line: "
      "Maximus accepts it without a message\\ncut line 2: the description holds \"%\": "
      "Maximus cuts the line there and reads \"Desc 100\"\n"
      "2\tB\tB\tsquish\techomail\t0\t0\t\t\tgroup not included\t\t\t\t\t\t\n");
}

TEST(TsvOutputTest, Escapes) { EXPECT_EQ(TsvEscaped("a\tb\nc\rd\\e;f"), "a\\tb\\nc\\rd\\\\e;f"); }

}  // namespace
}  // namespace vostel

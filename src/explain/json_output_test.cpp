/*
 * Compares the JSON form with its expected text byte for byte, so that a change of a key, of the
 * field order or of a line break fails here.
 */
#include "explain/json_output.h"

#include <gtest/gtest.h>

#include "area_table_fixture.h"

namespace vostel {
namespace {

using fetest::TableOf;
using fetest::TestArea;

TEST(JsonOutputTest, AnObjectWithOneAreaALine) {
  AreaRec a = TestArea("A");
  a.path = "C:\\MSG";
  a.desc = "say \"hi\"";
  // No setup text, so the object ends after the nine fields of the FastEcho file and has no
  // "idle_order_lines".
  auto table = TableOf({a}, std::nullopt);
  EXPECT_EQ(FormatJson(*table),
            "{\"areas\": [\n"
            "{\"pos\": 1, \"group\": \"A\", \"tag\": \"A\", \"storage\": \"squish\", \"type\": "
            "\"echomail\", \"renmax\": 0, \"rendays\": 0, \"path\": \"C:\\\\MSG\", \"desc\": "
            "\"say \\\"hi\\\"\"}\n"
            "]}\n");
}

TEST(JsonOutputTest, WithASetupFileNullsWarningsAndIdleLines) {
  AreaRec a = TestArea("A");
  a.desc = "x;y";
  auto table =
      TableOf({a, TestArea("B")},
              "#groups A\n#template\nMsgArea %areanum%\nACS x\nDesc %desc%\n#end\n"
              "#tail\nEnd\n#end\n#order\nA\nNONE 5\n#end\n#exceptions\nA +[Path z]\n#end\n");
  EXPECT_EQ(FormatJson(*table),
            "{\"areas\": [\n"
            "{\"pos\": 1, \"group\": \"A\", \"tag\": \"A\", \"storage\": \"squish\", \"type\": "
            "\"echomail\", \"renmax\": 0, \"rendays\": 0, \"path\": \"\", \"desc\": \"x;y\", "
            "\"kept\": \"yes\", \"line\": 11, \"order\": \"A\", \"name\": \"1\", \"name_line\": "
            "null, \"exception\": \"A\", \"warnings\": [{\"check\": \"cut\", \"line\": 3, "
            "\"text\": \"Desc x;y\", \"message\": \"the description holds \\\";\\\": Maximus "
            "cuts the line there and reads \\\"Desc x\\\"\", \"class\": \"warning\"}]},\n"
            "{\"pos\": 2, \"group\": \"A\", \"tag\": \"B\", \"storage\": \"squish\", \"type\": "
            "\"echomail\", \"renmax\": 0, \"rendays\": 0, \"path\": \"\", \"desc\": \"\", "
            "\"kept\": \"yes\", \"line\": null, \"order\": \"\", \"name\": \"\", \"name_line\": "
            "null, \"exception\": \"\", \"warnings\": []}\n"
            "],\n"
            "\"idle_order_lines\": [\n"
            "{\"line\": 12, \"text\": \"NONE 5\"}\n"
            "]}\n");
}

TEST(JsonOutputTest, StringsAreValidUtf8) {
  EXPECT_EQ(JsonString(std::string("\x01\t\"\\\xE9\xFF/", 7)),
            "\"\\u0001\\t\\\"\\\\\xC3\xA9\xC3\xBF/\"");
}

}  // namespace
}  // namespace vostel

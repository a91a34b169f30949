#include "learn/setup_text.h"

#include <gtest/gtest.h>

namespace vostel {
namespace {

TEST(SetupTextTest, EntriesTakeBracketsTheirTextDoesNotHold) {
  EXPECT_EQ(WrittenEntry('+', "    Desc x"), "+[    Desc x]");
  EXPECT_EQ(WrittenEntry('-', "a]b"), "-{a]b}");
  EXPECT_EQ(WrittenEntry('*', "a]}b"), "*(a]}b)");
  EXPECT_EQ(WrittenEntry('+', "])}"), std::nullopt);
  EXPECT_EQ(WrittenEntry('+', ""), std::nullopt);
}

TEST(SetupTextTest, LiteralTextsStayLiteral) {
  EXPECT_EQ(LiteralTemplateText("100% | x"), "100%% | x");
  EXPECT_EQ(LiteralEntryText("a|b 5%"), "a%|%b 5%%");
  EXPECT_EQ(TemplateEntryText("Tag %tag%|x %% |"), "Tag %tag%%|%x %% %|%");
  EXPECT_EQ(TemplateEntryText("|%|%|50%"), "%|%%|%%|%50%");  // a lone "%" runs to the end
  // Appended behind what the text holds already.
  std::string text = "*[Desc|";
  AppendTemplateEntryText(text, " %desc%|");
  AppendLiteralEntryText(text, " 5%|");
  AppendLiteralTemplateText(text, " 5%");
  EXPECT_EQ(text, "*[Desc| %desc%%|% 5%%%|% 5%%");
}

TEST(SetupTextTest, CommentsAreWrappedAndNamesCounted) {
  SetupText text;
  text.Comment(std::string(50, 'a') + " " + std::string(30, 'b'));
  text.Comment("");
  AreaNames names;
  for (int i = 0; i < 42; ++i) names.Add("T" + std::to_string(i));
  EXPECT_EQ(names.Joined().substr(names.Joined().size() - 19), "T38, T39 and 2 more");
  AreaNames none;
  text.Names("never shown", none);
  EXPECT_EQ(text.text(), "; " + std::string(50, 'a') + "\n; " + std::string(30, 'b') + "\n;\n");
  // A word longer than a setup line holds (1021 characters before its CR
  // LF) goes on in the next comment line.
  SetupText long_word;
  long_word.Comment("x " + std::string(1100, 'c'));
  EXPECT_EQ(long_word.text(),
            "; x\n; " + std::string(1019, 'c') + "\n; " + std::string(81, 'c') + "\n");
}

}  // namespace
}  // namespace vostel

/*
 * Checks the formatter by comparing exact text, mostly through FormatToBuffer, and calls
 * FormatEngine directly where the chunks themselves matter. The cases cover field layout,
 * directives that end the formatting, and arguments that do not fit the format. The line feed
 * conversion for handles is tested apart from the engine, as it is a separate step on finished
 * text.
 */
#include "rt/format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace vostel {
namespace {

TEST(FormatTest, DirectivesOfTheProgram) {
  EXPECT_EQ(FormatToBuffer("%04lX", std::uint32_t{0x1A2}), "01A2");
  EXPECT_EQ(FormatToBuffer("%04lX", std::uint32_t{0x123456}), "123456");
  // The stars take 4 and 2 ahead of the values they apply to: "AREA12" is cut to "AREA", and 13
  // already fills its width of 2.
  EXPECT_EQ(FormatToBuffer("%.*s%0*u", 4, "AREA12", 2, 13u), "AREA13");
  EXPECT_EQ(FormatToBuffer("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(FormatToBuffer("internal error #%d (%s)", 9, "SEG_OUTPUT"),
            "internal error #9 (SEG_OUTPUT)");
  EXPECT_EQ(FormatToBuffer("revision %d", static_cast<std::int16_t>(-1)), "revision -1");
  EXPECT_EQ(FormatToBuffer("* skipping area %c:[%s]", 'B', "X"), "* skipping area B:[X]");
  EXPECT_EQ(FormatToBuffer("100%%"), "100%");
}

// The brackets show where padding falls. In "%8.3d" of -7 the precision makes "-007", four
// characters, so four spaces come before it.
TEST(FormatTest, FieldLayout) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {FormatToBuffer("[%5d]", 42), "[   42]"},
      {FormatToBuffer("[%-5d]", 42), "[42   ]"},
      {FormatToBuffer("[%05d]", -42), "[-0042]"},
      {FormatToBuffer("[%-05d]", 42), "[42   ]"},
      {FormatToBuffer("[%+d]", 42), "[+42]"},
      {FormatToBuffer("[% d]", 42), "[ 42]"},
      {FormatToBuffer("[%+ d]", 42), "[+42]"},
      {FormatToBuffer("[%.3d]", 7), "[007]"},
      {FormatToBuffer("[%8.3d]", -7), "[    -007]"},
      {FormatToBuffer("[%.0d]", 0), "[]"},
      {FormatToBuffer("[%#o]", 8u), "[010]"},
      {FormatToBuffer("[%#x]", 255u), "[0xff]"},
      {FormatToBuffer("[%#X]", 0u), "[0]"},
      {FormatToBuffer("[%#06x]", 255u), "[0x00ff]"},
      {FormatToBuffer("[%o]", 8u), "[10]"},
      {FormatToBuffer("[%*d]", 4, 1), "[   1]"},
      {FormatToBuffer("[%*d]", -4, 1), "[1]"},
      {FormatToBuffer("[%5s]", "ab"), "[   ab]"},
      {FormatToBuffer("[%-5s]", "ab"), "[ab   ]"},
      {FormatToBuffer("[%.2s]", "abcdef"), "[ab]"},
      {FormatToBuffer("[%1s]", "abcdef"), "[abcdef]"},
      {FormatToBuffer("[%3c]", 'x'), "[  x]"},
      {FormatToBuffer("[%lu %hu %Lu %Fs %Ns]", 1u, 2u, 3u, "f", "n"), "[1 2 3 f n]"},
      {FormatToBuffer("[%i]", -3), "[-3]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(FormatTest, CharacterNulIsOneByte) {
  // The length 3 is needed: built from the literal alone, the expected string would end at the
  // NUL.
  EXPECT_EQ(FormatToBuffer("a%cb", '\0'), std::string("a\0b", 3));
}

TEST(FormatTest, InvalidDirectivePrintsTheRestLiterally) {
  EXPECT_EQ(FormatToBuffer("misplaced '%'"), "misplaced '%'");
  EXPECT_EQ(FormatToBuffer("ends in %"), "ends in %");
  EXPECT_EQ(FormatToBuffer("x %q %s y", "unused"), "x %q %s y");
  EXPECT_EQ(FormatToBuffer("%d then %5.2z rest %s", 1, "unused"), "1 then %5.2z rest %s");
  // After a "0" flag no other flag may follow.
  EXPECT_EQ(FormatToBuffer("%0-5d", 1), "%0-5d");
  // Floating point is not supported.
  EXPECT_EQ(FormatToBuffer("%f"), "%f");
  // The format ends after the size letter, so there is no conversion to read.
  EXPECT_EQ(FormatToBuffer("%5l"), "%5l");
}

TEST(FormatTest, ArgumentsMustAgreeWithTheFormat) {
  EXPECT_THROW(FormatToBuffer("%d", "text"), FormatMismatch);
  EXPECT_THROW(FormatToBuffer("%s", 3), FormatMismatch);
  EXPECT_THROW(FormatToBuffer("%u", -3), FormatMismatch);
  // The extra argument that FormatToBuffer puts at the end of its list lies outside the span, so
  // the second %s finds nothing and throws.
  EXPECT_THROW(FormatToBuffer("%s %s", "one"), FormatMismatch);
}

// The 1300 characters make 16 chunks of 80 and a last one of 20; the thirteenth holds 40 of each
// letter.
TEST(FormatTest, LongTextsComeOutWholeThroughChunks) {
  std::string long_text(1000, 'x');
  long_text += "%s";
  std::vector<std::string> chunks;
  struct Collect : Sink {
    std::vector<std::string>* chunks;
    void Put(std::string_view c) override { chunks->emplace_back(c); }
  } sink;
  sink.chunks = &chunks;
  const std::string ys(300, 'y');
  const FmtArg args[] = {FmtArg(ys)};
  FormatEngine(long_text, args, sink);
  std::string joined;
  for (const auto& c : chunks) {
    EXPECT_LE(c.size(), 80u);
    joined += c;
  }
  EXPECT_EQ(joined, std::string(1000, 'x') + std::string(300, 'y'));
}

TEST(FormatTest, HandleTextTurnsEveryLineFeedIntoCrLf) {
  EXPECT_EQ(ToHandleText("Operation Completed Ok\n"), "Operation Completed Ok\r\n");
  // A carriage return already there is not taken into account, so "\r\n" becomes "\r\r\n".
  EXPECT_EQ(ToHandleText("a\nb\r\n"), "a\r\nb\r\r\n");
}

}  // namespace
}  // namespace vostel

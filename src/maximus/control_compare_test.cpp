/*
 * Checks that two control files compare as the compiler reads them, mostly by turning a comparison
 * into one short text and matching it with an expected string. Tables of small files go through
 * Compared, which compiles both files whole, compares them and hands the result to Described.
 * ComparedFromLeading takes the same inputs but compiles both from a shared fresh start, and its
 * text must equal that of Compared. The compiled controls hold views, so the strings and
 * ControlFile objects they were made from have to stay alive until the text is written.
 */
#include "maximus/control_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vostel {
namespace {

// Expects text with LF ends: a line that already ends in CR LF would get a second CR.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A comparison in one text: "-NAME" removed, "+NAME" added, "NAME>NEW"
// renamed, "~NAME" moved, "NAME:Value=before>after" changed, "=N" the pairs
// whose lines come back, in the second file's order, removed first.
std::string Described(const CompiledControl& before, const CompiledControl& after,
                      const ControlComparison& c) {
  // The indexes in the comparison refer to the areas it was made from, so both controls passed
  // here must be those same ones. A pair that is unchanged, not renamed and not moved writes
  // nothing; it shows at most in the count at the end.
  std::string out;
  auto add = [&out](const std::string& item) { out += (out.empty() ? "" : " ") + item; };
  for (std::size_t r : c.removed) add("-" + before.areas[r].name);
  for (const AreaPair& p : c.pairs) {
    const std::string& name = before.areas[p.before].name;
    if (p.renamed) add(name + ">" + after.areas[p.after].name);
    if (p.moved) add("~" + name);
    for (const ValueChange& v : p.changes) {
      // Values are written as they stand. A Tag compiled with a blank at its end therefore gives
      // two spaces before the next item, as in "A:Tag=FIDO.A>FIDO.A  =0".
      add(name + ":" + std::string(AreaValueName(v.value)) + "=" + std::string(v.before) + ">" +
          std::string(v.after));
    }
  }
  for (std::size_t a : c.added) add("+" + after.areas[a].name);
  // Written even when nothing differs, so two files with the same areas still give a text, such as
  // "=2".
  add("=" + std::to_string(c.same_lines));
  return out;
}

// The comparison of two files read whole, as Described writes it.
std::string Compared(const std::string& before_bytes, const std::string& after_bytes) {
  CompiledControl before = CompileControl(before_bytes);
  CompiledControl after = CompileControl(after_bytes);
  ControlComparison c = CompareControls(before, after);
  std::string out = Described(before, after, c);
  // Cross-checks same_areas() against the text: one of these marks must appear exactly when the
  // areas differ. A compiler stop has no mark of its own, so an input where fatal_differs is the
  // sole difference does not fit this helper.
  EXPECT_EQ(c.same_areas(), out.find_first_of("-+>~:") == std::string::npos) << out;
  return out;
}

// The three blocks have five lines each, which the fresh-start line numbers expected further down
// rely on. They have no Style line, so they compile as "Squish Pub", and the delimiter added to a
// Squish path is taken off again: C:\A stays C:\A, while the *.MSG area at D:\A compiles to D:\A\.
const std::string kA = "MsgArea A\n  Tag FIDO.A\n  Path C:\\A\n  ACS Normal\nEnd\n";
const std::string kB = "MsgArea B\n  Tag FIDO.B\n  Path C:\\B\n  ACS Normal\nEnd\n";
const std::string kC = "MsgArea C\n  Tag FIDO.C\n  Path C:\\C\n  ACS Normal\nEnd\n";

TEST(ControlCompareTest, AreasMatchedAndComparedAsTheCompilerReadsThem) {
  // In the long-line case the ACS line has 12 bytes, 110 blanks and then "ACS Sysop". A block line
  // is read 119 bytes at a time, so the second piece is three blanks and "ACS Sysop", a statement
  // of its own that replaces Normal.
  struct Case {
    const char* name;
    std::string before, after, expected;
  } cases[] = {
      {"the same bytes", kA + kB, kA + kB, "=2"},
      {"the same areas in other words, LF and CR LF", kA + kB,
       Crlf("msgarea A\n\tTAG  FIDO.A;comment\n  path C:\\A\\\n  acs Normal\nend msgarea\n" + kB),
       "=1"},
      {"blanks before a comment stay in the tag", kA,
       "MsgArea A\n  Tag FIDO.A ; x\n  Path C:\\A\n  ACS Normal\nEnd\n", "A:Tag=FIDO.A>FIDO.A  =0"},
      {"LF against CR LF: line by line", kA + kB, Crlf(kA + kB), "=2"},
      {"CR LF against LF: not byte for byte", Crlf(kA + kB), kA + kB, "=0"},
      {"an area added before the others renames none and moves none", kB + kC, kA + kB + kC,
       "+A =2"},
      {"a rename", kA + kB, kA + "MsgArea B2\n  Tag FIDO.B\n  Path C:\\B\n  ACS Normal\nEnd\n",
       "B>B2 =1"},
      {"removed, the others keep their place", kA + kB + kC, kA + kC, "-B =2"},
      {"moved: one out of the order of the others", kA + kB + kC, kB + kC + kA, "~A =3"},
      {"values changed, each named", kA,
       "MsgArea A\n  Tag FIDO.A\n  Path D:\\A\n  ACS Worthy\n  Style *.MSG Pvt\nEnd\n",
       "A:ACS=Normal>Worthy A:Path=C:\\A>D:\\A\\ A:Style=Squish Pub>*.MSG Pvt =0"},
      {"matched by path when the tag changes", kA,
       "MsgArea A\n  Tag FIDO.NEW\n  Path c:\\a\\\n  ACS Normal\nEnd\n",
       "A:Tag=FIDO.A>FIDO.NEW A:Path=C:\\A>c:\\a =0"},
      {"matched by tag in another letter case", kA,
       "MsgArea A\n  Tag fido.a\n  Path C:\\A\n  ACS Normal\nEnd\n", "A:Tag=FIDO.A>fido.a =0"},
      {"without Tag and Path: by description, then by name",
       "MsgArea N\n  Desc Netmail\nEnd\nMsgArea X\nEnd\n",
       "MsgArea NET\n  Desc Netmail\nEnd\nMsgArea X\nEnd\n", "N>NET =1"},
      {"a block without End takes the next block's lines", kA + kB,
       "MsgArea A\n  Tag FIDO.A\n  Path C:\\A\n  ACS Normal\n" + kB, "-A B>A =0"},
      {"the first Ctrl-Z ends the file", kA + kB, kA + "\x1A" + kB, "-B =1"},
      {"a nameless block that moves", "MsgArea\n  Tag LOC.X\nEnd\n" + kA,
       kA + "MsgArea\n  Tag LOC.X\nEnd\n", "~ =2"},
      {"a long line split: the rest is read as a statement", kA,
       "MsgArea A\n  Tag FIDO.A\n  Path C:\\A\n  ACS Normal" + std::string(110, ' ') +
           "ACS Sysop\nEnd\n",
       "A:ACS=Normal>Sysop =0"},
      {"areas that share a tag pair up by name",
       "MsgArea P\n  Tag SAME\nEnd\nMsgArea Q\n  Tag SAME\nEnd\n",
       "MsgArea Q\n  Tag SAME\nEnd\nMsgArea P\n  Tag SAME\nEnd\n", "~P =2"},
      {"blank lines after End belong to the block", kA + "\n" + kB, kA + kB, "=1"},
      // Of several areas that share a key, each takes the next not yet
      // matched, in file order, in the same pass.
      {"areas that share a path, all renamed",
       "MsgArea X1\n  Path C:\\S\nEnd\nMsgArea X2\n  Path C:\\S\nEnd\n",
       "MsgArea Y1\n  Path C:\\S\nEnd\nMsgArea Y2\n  Path C:\\S\nEnd\n", "X1>Y1 X2>Y2 =0"},
      // Two areas that shared a tag, then one path each: the second is not
      // the next of the first by path.
      {"areas that shared one key are not linked by the next",
       "MsgArea P\n  Tag T\n  Path C:\\P1\nEnd\nMsgArea Q\n  Tag T\n  Path C:\\P2\nEnd\n",
       "MsgArea R\n  Tag U\n  Path C:\\P1\nEnd\nMsgArea S\n  Tag V\n  Path C:\\P1\nEnd\n",
       "-Q P>R P:Tag=T>U +S =0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compared(c.before, c.after), c.expected) << c.name;
  }
}

TEST(ControlCompareTest, ValuesAndTheirLines) {
  std::string bytes =
      "; areas\nMsgArea A\n  Style Echo\n  Renum Max 70000\n  Style Pvt\n  Origin 2:5020/1 . My "
      "BBS\n  Tag FIDO.A\nEnd\n";
  // Compiled from the bytes, and from the same bytes read already: the
  // views point into the bytes each was given.
  ControlFile read{bytes};
  for (CompiledControl file : {CompileControl(bytes), CompileControl(read)}) {
    // ControlFile keeps its own copy of the bytes, so the address of the data tells which of the
    // two was compiled.
    const bool from_file = file.bytes.data() == read.bytes().data();
    SCOPED_TRACE(from_file ? "from the file read" : "from the bytes");
    EXPECT_EQ(file.bytes, bytes);
    ASSERT_EQ(file.areas.size(), 1u);
    const CompiledArea& a = file.areas[0];
    EXPECT_EQ(a.line, 2u);
    // The two Style lines add up, and the words come out in a fixed order, not that of the file.
    // No storage word is given, so Squish stands.
    EXPECT_EQ(a.value(AreaValue::kStyle), "Squish Pvt Echo");
    // Renum numbers are kept modulo 65536: 70000 - 65536 = 4464.
    EXPECT_EQ(a.value(AreaValue::kRenumMax), "4464");
    EXPECT_EQ(a.value(AreaValue::kOrigin), "2:5020/1 . My BBS");
    // A value that no line sets reads as empty text.
    EXPECT_EQ(a.value(AreaValue::kAcs), "");
    std::string lines;
    for (const ValueLine& l : a.lines) {
      lines += std::string(AreaValueName(l.value)) + "@" + std::to_string(l.number) + "=" +
               std::string(l.text) + ";";
      // A view into a temporary copy could hold the right text and still dangle later, so the
      // address is checked as well.
      EXPECT_TRUE(l.text.data() >= file.bytes.data() &&
                  l.text.data() + l.text.size() <= file.bytes.data() + file.bytes.size())
          << l.text;
    }
    // Both Style lines are listed, although they set one value.
    EXPECT_EQ(lines,
              "Style@3=  Style Echo;Renum Max@4=  Renum Max 70000;Style@5=  Style Pvt;Origin@6=  "
              "Origin 2:5020/1 . My BBS;Tag@7=  Tag FIDO.A;");
    // "; areas" and its line end take 8 bytes; the block runs from there to the end of the file.
    EXPECT_EQ(bytes.substr(a.begin, a.end - a.begin), bytes.substr(8));
  }
  // Without the value lines: the same values, no lines.
  CompiledControl without = CompileControl(read, ValueLines::kLeftOut);
  ASSERT_EQ(without.areas.size(), 1u);
  EXPECT_EQ(without.areas[0].values, CompileControl(read).areas[0].values);
  EXPECT_TRUE(without.areas[0].lines.empty());
}

TEST(ControlCompareTest, TheCompilerStoppingIsADifference) {
  std::string full = "MsgArea A\n";
  // An area has 2048 bytes for its strings, and a repeated Desc gives none back. One byte set
  // aside and the name "A" with its extra byte take 3, then each Desc takes 101: 20 of them reach
  // 2023, and the 21st no longer fits. At 108 bytes with its line end, a line stays below the 119
  // at which it would be split.
  for (int i = 0; i < 30; ++i) full += "  Desc " + std::string(100, 'x') + "\n";
  full += "End\n";
  CompiledControl stops = CompileControl(full + kB);
  EXPECT_TRUE(stops.fatal);
  // The area being read at the stop is not compiled, and block B after it is not reached.
  EXPECT_TRUE(stops.areas.empty());
  ControlComparison c = CompareControls(CompileControl(kB), stops);
  EXPECT_TRUE(c.fatal_differs);
  EXPECT_FALSE(c.same_areas());
  // The summary counts areas alone; the stop shows in fatal_differs.
  EXPECT_EQ(ComparisonSummary(c),
            "0 areas added, 1 removed, 0 renamed, 0 moved, 0 changed, 0 unchanged");
}

// The comparison of two files, as Described writes it, where both are read
// only from the last fresh start before their first difference (its area in
// `leading`): the first from the file read, the second from its bytes there
// on, with line numbers of the whole file.
std::string ComparedFromLeading(const std::string& before_bytes, const std::string& after_bytes,
                                std::size_t& leading) {
  ControlFile read{before_bytes};
  // std::mismatch reads as much of the second range as the first one has, so the first is limited
  // to the shorter length. Where one file is the beginning of the other, `same` is that length.
  std::size_t n = std::min(before_bytes.size(), after_bytes.size());
  std::size_t same = static_cast<std::size_t>(
      std::mismatch(before_bytes.begin(), before_bytes.begin() + static_cast<std::ptrdiff_t>(n),
                    after_bytes.begin())
          .first -
      before_bytes.begin());
  FreshStart start = LastSameStart(FreshStarts(read), read.bytes(), same);
  leading = start.area;
  CompiledControl before = CompileControl(read, ValueLines::kKept, start.area);
  // Needs a name: `after` holds views into these bytes, which a temporary would not keep alive.
  const std::string rest = after_bytes.substr(start.begin);
  CompiledControl after = CompileControl(rest);
  for (CompiledArea& area : after.areas) area.line += start.line - 1;
  ControlComparison c = CompareControls(before, start.area, after);
  // Both compiled controls are gone after this statement, so just the counts and indexes of
  // `whole` are read below, not the value views in its changes.
  ControlComparison whole =
      CompareControls(CompileControl(before_bytes), CompileControl(after_bytes));
  EXPECT_EQ(ComparisonSummary(c), ComparisonSummary(whole));
  EXPECT_EQ(c.same_lines, whole.same_lines);
  EXPECT_EQ(c.fatal_differs, whole.fatal_differs);
  EXPECT_EQ(c.same_areas(), whole.same_areas());
  // Pairs come in the second file's order, so the loop can stop at the first one past the leading
  // areas.
  for (std::size_t i = 0; i < whole.pairs.size() && whole.pairs[i].after < leading; ++i) {
    EXPECT_EQ(whole.pairs[i].before, i);  // each leading area paired with itself
  }
  // Leading areas are unchanged and would write nothing, and same_lines includes them, so this
  // text can equal that of the whole files.
  return Described(before, after, c);
}

TEST(ControlCompareTest, ARestReadFromAFreshStartComparesAsTheWholeFile) {
  // The blank line at the end belongs to block D and moves with it.
  const std::string kD = "MsgArea D\n  Tag FIDO.D\n  Path C:\\D\nEnd\n\n";
  std::string heap_full = "MsgArea H\n";
  for (int i = 0; i < 30; ++i) heap_full += "  Desc " + std::string(100, 'x') + "\n";
  heap_full += "End\n";
  struct Case {
    const char* name;
    std::string before, after;
    std::size_t leading;  // where the rest is read from
  } cases[] = {
      {"the last block differs", kA + kB + kC, kA + kB + "MsgArea C\n  Tag FIDO.C\nEnd\n", 2},
      {"the difference inside a MsgArea line", kA + kB + kC, kA + kB + "MsgArea X\n" + kC, 1},
      {"a shorter file", kA + kB + kC + kD, kA + kB, 1},
      {"a longer file", kA + kB, kA + kB + kC, 1},
      {"a leading area's tag again in the rest", kA + kB + kC, kA + kB + kC + kA, 2},
      {"areas moved in the rest", kA + kB + kC + kD, kA + kB + kD + kC, 1},
      {"a blank line where the next block began", kA + kB + kC, kA + kB + "\n\n" + kC, 1},
      {"after a block without End", kA + "MsgArea B\n  Tag FIDO.B\n" + kC + kD,
       kA + "MsgArea B\n  Tag FIDO.B\n" + kC + "MsgArea D\n  Tag FIDO.E\nEnd\n", 2},
      {"inside a division", kA + "MsgDivisionBegin div\n" + kB + kC + "MsgDivisionEnd\n" + kD,
       kA + "MsgDivisionBegin div\n" + kB + kC + "MsgDivisionEnd\n" + kA, 0},
      {"after an Include line", kA + "Include other.ctl\n" + kB + kC,
       kA + "Include other.ctl\n" + kB, 0},
      {"the compiler stops in the rest", kA + kB + kC + kD, kA + kB + kC + heap_full, 2},
      {"the compiler stops before the difference", kA + heap_full + kB + kC,
       kA + heap_full + kB + "MsgArea C\n  Tag FIDO.X\nEnd\n", 1},
      {"the first block differs", kA + kB, kB + kA, 0},
  };
  for (const Case& c : cases) {
    std::size_t leading = 0;
    EXPECT_EQ(ComparedFromLeading(c.before, c.after, leading), Compared(c.before, c.after))
        << c.name;
    // Without this check, a start that fell back to the beginning of the file would pass, since
    // reading everything gives the same text.
    EXPECT_EQ(leading, c.leading) << c.name;
  }
  // A file compared with itself, whole and from a start.
  ControlFile read{kA + kB + kC};
  CompiledControl file = CompileControl(read);
  ControlComparison compared = CompareControls(file, file);
  // The second comparison is given one area and `leading` 2, and must still count all three.
  for (ControlComparison same :
       {SameControls(file), SameControls(CompileControl(read, ValueLines::kKept, 2), 2)}) {
    EXPECT_EQ(ComparisonSummary(same), ComparisonSummary(compared));
    EXPECT_EQ(same.same_lines, compared.same_lines);
    EXPECT_TRUE(same.same_areas());
  }
  // The starts: none after a division, nor at a MsgArea line that a block
  // without End reads into it.
  auto starts = [](const std::string& bytes) {
    std::string text;
    // The temporary ControlFile may be destroyed before the loop body runs; a FreshStart holds
    // numbers and no views, so that does no harm.
    for (const FreshStart& s : FreshStarts(ControlFile{bytes})) {
      text += std::to_string(s.area) + "@" + std::to_string(s.line) + " ";
    }
    return text;
  };
  EXPECT_EQ(starts("; head\n" + kA + "\n" + kB + "MsgDivisionBegin d\n" + kC), "0@2 1@8 ");
  // B has no End, so the MsgArea line of C is read inside B's block and starts nothing.
  EXPECT_EQ(starts(kA + "MsgArea B\n  Tag FIDO.B\n" + kC), "0@1 1@6 ");
}

}  // namespace
}  // namespace vostel

#include "writer/order_resolver.h"

#include <gtest/gtest.h>

#include <random>

#include "base/fatal.h"
#include "base/keyword.h"
#include "rt/parallel.h"
#include "rt/words.h"
#include "writer/area_name.h"
#include "writer/mask.h"

namespace vostel {
namespace {

struct Outcome {
  std::string output;  // one "name tag" line per written area
  std::string notes;
  std::string error;
  // What an observer hears: one "area placing-line name-line name" line per
  // written area, "-" for no name line.
  std::string observed;
  bool operator==(const Outcome&) const = default;
};

std::string Observed(std::size_t area, std::size_t placing, std::optional<std::size_t> name_line,
                     std::string_view name) {
  return std::to_string(area) + " " + std::to_string(placing) + " " +
         (name_line ? std::to_string(*name_line) : "-") + " " + std::string(name) + "\n";
}

class RecordingObserver : public WrittenAreaObserver {
 public:
  explicit RecordingObserver(std::string& out) : out_(out) {}
  void Written(const WrittenArea& a) override {
    out_ += Observed(a.area, a.placing_line, a.name_line, a.name);
  }

 private:
  std::string& out_;
};

Setup MakeSetup(const std::vector<std::string>& order) {
  Setup setup;
  setup.access.fill("sysop");
  setup.templates.slots[0].emplace(2048, "t");
  setup.templates.slots[0]->Append("%areanum% %tag%");
  setup.tails.slots[0].emplace(2048, "t");
  for (const std::string& line : order) setup.order_list.Append(line);
  return setup;
}

AreaList MakeAreas(const std::vector<std::string>& tags) {
  AreaList areas;
  for (const std::string& tag : tags) {
    AreaRec a;
    a.tag = tag;
    a.storage = AS_SQUISH;
    areas.push_back(a);
  }
  return areas;
}

// Shares the placing among `workers` workers in chunks of one area (or as
// the program does, without), for as long as it lives.
class Sharing {
 public:
  explicit Sharing(std::optional<std::size_t> workers) {
    if (workers) SetParallelForTesting(ParallelForTesting{*workers, 1});
  }
  ~Sharing() { SetParallelForTesting(std::nullopt); }
  Sharing(const Sharing&) = delete;
  Sharing& operator=(const Sharing&) = delete;
};

Outcome Resolve(const std::vector<std::string>& order, const std::vector<std::string>& tags,
                bool quiet = false) {
  Setup setup = MakeSetup(order);
  AreaList areas = MakeAreas(tags);
  CaptureConsole console;
  StringLineSink out;
  OptionFlags flags;
  flags.quiet_not_found = quiet;
  Outcome o;
  RecordingObserver observer(o.observed);
  try {
    ResolveOrder(setup, areas, flags, console, out, &observer);
  } catch (const Fatal& f) {
    o.error = f.message();
  }
  o.output = out.text();
  o.notes = console.out();
  return o;
}

// The order list walked literally: for each line, each area, every later
// line; names chosen by a scan of the whole list; names checked against every
// area. The oracle of the resolver.
Outcome LiteralResolve(const std::vector<std::string>& order, const std::vector<std::string>& tags,
                       bool quiet) {
  Outcome o;
  std::vector<std::string> areanum(tags.size());
  std::vector<bool> used(order.size());
  std::vector<std::string> masks(order.size());
  std::vector<std::optional<std::string>> names(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    WordSplitter w(order[i]);
    masks[i] = std::string(*w.Next());
    if (auto n = w.Next()) names[i] = std::string(*n);
    used[i] = names[i] && (*names[i])[0] == 0x03;
  }
  std::string current = "1";
  auto upper = [](std::string s) {
    for (char& c : s) c = AsciiUpper(c);
    return s;
  };
  try {
    for (std::size_t l = 0; l < order.size(); ++l) {
      if (masks[l][0] == '@') continue;
      bool written = false;
      for (std::size_t a = 0; a < tags.size(); ++a) {
        if (!areanum[a].empty()) continue;
        MatchCount c = 0;
        if (!MatchMask(masks[l], tags[a], &c)) continue;
        bool later = false;
        for (std::size_t m = l + 1; m < order.size() && !later; ++m) {
          MatchCount c2 = 0;
          if (masks[m][0] != '@' && MatchMask(masks[m], tags[a], &c2) && c2 > c) later = true;
        }
        if (later) continue;
        MatchCount best = -1;
        std::optional<std::string> candidate;
        std::size_t candidate_line = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
          bool at = masks[k][0] == '@';
          MatchCount ck = 0;
          if (!MatchMask(at ? masks[k].substr(1) : masks[k], tags[a], &ck) || ck <= best) continue;
          std::optional<std::string> r;
          if (!names[k]) {
            if (at) FatalError("area name missing for [%s]", masks[k]);
          } else if (!used[k]) {
            if (names[k]->size() > 9)
              FatalError("area name too long [9 chars max] for [%s]", masks[k]);
            r = names[k];
          }
          candidate = r;
          candidate_line = k;
          best = ck;
        }
        if (candidate) current = *candidate;
        for (std::size_t b = 0; b < tags.size(); ++b) {
          if (!areanum[b].empty() && upper(areanum[b]) == upper(current)) {
            FatalError("area name %s [%s] already used in [%s]", current, tags[a], tags[b]);
          }
        }
        o.output += current + " " + tags[a] + "\r\n";
        areanum[a] = current;
        std::string name = current;
        UpdateAreaName(current);
        if (candidate) used[candidate_line] = true;
        o.observed +=
            Observed(a, l, candidate ? std::optional(candidate_line) : std::nullopt, name);
        written = true;
      }
      if (!written && !quiet) {
        o.notes += "* area mask [" + order[l] + "] declared in order but not found\r\n";
      }
    }
  } catch (const Fatal& f) {
    o.error = f.message();
  }
  return o;
}

TEST(ResolveOrderTest, FirstWorkedExample) {
  std::vector<std::string> order = {"ECHO.*", "LOC.* 100", "@LOC.SYSOP 50", "*"};
  std::vector<std::string> tags = {"LOC.SYSOP", "ECHO.CHAT", "LOC.TALK",
                                   "MISC.X",    "LOC.FAQ",   "ECHO.NEWS"};
  Outcome o = Resolve(order, tags);
  EXPECT_EQ(o.output,
            "1 ECHO.CHAT\r\n2 ECHO.NEWS\r\n50 LOC.SYSOP\r\n100 LOC.TALK\r\n101 LOC.FAQ\r\n"
            "102 MISC.X\r\n");
  EXPECT_EQ(o.notes, "");
  EXPECT_EQ(o.error, "");
  // LOC.SYSOP takes its name from the name-only line, LOC.TALK from its own.
  EXPECT_EQ(o.observed, "1 0 - 1\n5 0 - 2\n0 1 2 50\n2 1 1 100\n4 1 - 101\n3 3 - 102\n");
  order.pop_back();
  EXPECT_EQ(Resolve(order, tags).output,
            "1 ECHO.CHAT\r\n2 ECHO.NEWS\r\n50 LOC.SYSOP\r\n100 LOC.TALK\r\n101 LOC.FAQ\r\n");
}

TEST(ResolveOrderTest, SecondAndThirdWorkedExamples) {
  EXPECT_EQ(Resolve({"LOC.* 100", "LOC.S*"}, {"LOC.SYSOP", "LOC.TALK"}).output,
            "100 LOC.TALK\r\n101 LOC.SYSOP\r\n");
  EXPECT_EQ(Resolve({"@ECHO.* 7", "ECHO.* 20"}, {"ECHO.A", "ECHO.B"}).output,
            "7 ECHO.A\r\n8 ECHO.B\r\n");
}

TEST(ResolveOrderTest, EdgeCases) {
  EXPECT_EQ(Resolve({}, {"A"}), Outcome{});
  EXPECT_EQ(Resolve({"*", "*"}, {"A", "B"}).notes,
            "* area mask [*] declared in order but not found\r\n");
  EXPECT_EQ(Resolve({"*", "*"}, {"A", "B"}, true).notes, "");
  EXPECT_EQ(Resolve({"* A9"}, {"X", "Y", "Z"}).output, "A9 X\r\nA10 Y\r\nA11 Z\r\n");
  EXPECT_EQ(Resolve({"*", "ECHO.*"}, {"ECHO.A", "B"}).output, "1 B\r\n2 ECHO.A\r\n");
  Outcome missing = Resolve({"NONE x", "@Q.*"}, {"A"});
  EXPECT_EQ(missing.notes, "* area mask [NONE x] declared in order but not found\r\n");
  EXPECT_EQ(Resolve({"@A*", "*"}, {"AB"}).error, "area name missing for [@A*]");
  EXPECT_EQ(Resolve({"* ABCDEFGHI"}, {"A"}).output, "ABCDEFGHI A\r\n");
  EXPECT_EQ(Resolve({"* ABCDEFGHIJ"}, {"A"}).error, "area name too long [9 chars max] for [*]");
  EXPECT_EQ(Resolve({"* SYSOPAREA"}, {"A"}).error,
            "area name too long [9 chars max] for [SYSOPAREA1]");
  Outcome dup = Resolve({"A* abc", "B* ABC"}, {"AX", "BX"});
  EXPECT_EQ(dup.output, "abc AX\r\n");
  EXPECT_EQ(dup.error, "area name ABC [BX] already used in [AX]");
  EXPECT_EQ(Resolve({"*", "F 5"}, {"A", "B", "C", "D", "E", "F"}).error,
            "area name 5 [F] already used in [E]");
  // A wildcard name-only line names only the first area it is best for.
  EXPECT_EQ(Resolve({"@L.* 40", "*"}, {"L.A", "X", "L.B"}).output, "40 L.A\r\n41 X\r\n42 L.B\r\n");
  // A mask longer than 256 characters is held whole.
  std::string stars(300, '*');
  EXPECT_EQ(Resolve({stars + "A"}, {"BA", "AB"}).output, "1 BA\r\n");
  EXPECT_EQ(Resolve({stars + "Z"}, {"A"}).notes,
            "* area mask [" + stars + "Z] declared in order but not found\r\n");
  // A used mark in the setup file counts as used.
  EXPECT_EQ(Resolve({"* \x03xyz"}, {"A"}).output, "1 A\r\n");
}

TEST(ResolveOrderTest, AgreesWithTheLiteralWalk) {
  std::mt19937 rng(4242);
  const char* mask_parts[] = {"A", "B", ".", "*", "?", "A*", "*.", "@"};
  const char* names[] = {"",   "",   "",           " 1",          " 5",        " A9",
                         " x", " X", " ABCDEFGHI", " ABCDEFGHIJ", " 99999999", " 7 extra"};
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::string> order, tags;
    int lines = static_cast<int>(rng() % 7);
    for (int i = 0; i < lines; ++i) {
      std::string mask;
      int parts = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < parts; ++k) {
        const char* p = mask_parts[rng() % 8];
        if (p[0] == '@' && k != 0) continue;
        mask += p;
      }
      if (mask == "@") mask = "@*";
      order.push_back(mask + names[rng() % 12]);
    }
    int areas = static_cast<int>(rng() % 8);
    for (int i = 0; i < areas; ++i) {
      std::string tag;
      int len = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < len; ++k) tag += "AB."[rng() % 3];
      tags.push_back(tag);
    }
    bool quiet = rng() % 4 == 0;
    Outcome want = LiteralResolve(order, tags, quiet);
    // As the program does it, and with the placing shared among three
    // workers an area at a time.
    for (std::optional<std::size_t> workers :
         {std::optional<std::size_t>(), std::optional<std::size_t>(3)}) {
      const Sharing sharing(workers);
      Outcome got = Resolve(order, tags, quiet);
      const std::string context =
          "round " + std::to_string(round) + (workers ? " on three workers" : "");
      ASSERT_EQ(got.output, want.output) << context;
      ASSERT_EQ(got.notes, want.notes) << context;
      ASSERT_EQ(got.error, want.error) << context;
      ASSERT_EQ(got.observed, want.observed) << context;
    }
  }
}

// A block that fails while it is written leaves the lines written before the
// failing one, and the notices before it come while the output holds what
// precedes them, however the work is shared.
TEST(ResolveOrderTest, AnErrorWhileWritingABlockComesWhereItFalls) {
  vostel::Setup setup = MakeSetup({"A*", "NONE", "B*", "C*"});
  setup.templates.slots[0].emplace(2048, "t");
  setup.templates.slots[0]->Append("x %tag%");
  setup.templates.slots[0]->Append("y %areatype%");
  AreaList areas;
  for (const char* tag : {"A1", "B1", "A2", "B2", "C1", "B3"}) {
    AreaRec a;
    a.tag = tag;
    a.storage = AS_SQUISH;
    a.type = std::string_view(tag) == "B2" ? 9 : AT_ECHOMAIL;  // no type the template knows
    areas.push_back(a);
  }
  auto run = [&](std::optional<std::size_t> workers, bool observed) {
    const Sharing sharing(workers);
    CaptureConsole console;
    StringLineSink out;
    // Each notice is told how much of the output is written when it comes.
    std::string log;
    console.set_before_note([&] { log += "[" + std::to_string(out.text().size()) + "]"; });
    RecordingObserver observer(log);
    try {
      ResolveOrder(setup, areas, OptionFlags{}, console, out, observed ? &observer : nullptr);
    } catch (const Fatal& f) {
      log += f.message();
    }
    return out.text() + "|" + console.out() + "|" + log;
  };
  const std::string output =
      "x A1\r\ny echomail\r\nx A2\r\ny echomail\r\nx B1\r\ny echomail\r\nx B2\r\n|"
      "* area mask [NONE] declared in order but not found\r\n|";
  const std::string error = "internal error #3 (AT_XXX)";
  for (std::optional<std::size_t> workers :
       {std::optional<std::size_t>(1), std::optional<std::size_t>(3)}) {
    EXPECT_EQ(run(workers, false), output + "[36]" + error);
    EXPECT_EQ(run(workers, true), output + "0 0 - 1\n2 0 - 2\n[36]1 2 - 3\n" + error);
  }
}

// Many lines that match a tag alike: the first of them names it, and the
// next one's name is kept for the next area, however many candidates the
// tag has (a few are put in order one by one, many are sorted).
TEST(ResolveOrderTest, ManyLinesThatMatchAlikeNameInTheirOrder) {
  for (std::size_t lines : {5u, 40u}) {
    std::vector<std::string> order;
    for (std::size_t k = 1; k <= lines; ++k) {
      order.push_back(std::string(k, '*') + " N" + std::to_string(k));
    }
    const std::vector<std::string> tags = {"AREA.ONE", "AREA.TWO"};
    const Outcome want = LiteralResolve(order, tags, true);
    const Outcome got = Resolve(order, tags, true);
    EXPECT_EQ(got.output, "N1 AREA.ONE\r\nN2 AREA.TWO\r\n") << lines;
    EXPECT_EQ(got.output, want.output) << lines;
    EXPECT_EQ(got.observed, want.observed) << lines;
  }
}

}  // namespace
}  // namespace vostel

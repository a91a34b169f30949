#include "learn/order_plan.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/ascii_text.h"
#include "base/fatal.h"
#include "learn/tag_placement.h"
#include "rt/words.h"
#include "writer/area_name.h"
#include "writer/mask.h"

namespace vostel {
namespace {

bool IsWild(char c) { return c == '*' || c == '?'; }

std::optional<std::string> Successor(std::string name) {
  try {
    UpdateAreaName(name);
    return name;
  } catch (const Fatal&) {
    return std::nullopt;
  }
}

// The pieces one after the other. (Appended piece by piece: GCC 12 sees an
// overlap that is not there in a concatenation that starts with a literal.)
std::string Joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::size_t LiteralBytes(std::string_view mask) {
  return static_cast<std::size_t>(
      std::count_if(mask.begin(), mask.end(), [](char c) { return !IsWild(c); }));
}

// What the tags of a run share, gathered one tag at a time: their common
// beginning and end, the columns where they agree, and the dotted words
// (".EU.") that stand inside every one of them. From it come the masks that
// place all of them, from the one of most literal bytes down to "*".
class Shape {
 public:
  void Add(std::string_view tag) {
    if (count_++ == 0) {
      first_ = tag;
      prefix_ = suffix_ = min_ = tag.size();
      columns_ = std::string(tag);
      for (std::size_t dot = tag.find('.'); dot != std::string_view::npos;) {
        std::size_t next = tag.find('.', dot + 1);
        if (next == std::string_view::npos) break;
        if (next > dot + 1) pieces_.emplace_back(tag.substr(dot, next - dot + 1));
        dot = next;
      }
      return;
    }
    std::string_view first = first_;
    std::size_t k = 0;
    while (k < prefix_ && k < tag.size() && tag[k] == first[k]) ++k;
    prefix_ = k;
    k = 0;
    while (k < suffix_ && k < tag.size() &&
           tag[tag.size() - 1 - k] == first[first.size() - 1 - k]) {
      ++k;
    }
    suffix_ = k;
    one_length_ = one_length_ && tag.size() == first.size();
    min_ = std::min(min_, tag.size());
    if (columns_.size() > tag.size()) columns_.resize(tag.size());
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (columns_[c] != tag[c]) columns_[c] = '?';
    }
    std::erase_if(pieces_, [&](const std::string& piece) {
      return tag.find(piece) == std::string_view::npos;
    });
  }

  std::size_t count() const { return count_; }

  // The masks that match every tag added, of most literal bytes first (on a
  // tie: the common beginning, the common end, both ends, a word inside),
  // each once, and "*" last: the common beginning and end, the two together
  // (the end from a dot on), a dotted word inside every tag (*.EU.*), and
  // the beginning and the end cut back to a dot. A single tag is its own
  // mask.
  std::vector<std::string> Masks() const {
    std::vector<std::string> masks;
    if (count_ == 1) {
      masks.push_back(first_);
      return masks;
    }
    std::string_view first = first_;
    const std::string_view prefix = first.substr(0, prefix_);
    const std::string_view suffix = first.substr(first.size() - suffix_);
    if (!prefix.empty()) masks.push_back(Joined({prefix, "*"}));
    if (!suffix.empty()) masks.push_back(Joined({"*", suffix}));
    if (std::string_view end = DottedEnd(); !prefix.empty() && !end.empty()) {
      masks.push_back(Joined({prefix, "*", end}));
    }
    for (const std::string& piece : pieces_) masks.push_back(Joined({"*", piece, "*"}));
    for (std::size_t k = prefix.size(); k > 1; --k) {
      if (prefix[k - 2] == '.') masks.push_back(Joined({prefix.substr(0, k - 1), "*"}));
    }
    for (std::size_t k = 1; k + 1 < suffix.size(); ++k) {
      if (suffix[k] == '.') masks.push_back(Joined({"*", suffix.substr(k)}));
    }
    std::stable_sort(masks.begin(), masks.end(), [](const std::string& a, const std::string& b) {
      return LiteralBytes(a) > LiteralBytes(b);
    });
    std::vector<std::string> once;
    for (std::string& mask : masks) {
      if (std::find(once.begin(), once.end(), mask) == once.end()) once.push_back(std::move(mask));
    }
    once.emplace_back("*");
    return once;
  }

  // The columns with "?" where the tags differ, up to the shortest of them:
  // tags of one length give the whole of it; else it ends after its last
  // column that they share, with "*". Empty without a "?", and where it
  // would begin with one (a mask tried on every tag).
  std::string Wild() const {
    std::string mask = columns_;
    if (!one_length_) {
      std::size_t keep = mask.size();
      while (keep > 0 && mask[keep - 1] == '?') --keep;
      mask.resize(keep);
      mask += '*';
    }
    if (mask.find('?') == std::string::npos || mask.front() == '?') return {};
    return mask;
  }

  // The literal bytes of the first of Masks().
  std::size_t Literals() const {
    if (count_ == 0) return 0;
    if (count_ == 1) return first_.size();
    std::size_t best = std::max(prefix_, suffix_);
    if (prefix_ > 0) best = std::max(best, prefix_ + DottedEnd().size());
    for (const std::string& piece : pieces_) best = std::max(best, piece.size());
    return best;
  }

 private:
  // The common end from its first dot on, where it leaves room for the
  // common beginning before it; else empty.
  std::string_view DottedEnd() const {
    std::string_view end = std::string_view(first_).substr(first_.size() - suffix_);
    std::size_t dot = end.find('.');
    if (dot == std::string_view::npos) return {};
    end.remove_prefix(dot);
    if (prefix_ + end.size() > min_) return {};
    return end;
  }

  std::size_t count_ = 0;
  std::string first_;
  std::size_t prefix_ = 0, suffix_ = 0, min_ = 0;
  bool one_length_ = true;
  std::string columns_;
  std::vector<std::string> pieces_;  // ".WORD." inside every tag
};

// Wishes [begin, end) placed by one line, under the mask `level` of those
// that match all of their tags (Shape::Masks).
struct Run {
  std::size_t begin = 0, end = 0;
  std::size_t level = 0;
  std::size_t levels = 1;
  std::string mask;
  bool literal = false;
  bool wild = false;  // the mask is the tags' columns with "?" instead
  bool tried_wild = false;
  // The first run it was cut from, or the first of those it joins: pieces
  // of one run are never joined again.
  std::size_t origin = 0;
  // Its mask was stepped down in the round before; how often such a step
  // lost areas of its own, counted over the runs it was cut from; whether a
  // step down was taken back, so that its mask stays.
  bool stepped = false;
  std::size_t lost_after_step = 0;
  bool settled = false;
  // Its tags' columns with "?" where they differ, once worked out.
  std::optional<std::string> wild_mask;
  std::size_t size() const { return end - begin; }
};

// Whether the run has a next mask that still holds a literal byte ("*", the
// last, takes every area that no other line does).
bool CanStepDown(const Run& run) { return !run.wild && !run.settled && run.level + 2 < run.levels; }

Shape ShapeOf(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
              std::size_t begin, std::size_t end) {
  Shape shape;
  for (std::size_t w = begin; w < end; ++w) shape.Add(tags[wishes[w].area]);
  return shape;
}

// The run's tags' columns with "?" where they differ (Shape::Wild), worked
// out once for the run.
const std::string& WildMask(std::span<const std::string_view> tags,
                            std::span<const OrderWish> wishes, Run& run) {
  if (!run.wild_mask) run.wild_mask = ShapeOf(tags, wishes, run.begin, run.end).Wild();
  return *run.wild_mask;
}

void SetMask(std::span<const std::string_view> tags, std::span<const OrderWish> wishes, Run& run) {
  std::vector<std::string> masks = ShapeOf(tags, wishes, run.begin, run.end).Masks();
  run.levels = masks.size();
  run.level = std::min(run.level, masks.size() - 1);
  run.mask = std::move(masks[run.level]);
  run.literal = run.size() == 1;
  run.wild = false;
}

Run MakeRun(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
            std::size_t begin, std::size_t end, std::size_t origin) {
  Run run;
  run.begin = begin;
  run.end = end;
  run.origin = origin;
  SetMask(tags, wishes, run);
  return run;
}

// The runs cut where the file's order or the name sequence breaks.
std::vector<Run> FirstRuns(std::span<const std::string_view> tags,
                           std::span<const OrderWish> wishes) {
  std::vector<std::pair<std::size_t, std::size_t>> cuts;
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    bool goes_on = false;
    if (w > 0 && wishes[w].area > wishes[w - 1].area) {
      std::optional<std::string> next = Successor(wishes[w - 1].name);
      goes_on = next && *next == wishes[w].name;
    }
    if (goes_on) {
      cuts.back().second = w + 1;
    } else {
      cuts.emplace_back(w, w + 1);
    }
  }
  std::vector<Run> runs;
  runs.reserve(cuts.size());
  for (auto [begin, end] : cuts) runs.push_back(MakeRun(tags, wishes, begin, end, runs.size()));
  return runs;
}

// Runs that go on in the file's order under the same mask as the one before
// were cut by a name alone: one line with a name-only line for that name
// places both (or under masks of which one holds the other's literal bytes:
// the one that matches both). Runs of one origin stay apart.
std::vector<Run> JoinRuns(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                          std::vector<Run> runs, bool literals = false) {
  std::vector<Run> merged;
  for (Run& run : runs) {
    // With `literals`: a run of one area and its neighbour, where the one
    // mask of both is the neighbour's.
    if (literals && !merged.empty() && merged.back().literal != run.literal &&
        merged.back().origin != run.origin &&
        wishes[run.begin].area > wishes[merged.back().end - 1].area) {
      Run both = MakeRun(tags, wishes, merged.back().begin, run.end,
                         std::min(merged.back().origin, run.origin));
      if (both.mask == (run.literal ? merged.back().mask : run.mask)) {
        merged.back() = std::move(both);
        continue;
      }
    }
    if (!merged.empty() && !merged.back().literal && !run.literal &&
        merged.back().origin != run.origin &&
        wishes[run.begin].area > wishes[merged.back().end - 1].area) {
      Run both = MakeRun(tags, wishes, merged.back().begin, run.end,
                         std::min(merged.back().origin, run.origin));
      const bool same = both.mask == run.mask && both.mask == merged.back().mask;
      if (same || (LiteralBytes(both.mask) > 0 &&
                   (both.mask == run.mask || both.mask == merged.back().mask))) {
        merged.back() = std::move(both);
        continue;
      }
    }
    merged.push_back(std::move(run));
  }
  return merged;
}

// Where to cut a run in two: the place that gives the pieces the most
// literal bytes, each piece's weighed by its areas.
std::size_t BestCut(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                    const Run& run) {
  std::vector<std::size_t> from_end(run.size() + 1, 0);
  Shape back;
  for (std::size_t w = run.end; w > run.begin + 1; --w) {
    back.Add(tags[wishes[w - 1].area]);
    from_end[w - 1 - run.begin] = back.Literals() * back.count();
  }
  Shape front;
  std::size_t best = run.begin + 1, best_score = 0;
  for (std::size_t w = run.begin + 1; w < run.end; ++w) {
    front.Add(tags[wishes[w - 1].area]);
    std::size_t score = front.Literals() * front.count() + from_end[w - run.begin];
    if (score > best_score) {
      best_score = score;
      best = w;
    }
  }
  return best;
}

std::string LineOf(const Run& run) { return run.mask; }

// The lists tried, judged by the converter's own placement (kept from one
// list to the next), and whether they end with the closing "*".
struct Judge {
  TagPlacement placement;
  bool closing_line;
  std::size_t closing_key;  // after every run's key (its first wish)
};

// Where the lines place each area: the index of its line (runs.size() for
// the closing "*"), or TagPlacement::kNowhere.
const std::vector<std::size_t>& Placement(Judge& judge, const std::vector<Run>& runs) {
  std::vector<TagPlacement::Line> lines;
  lines.reserve(runs.size() + 1);
  for (const Run& run : runs) lines.push_back(TagPlacement::Line{run.begin, LineOf(run)});
  if (judge.closing_line) lines.push_back(TagPlacement::Line{judge.closing_key, "*"});
  return judge.placement.Place(std::move(lines));
}

// How a plan made again mends what the usual mending mends slowly or not
// at all (a line that cannot step down, trimmed an area a round): an area
// that stands in a conflict in `stuck_rounds` rounds (0: never) is cut out
// of the run that wishes it, onto a line of its own; with `join_literals`,
// a line of one area joins the neighbour whose mask it leaves as it is,
// from the first lines on (a run whose names break at one area, renamed
// by a name-only line, stays one line; a piece cut off a run named on by a
// name-only line goes back under it); with `step_further`, a run whose
// mask stepped down and now loses areas, or takes some that no wish names,
// steps down again rather than being cut (the areas of a line of a dotted
// word inside, "*.EU.*", that share a longer beginning, "ZONE2.EU.", step
// past "ZONE2.*" to the word); with `cut_vague`, a run without a literal
// byte that loses areas to one with some is cut, however many areas it
// has (the lines of the file after a run renamed by a name-only line,
// joined to it by their names, "*", are cut off it, and it joins the run
// before under its mask).
struct Mending {
  unsigned stuck_rounds = 0;
  bool join_literals = false;
  bool step_further = false;
  bool cut_vague = false;
  bool again() const { return stuck_rounds > 0 || join_literals || step_further || cut_vague; }
};

// Mends the runs whose line places other areas than theirs or loses some of
// theirs, until none does: a run whose line takes another run's area tries
// its next mask, of fewer literal bytes; one that takes an area no wish
// names, or loses its own, is cut in two where its tags part. Bounded:
// after a number of rounds every run that is still wrong is cut into runs
// of one area each, whose lines are their tags. `rounds`: at least the
// rounds that found lines to mend.
std::vector<bool> Purify(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                         std::vector<Run>& runs, Judge& judge, const Mending& mending,
                         int& rounds) {
  constexpr int kCarefulRounds = 40;
  // Per area: its wish, and the rounds it stood in a conflict.
  std::vector<std::size_t> wish_of;
  std::vector<unsigned> conflict_rounds;
  if (mending.stuck_rounds > 0) {
    wish_of.assign(tags.size(), wishes.size());
    for (std::size_t w = 0; w < wishes.size(); ++w) wish_of[wishes[w].area] = w;
    conflict_rounds.assign(tags.size(), 0);
  }
  for (int round = 0;; ++round) {
    const std::vector<std::size_t>& placed = Placement(judge, runs);
    // Where a line places an area that another run wishes, one of the two
    // is wrong: the one of fewer areas is blamed, as the cheaper to mend; a
    // wrong mask of one run makes others look wrong too, so only the blamed
    // ones change.
    std::vector<std::size_t> run_of(tags.size(), runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      for (std::size_t w = runs[r].begin; w < runs[r].end; ++w) run_of[wishes[w].area] = r;
    }
    std::vector<bool> oks(runs.size(), true), takes(runs.size(), false), cut(runs.size(), false);
    std::vector<std::vector<std::size_t>> cut_out;  // per run, wishes to cut out
    if (mending.stuck_rounds > 0) cut_out.resize(runs.size());
    std::vector<bool> vague(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r)
      vague[r] = !runs[r].literal && LiteralBytes(runs[r].mask) == 0;
    // Whether a run has its mask with "?" still to try, which counts more
    // (worked out for the runs in a conflict only: a pass over the run).
    auto can_try_wild = [&](Run& run) {
      return !run.literal && !run.tried_wild &&
             LiteralBytes(WildMask(tags, wishes, run)) > LiteralBytes(run.mask);
    };
    for (std::size_t a = 0; a < tags.size(); ++a) {
      std::size_t owner = run_of[a], line = placed[a];
      if (owner == line) continue;
      if (line >= runs.size()) {  // lost to the closing line or to none
        if (owner < runs.size()) {
          oks[owner] = false;
          cut[owner] = true;
        }
        continue;
      }
      oks[line] = false;
      if (owner == runs.size()) {  // an area no wish names
        cut[line] = true;
        continue;
      }
      oks[owner] = false;
      const Run& o = runs[owner];
      const Run& l = runs[line];
      // The smaller run is blamed, as the cheaper to mend, unless it can
      // only be cut into many lines while the other has another mask to try
      // (its mask with "?" for an owner, its next mask for a taker).
      bool blame_owner = o.size() < l.size() || (o.size() == l.size() && l.literal);
      const bool owner_cheap = can_try_wild(runs[owner]);
      const bool taker_cheap = CanStepDown(l);
      constexpr std::size_t kFewToCut = 3;
      if (blame_owner && !owner_cheap && o.size() > kFewToCut && taker_cheap) blame_owner = false;
      if (!blame_owner && !taker_cheap && l.size() > kFewToCut && owner_cheap) blame_owner = true;
      // A run without a literal byte is likely lines of the file joined
      // by chance: to blame where it takes, and where it loses to a run not
      // much smaller than itself.
      if (vague[line] && !vague[owner]) blame_owner = false;
      if (vague[owner] && !vague[line] && o.size() <= 2 * l.size()) blame_owner = true;
      if (mending.cut_vague && vague[owner] && !vague[line]) blame_owner = true;
      if (l.literal) blame_owner = true;
      if (o.literal && !l.literal) blame_owner = false;
      if (mending.stuck_rounds > 0 && !o.literal && ++conflict_rounds[a] >= mending.stuck_rounds) {
        blame_owner = true;
        cut_out[owner].push_back(wish_of[a]);
      }
      (blame_owner ? cut[owner] : takes[line]) = true;
    }
    if (std::find(oks.begin(), oks.end(), false) == oks.end()) return oks;
    rounds = std::max(rounds, round + 1);
    const bool careful = round < kCarefulRounds;
    // When no blamed run can change, every run that is wrong does.
    bool blamed_can_change = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      blamed_can_change = blamed_can_change || (!runs[r].literal && (takes[r] || cut[r]));
    }
    std::vector<Run> next;
    bool changed = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      Run& run = runs[r];
      const bool stepped = std::exchange(run.stepped, false);
      // A mask stepped down that now loses areas, or takes some that no
      // wish names, is worse than the one before. The first time, the run
      // is cut as any other; where its pieces do it again, the cut only
      // trims an area a round and the pieces step down again, without end:
      // the mask before is taken back and kept, so that the other side of
      // its conflicts is blamed.
      if (stepped && cut[r]) ++run.lost_after_step;
      // Or, in a plan made again, the next mask is tried.
      if (mending.step_further && careful && stepped && cut[r] && CanStepDown(run)) {
        ++run.level;
        SetMask(tags, wishes, run);
        run.stepped = true;
        next.push_back(std::move(run));
        changed = true;
        continue;
      }
      if (careful && stepped && cut[r] && run.lost_after_step > 1) {
        --run.level;
        SetMask(tags, wishes, run);
        run.settled = true;
        next.push_back(std::move(run));
        changed = true;
        continue;
      }
      bool blamed = takes[r] || cut[r] || (!blamed_can_change && !oks[r]);
      if (oks[r] || run.literal || !blamed) {
        next.push_back(std::move(run));
        continue;
      }
      changed = true;
      if (!careful) {
        for (std::size_t w = run.begin; w < run.end; ++w)
          next.push_back(MakeRun(tags, wishes, w, w + 1, run.origin));
        continue;
      }
      if (takes[r] && !cut[r] && CanStepDown(run)) {
        ++run.level;
        SetMask(tags, wishes, run);
        run.stepped = true;
        next.push_back(std::move(run));
        continue;
      }
      // Areas in a conflict that lasts: each on a line of its own, the
      // rest of the run in the pieces between them.
      if (!cut_out.empty() && !cut_out[r].empty()) {
        std::vector<std::size_t>& at = cut_out[r];
        std::sort(at.begin(), at.end());
        std::size_t from = run.begin;
        auto piece = [&](std::size_t begin, std::size_t end) {
          if (begin == end) return;
          next.emplace_back(MakeRun(tags, wishes, begin, end, run.origin)).lost_after_step =
              run.lost_after_step;
        };
        for (std::size_t w : at) {
          piece(from, w);
          piece(w, w + 1);
          from = w + 1;
        }
        piece(from, run.end);
        continue;
      }
      // A run that loses areas of its own tries the mask with "?" where its
      // tags differ, which counts more, once.
      if (cut[r] && !run.tried_wild) {
        run.tried_wild = true;
        const std::string& wild = WildMask(tags, wishes, run);
        if (!wild.empty() && LiteralBytes(wild) > LiteralBytes(run.mask)) {
          run.mask = wild;
          run.wild = true;
          next.push_back(std::move(run));
          continue;
        }
      }
      std::size_t at = BestCut(tags, wishes, run);
      for (auto [begin, end] : {std::pair{run.begin, at}, std::pair{at, run.end}}) {
        Run& piece = next.emplace_back(MakeRun(tags, wishes, begin, end, run.origin));
        piece.lost_after_step = run.lost_after_step;
      }
    }
    runs = JoinRuns(tags, wishes, std::move(next), mending.join_literals);
    if (!changed) return oks;  // the runs as they were
  }
}

// Which runs the lines place alone: each of its areas under its own line,
// and no other area.
std::vector<bool> PlacedAlone(std::span<const std::string_view> tags,
                              std::span<const OrderWish> wishes, const std::vector<Run>& runs,
                              Judge& judge) {
  const std::vector<std::size_t>& placed = Placement(judge, runs);
  std::vector<std::size_t> run_of(tags.size(), runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    for (std::size_t w = runs[r].begin; w < runs[r].end; ++w) run_of[wishes[w].area] = r;
  }
  std::vector<bool> oks(runs.size(), true);
  for (std::size_t a = 0; a < tags.size(); ++a) {
    if (run_of[a] == placed[a]) continue;
    if (run_of[a] < runs.size()) oks[run_of[a]] = false;
    if (placed[a] < runs.size()) oks[placed[a]] = false;
  }
  return oks;
}

// One try of changes to runs that are all placed alone: each unit is one
// run or two that stand side by side, and maybe what replaces them.
struct Change {
  std::vector<Run> before;
  std::optional<Run> after;
};

std::vector<Run> Flattened(const std::vector<Change>& changes) {
  std::vector<Run> runs;
  for (const Change& change : changes) {
    if (change.after) {
      runs.push_back(*change.after);
    } else {
      runs.insert(runs.end(), change.before.begin(), change.before.end());
    }
  }
  return runs;
}

// Keeps the changes after which every run is still placed alone: a change
// whose run is not is taken back, until the rest hold (a new conflict always
// has a changed run on one side); true when any is kept.
bool KeepWhatHolds(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                   std::vector<Run>& runs, std::vector<Change> changes, Judge& judge) {
  constexpr int kTries = 8;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    bool any = false;
    for (const Change& change : changes) any = any || change.after.has_value();
    if (!any) return false;
    std::vector<Run> trial = Flattened(changes);
    std::vector<bool> oks = PlacedAlone(tags, wishes, trial, judge);
    if (std::find(oks.begin(), oks.end(), false) == oks.end()) {
      runs = std::move(trial);
      return true;
    }
    std::size_t at = 0;
    bool taken_back = false;
    for (Change& change : changes) {
      if (change.after) {
        // The trial held the change's one run in place of its runs before.
        if (!oks[at]) {
          change.after.reset();
          taken_back = true;
        }
        ++at;
      } else {
        at += change.before.size();
      }
    }
    if (!taken_back) break;
  }
  return false;  // the runs as they were
}

// Fewer and shorter lines for runs that are all placed alone, while the
// converter's placement still places each alone: neighbours in the file's
// order joined under the mask of what they share, masks cut back to the
// next of fewer bytes.
void Compact(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
             std::vector<Run>& runs, Judge& judge) {
  // Joins, pairs from the first run and from the second in turn, until two
  // in a row keep none (at most kJoinSteps); then masks cut back.
  constexpr int kJoinSteps = 6;
  int idle = 0;
  for (int step = 0; step < kJoinSteps && idle < 2; ++step) {
    std::vector<Change> changes;
    const std::size_t parity = static_cast<std::size_t>(step % 2);
    for (std::size_t r = 0; r < runs.size();) {
      // Neighbours whose names step on, so that the join needs no
      // name-only line.
      bool join = r % 2 == parity && r + 1 < runs.size() &&
                  wishes[runs[r + 1].begin].area > wishes[runs[r].end - 1].area &&
                  Successor(wishes[runs[r].end - 1].name) == wishes[runs[r + 1].begin].name;
      if (!join) {
        changes.push_back(Change{{runs[r]}, std::nullopt});
        ++r;
        continue;
      }
      Run both = MakeRun(tags, wishes, runs[r].begin, runs[r + 1].end,
                         std::min(runs[r].origin, runs[r + 1].origin));
      Change change{{runs[r], runs[r + 1]}, std::nullopt};
      if (LiteralBytes(both.mask) > 0) change.after = std::move(both);
      changes.push_back(std::move(change));
      r += 2;
    }
    idle = KeepWhatHolds(tags, wishes, runs, std::move(changes), judge) ? 0 : idle + 1;
  }
  std::vector<Change> changes;
  for (const Run& run : runs) {
    Change change{{run}, std::nullopt};
    if (CanStepDown(run)) {
      Run shorter = run;
      ++shorter.level;
      SetMask(tags, wishes, shorter);
      if (shorter.mask.size() < run.mask.size()) change.after = std::move(shorter);
    }
    changes.push_back(std::move(change));
  }
  KeepWhatHolds(tags, wishes, runs, std::move(changes), judge);
}

// The first `most` of the masks shorter than one tag that still match it,
// of fewest literal bytes first, each once: its beginning cut back to a dot
// (FIDO.EU.*), its end from a dot on (*.TALK), both (FIDO.*.TALK), a dotted
// word inside (*.EU.*). None without a literal byte. (A tag holds no
// wildcard, so each mask's literal bytes and length are known before it is
// written out: only the masks returned are.)
std::vector<std::string> CutBacks(std::string_view tag, std::size_t most) {
  const std::size_t n = tag.size();
  std::vector<std::size_t> dots;
  for (std::size_t i = 0; i < n; ++i) {
    if (tag[i] == '.') dots.push_back(i);
  }
  enum class Kind : std::uint8_t { kBeginning, kEnd, kWord, kBoth };
  struct Cut {
    std::size_t literals, order, from, to;  // the dots it cuts at
    Kind kind;
  };
  std::vector<Cut> cuts;
  for (std::size_t d : dots) {
    if (d + 1 < n) cuts.push_back(Cut{d + 1, cuts.size(), d, d, Kind::kBeginning});
    if (d > 0) cuts.push_back(Cut{n - d, cuts.size(), d, d, Kind::kEnd});
  }
  for (std::size_t i = 0; i < dots.size(); ++i) {
    for (std::size_t j = i + 1; j < dots.size(); ++j) {
      const std::size_t a = dots[i], b = dots[j];
      if (a > 0 && b + 1 < n) cuts.push_back(Cut{b - a + 1, cuts.size(), a, b, Kind::kWord});
      cuts.push_back(Cut{a + 1 + n - b, cuts.size(), a, b, Kind::kBoth});
    }
  }
  // Each mask is its literal bytes and one star, or two for a word inside.
  std::erase_if(cuts,
                [&](const Cut& c) { return c.literals + (c.kind == Kind::kWord ? 2 : 1) >= n; });
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
    return a.literals != b.literals ? a.literals < b.literals : a.order < b.order;
  });
  std::vector<std::string> once;
  for (const Cut& c : cuts) {
    if (once.size() == most) break;
    std::string mask;
    switch (c.kind) {
      case Kind::kBeginning:
        mask = Joined({tag.substr(0, c.from + 1), "*"});
        break;
      case Kind::kEnd:
        mask = Joined({"*", tag.substr(c.from)});
        break;
      case Kind::kWord:
        mask = Joined({"*", tag.substr(c.from, c.to - c.from + 1), "*"});
        break;
      case Kind::kBoth:
        mask = Joined({tag.substr(0, c.from + 1), "*", tag.substr(c.to)});
        break;
    }
    if (std::find(once.begin(), once.end(), mask) == once.end()) once.push_back(std::move(mask));
  }
  return once;
}

// For lines that take `over` bytes too many: masks cut back further, in
// steps, while the converter's placement still places every run alone. A
// run of one area tries the masks shorter than its tag, of fewest literal
// bytes first, until one holds; a longer run steps down its own masks
// while each holds. Stops once `over` bytes are saved; the bytes saved.
std::size_t Shorten(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                    std::vector<Run>& runs, Judge& judge, std::size_t over) {
  constexpr std::size_t kShortenSteps = 12;
  std::vector<std::vector<std::string>> cut_backs(runs.size());
  std::vector<std::size_t> tried(runs.size(), 0);
  std::vector<bool> done(runs.size(), false);
  for (std::size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].size() == 1) cut_backs[r] = CutBacks(runs[r].mask, kShortenSteps);
  }
  // The most that can be saved: a run of one area down to the shortest of
  // its masks to try, a longer one down to two bytes (a literal and a star).
  std::size_t can_save = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t size = runs[r].mask.size();
    if (runs[r].size() == 1) {
      std::size_t shortest = size;
      for (const std::string& mask : cut_backs[r]) shortest = std::min(shortest, mask.size());
      can_save += size - shortest;
    } else if (CanStepDown(runs[r]) && size > 2) {
      can_save += size - 2;
    }
  }
  if (can_save < over) return 0;
  std::size_t saved = 0;
  for (std::size_t step = 0; step < kShortenSteps && saved < over; ++step) {
    std::vector<Change> changes;
    std::vector<std::optional<std::string>> proposed(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Run& run = runs[r];
      Change& change = changes.emplace_back(Change{{run}, std::nullopt});
      if (done[r]) continue;
      if (run.size() == 1) {
        if (tried[r] == cut_backs[r].size()) {
          done[r] = true;
          continue;
        }
        Run shorter = run;
        shorter.mask = cut_backs[r][tried[r]++];
        change.after = std::move(shorter);
      } else if (CanStepDown(run)) {
        Run shorter = run;
        ++shorter.level;
        SetMask(tags, wishes, shorter);
        if (shorter.mask.size() < run.mask.size()) change.after = std::move(shorter);
      }
      if (change.after) {
        proposed[r] = change.after->mask;
      } else {
        done[r] = true;
      }
    }
    std::vector<std::size_t> sizes(runs.size());
    for (std::size_t r = 0; r < runs.size(); ++r) sizes[r] = runs[r].mask.size();
    KeepWhatHolds(tags, wishes, runs, std::move(changes), judge);
    bool any = false;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      if (!proposed[r]) continue;
      any = true;
      const bool kept = runs[r].mask == *proposed[r];
      if (kept) saved += sizes[r] - runs[r].mask.size();
      // The first cut-back of a one-area run that holds is its shortest;
      // a longer run that no longer holds keeps the mask before.
      if (runs[r].size() == 1 ? kept : !kept) done[r] = true;
    }
    if (!any) break;
  }
  return saved;
}

// A name that the areas at the end can start from: none of theirs steps into
// a wished name.
std::string RestName(std::span<const OrderWish> wishes, const std::vector<Run>& runs,
                     std::size_t rest_count) {
  std::unordered_set<std::string> prefixes;  // of the wished names that end in digits
  for (const Run& run : runs) {
    for (std::size_t w = run.begin; w < run.end; ++w) {
      std::string upper = Upper(wishes[w].name);
      std::size_t cut = upper.size();
      while (cut > 0 && upper[cut - 1] >= '0' && upper[cut - 1] <= '9') --cut;
      if (cut < upper.size()) prefixes.insert(upper.substr(0, cut));
    }
  }
  std::size_t digits = std::to_string(rest_count).size();
  for (const char* base : {"NEW", "N", "X", "Z"}) {
    for (char letter = '@'; letter <= 'Z'; ++letter) {
      std::string candidate = base;
      if (letter != '@') candidate += letter;
      if (candidate.size() + digits > kAreaNameMax) continue;
      if (!prefixes.contains(candidate)) return candidate + "1";
    }
  }
  return "NEW1";
}

}  // namespace

bool TagFitsOrderLine(std::string_view tag) {
  if (tag.empty() || tag.front() == '@' || tag.front() == ';') return false;
  for (char c : tag) {
    if (IsWordDelimiter(c) || IsWild(c) || c == '\r' || c == '\0') return false;
  }
  return true;
}

bool NameFitsOrderLine(std::string_view name) {
  if (name.empty() || name.size() > kAreaNameMax || name.front() == '\x03') return false;
  for (char c : name) {
    if (IsWordDelimiter(c) || c == '\r' || c == '\0') return false;
  }
  return Successor(std::string(name)).has_value();
}

namespace {

// The lines of the runs, their bytes, and what becomes of each wish.
OrderPlan PlanText(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                   const std::vector<Run>& runs, const std::vector<bool>& pure,
                   std::size_t wished_count, std::vector<std::size_t>& line_bytes) {
  OrderPlan plan;
  plan.fates.assign(wishes.size(), WishFate::kNoRoom);
  std::string expected = "1";
  bool before_pure = true;
  line_bytes.clear();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    std::string line = LineOf(run);
    const std::string& first = wishes[run.begin].name;
    if (!before_pure || first != expected) line += " " + first;
    plan.lines.push_back(line);
    line_bytes.push_back(line.size() + 1);
    // Names that do not step on from the one before: a name-only line of
    // the area's own tag names it, which no other line matches as well.
    for (std::size_t w = run.begin + 1; w < run.end; ++w) {
      if (Successor(wishes[w - 1].name) == wishes[w].name) continue;
      std::string& name_line = plan.lines.emplace_back("@");
      name_line.append(tags[wishes[w].area]).append(" ").append(wishes[w].name);
      line_bytes.back() += plan.lines.back().size() + 1;
    }
    plan.bytes += line_bytes.back();
    for (std::size_t w = run.begin; w < run.end; ++w) {
      plan.fates[w] = pure[r] ? WishFate::kKept : WishFate::kTangled;
    }
    expected = Successor(wishes[run.end - 1].name).value_or("");
    before_pure = pure[r];
  }
  if (wished_count < tags.size()) {
    plan.rest_name = RestName(wishes, runs, tags.size() - wished_count);
    plan.lines.push_back("* " + plan.rest_name);
    plan.bytes += plan.lines.back().size() + 1;
  }
  return plan;
}

// A plan, whether it was hard to make (the mending took many rounds, or
// lines were given up), whether it was left off (a plan made again that
// gives lines up: the first plan does no worse), and the bytes of its
// first lines, before any was cut back or given up.
struct Attempt {
  OrderPlan plan;
  bool troubled = false;
  bool left_off = false;
  std::size_t first_bytes = 0;
};

Attempt PlanWith(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                 std::size_t capacity, Judge& judge, const Mending& mending) {
  std::vector<Run> runs = JoinRuns(tags, wishes, FirstRuns(tags, wishes), mending.join_literals);
  std::size_t wished_count = wishes.size();
  // The mending's rounds from which a plan is hard: a list that the
  // benchmark's control files learn from takes at most 9; some lists that
  // take 12 come back much longer than they need.
  constexpr int kManyRounds = 12;
  int rounds = 0;
  bool troubled = false;
  std::size_t first_bytes = 0;
  std::vector<std::size_t> line_bytes;
  for (std::size_t round = 0;; ++round) {
    judge.closing_line = wished_count < tags.size();
    std::vector<bool> pure = Purify(tags, wishes, runs, judge, mending, rounds);
    troubled = troubled || rounds >= kManyRounds;
    // Lines that place their areas alone: fewer and shorter ones that
    // still do.
    const bool all_pure = std::find(pure.begin(), pure.end(), false) == pure.end();
    if (round == 0 && all_pure) {
      Compact(tags, wishes, runs, judge);
      pure.assign(runs.size(), true);
    }
    OrderPlan plan = PlanText(tags, wishes, runs, pure, wished_count, line_bytes);
    if (round == 0) first_bytes = plan.bytes;
    // Lines a little too long for the order list: masks cut back further.
    // Where that is not enough, the lines are given up from the runs as
    // they were.
    if (round == 0 && all_pure && plan.bytes > capacity) {
      std::vector<Run> shortened = runs;
      if (Shorten(tags, wishes, shortened, judge, plan.bytes - capacity) >= plan.bytes - capacity) {
        return {PlanText(tags, wishes, shortened, pure, wished_count, line_bytes), troubled, false,
                first_bytes};
      }
    }
    if (plan.bytes <= capacity) return {std::move(plan), troubled, false, first_bytes};
    troubled = true;
    if (mending.again()) return {OrderPlan{}, true, true, first_bytes};
    // Keeps the lines that fit with room for the closing line; the areas of
    // the others follow the rest.
    std::size_t room = capacity - std::min(capacity, std::size_t{3} + kAreaNameMax);
    std::size_t used = 0, keep = 0;
    while (keep < runs.size() && used + line_bytes[keep] <= room) used += line_bytes[keep++];
    // Each round gives up at least one line, and half of them when the
    // first rounds do not make the lines fit.
    if (keep == runs.size()) keep = runs.size() - 1;
    if (round >= 3) keep = std::min(keep, runs.size() / 2);
    runs.resize(keep);
    wished_count = 0;
    for (const Run& run : runs) wished_count += run.end - run.begin;
    // Wishes whose runs were given up stay in `wishes` but no run names them.
  }
}

std::size_t KeptCount(const OrderPlan& plan) {
  return static_cast<std::size_t>(
      std::count(plan.fates.begin(), plan.fates.end(), WishFate::kKept));
}

}  // namespace

OrderPlan PlanOrderList(std::span<const std::string_view> tags, std::span<const OrderWish> wishes,
                        std::size_t capacity) {
  Judge judge{TagPlacement(tags), false, wishes.size()};
  Attempt first = PlanWith(tags, wishes, capacity, judge, Mending{});
  if (!first.troubled) return std::move(first.plan);
  // Not planned again where the first lines take many times the order
  // list's bytes (each area on a line of its own, say): each plan again
  // would cost as much, and of the lists measured none that far over came
  // to fit.
  constexpr std::size_t kFarOver = 8;
  if (first.first_bytes > kFarOver * capacity) return std::move(first.plan);
  // The mending took many rounds, or fell back to lines of single tags, or
  // lines were given up: planned again with conflicts that last ended
  // sooner, with lines of one area joined back, and with masks stepped down
  // past one that makes a run worse, and with runs without a literal byte
  // cut where they lose areas, and the best plan kept
  // (most wishes kept, then fewest lines, then fewest bytes).
  OrderPlan best = std::move(first.plan);
  for (const Mending& mending :
       {Mending{8, false}, Mending{4, false}, Mending{0, true}, Mending{16, false},
        Mending{2, false}, Mending{0, false, true}, Mending{0, false, false, true}}) {
    Attempt attempt = PlanWith(tags, wishes, capacity, judge, mending);
    if (attempt.left_off) continue;
    OrderPlan& again = attempt.plan;
    const std::size_t kept = KeptCount(again), best_kept = KeptCount(best);
    const bool better = kept != best_kept ? kept > best_kept
                        : again.lines.size() != best.lines.size()
                            ? again.lines.size() < best.lines.size()
                            : again.bytes < best.bytes;
    if (better) best = std::move(again);
  }
  return best;
}

}  // namespace vostel

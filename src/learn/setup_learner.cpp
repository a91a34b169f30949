#include "learn/setup_learner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/fatal.h"
#include "base/group_id.h"
#include "base/keyword.h"
#include "base/limits.h"
#include "learn/area_exceptions.h"
#include "learn/block_match.h"
#include "learn/group_forms.h"
#include "learn/index_slots.h"
#include "learn/learn_state.h"
#include "learn/learned_check.h"
#include "learn/learned_text.h"
#include "learn/order_plan.h"
#include "learn/setup_run.h"
#include "learn/setup_text.h"
#include "rt/format.h"
#include "writer/area_name.h"

namespace vostel {
namespace {

// Why a name cannot be wished, or none.
std::optional<std::string> NameTrouble(std::string_view name) {
  if (name.empty()) return std::string("its MsgArea line has no name");
  // Empty and overlong names are told apart first, because NameFitsOrderLine refuses them too and
  // the reason below would be the wrong one for them.
  if (name.size() > kAreaNameMax) {
    return FormatToBuffer("its name \"%s\" has more than 9 characters, the most that vostel gives",
                          name);
  }
  // A name of 9 characters can still fail here: "ABCDEFGH9" would be followed by a name of 10
  // characters.
  if (!NameFitsOrderLine(name)) {
    return FormatToBuffer(
        "vostel cannot step on from its name \"%s\" (the next name would have more than 9 "
        "characters), and stops after the area that bears it",
        name);
  }
  return std::nullopt;
}

// The names of the blocks, each held once whatever its letters' case, as
// the commons' indexes in a table of index slots (a map of upper-case
// strings costs some 70 bytes a name).
class BlockNames {
 public:
  BlockNames(const LearnState& state, std::size_t most) : state_(state) {
    slots_.Reset(IndexSlots::SizeFor(most));
  }
  // The common whose block has the name of common `c`'s already, or none
  // when `c`'s name is new and now held.
  std::optional<std::size_t> Add(std::size_t c) {
    std::string_view name = NameOf(c);
    std::uint32_t& slot = slots_[slots_.Find(TextHash(name, true), [&](std::uint32_t held) {
      return EqualsIgnoringCase(NameOf(held), name);
    })];
    if (slot != IndexSlots::kFree) return slot;
    slot = static_cast<std::uint32_t>(c);
    if (!name.empty()) begins_[static_cast<unsigned char>(AsciiUpper(name[0]))] = true;
    return std::nullopt;
  }
  // Whether a name held begins with `letter` (a capital).
  bool AnyBeginsWith(char letter) const { return begins_[static_cast<unsigned char>(letter)]; }

 private:
  std::string_view NameOf(std::size_t c) const { return state_.BlockOf(state_.commons[c]).name; }
  const LearnState& state_;
  IndexSlots slots_;
  std::array<bool, 256> begins_{};
};

// A prefix of names that no name in `names` begins with.
std::string UnusedNamePrefix(const BlockNames& names) {
  for (char letter = 'T'; letter != 'S'; letter = letter == 'Z' ? 'A' : letter + 1) {
    if (!names.AnyBeginsWith(letter)) return std::string(1, letter);
  }
  return "T-";
}

// Of the areas vostel keeps that share a tag, those that one order line can
// place together as the control file has them: every area of the tag has a
// block, the blocks follow one another in the FastEcho file's order, and
// each name is the successor of the one before (NETMAIL 0 names them 0 and
// 1).
std::vector<bool> SharedTagRuns(const LearnState& state, const std::vector<bool>& shared_tag) {
  const std::size_t kept_count = state.kept_tags.size();
  std::vector<bool> together(kept_count, false);
  std::vector<std::size_t> common_of_kept(kept_count, kNoIndex);
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    if (state.commons[c].kept != kNoIndex32) common_of_kept[state.commons[c].kept] = c;
  }
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_tag;
  for (std::size_t k = 0; k < kept_count; ++k) {
    if (shared_tag[k]) by_tag[state.kept_tags[k]].push_back(k);
  }
  for (const auto& [tag, kept] : by_tag) {
    bool run = true;
    for (std::size_t i = 0; run && i < kept.size(); ++i) {
      std::size_t c = common_of_kept[kept[i]];
      run = c != kNoIndex && !state.HasTrouble(state.commons[c]) && !state.commons[c].named_by_tag;
      if (!run || i == 0) continue;
      std::size_t before = common_of_kept[kept[i - 1]];
      std::string name(state.BlockOf(state.commons[before]).name);
      run = c == before + 1 && NameFitsOrderLine(name);
      if (!run) continue;
      UpdateAreaName(name);
      run = name == state.BlockOf(state.commons[c]).name;
    }
    if (!run) continue;
    for (std::size_t k : kept) together[k] = true;
  }
  return together;
}

// The order: the blocks in the control file's order under their names.
void PlanOrder(LearnState& state) {
  const std::vector<std::string_view>& kept_tags = state.kept_tags;
  std::vector<bool> shared_tag(kept_tags.size(), false);
  {
    std::unordered_map<std::string_view, std::size_t> first;
    for (std::size_t k = 0; k < kept_tags.size(); ++k) {
      auto [it, added] = first.try_emplace(kept_tags[k], k);
      if (!added) shared_tag[k] = shared_tag[it->second] = true;
    }
  }
  std::vector<bool> together = SharedTagRuns(state, shared_tag);
  std::vector<OrderWish> wishes;
  std::vector<std::size_t> wish_common;
  BlockNames names(state, state.commons.size());
  for (std::size_t c = 0; c < state.commons.size(); ++c) {
    CommonBlock& common = state.commons[c];
    if (common.kept == kNoIndex32) continue;
    const SourceBlock& block = state.BlockOf(common);
    const AreaRec& area = state.AreaOf(common);
    if (!state.HasTrouble(common) && !common.named_by_tag) {
      if (std::optional<std::string> trouble = NameTrouble(block.name)) {
        state.SetTrouble(common, std::move(*trouble));
      }
    }
    if (!state.HasTrouble(common) && !TagFitsOrderLine(area.tag)) {
      state.SetTrouble(
          common, FormatToBuffer("its tag \"%s\" cannot stand as an order line's mask", area.tag));
    }
    if (!state.HasTrouble(common) && shared_tag[common.kept] && !together[common.kept]) {
      state.SetTrouble(
          common,
          FormatToBuffer(
              "another area of the FastEcho file has its tag \"%s\", and an order line places both "
              "together",
              area.tag));
    }
    if (state.HasTrouble(common)) continue;
    if (common.named_by_tag) {
      wish_common.push_back(c);
      continue;
    }
    if (std::optional<std::size_t> first = names.Add(c)) {
      state.SetTrouble(
          common,
          FormatToBuffer(
              "its name \"%s\" is that of the block of line %u, and vostel gives a name once",
              block.name, state.BlockOf(state.commons[*first]).line_number));
      continue;
    }
    common.named = true;
    wish_common.push_back(c);
  }
  // Blocks named by their tags get names that no line writes: numbers after
  // a prefix that no name of the control file begins with, one after the
  // other, so that a run of them is one line.
  state.name_prefix = UnusedNamePrefix(names);
  std::uint32_t number = 0;
  wishes.reserve(wish_common.size());
  for (std::size_t c : wish_common) {
    CommonBlock& common = state.commons[c];
    common.named = true;
    if (common.named_by_tag) common.name_number = ++number;
    wishes.push_back(OrderWish{common.kept, state.NameOf(common)});
  }
  OrderPlan plan = PlanOrderList(kept_tags, wishes);
  for (std::size_t w = 0; w < wishes.size(); ++w) {
    CommonBlock& common = state.commons[wish_common[w]];
    if (plan.fates[w] == WishFate::kNoRoom) {
      state.SetTrouble(common, "its line does not fit in the order list's 2048 bytes");
    } else if (plan.fates[w] == WishFate::kTangled) {
      state.SetTrouble(common, "another area has its tag, so that no order line places it alone");
    }
  }
  state.order_lines = std::move(plan.lines);
  state.named = std::move(wish_common);
}

// How many listed items the setup's head quotes.
constexpr std::size_t kHeadItemsMax = 100;

bool BeginsWithMark(std::string_view bytes) {
  return bytes.substr(0, LearnedControl::kByteOrderMark.size()) == LearnedControl::kByteOrderMark;
}

std::string WithoutMark(std::string bytes) {
  if (BeginsWithMark(bytes)) bytes.erase(0, LearnedControl::kByteOrderMark.size());
  return bytes;
}

}  // namespace

LearnedControl::LearnedControl(std::string bytes)
    : marked(BeginsWithMark(bytes)), file(WithoutMark(std::move(bytes))) {}

LearnedSetup LearnSetup(std::string control_bytes, std::string_view control_name,
                        std::string_view fastecho_bytes, std::string_view fastecho_name,
                        std::optional<AreaList> records) {
  if (control_bytes.empty()) FatalError("the control file is empty (%s)", control_name);
  if (control_bytes.find('\0') != std::string_view::npos) {
    FatalError("the control file is not a text file: it holds NUL bytes (%s)", control_name);
  }
  // The compiler reads a byte-order mark as part of the first line's first
  // word; vostel writes none. The rest is learned, and the mark listed.
  auto control = std::make_shared<const LearnedControl>(std::move(control_bytes));
  SourceText source = ReadSourceBlocks(control->file);
  if (source.blocks.empty()) {
    FatalError("the control file holds no MsgArea block (%s)", control_name);
  }
  if (!records) records = ReadEveryRecord(fastecho_bytes);
  LearnedSetup learned =
      LearnFromBlocks(source, control_name, fastecho_bytes, fastecho_name, std::move(*records));
  learned.control = std::move(control);
  if (learned.control->marked) {
    learned.listed.push_front(
        "line 1: the control file begins with a UTF-8 byte-order mark (EF BB BF), which the "
        "compiler reads as part of the line's first word; vostel writes no mark, and the setup "
        "is learned from the rest");
    std::string().swap(learned.text);
    learned.text = LearnedSetupText(control_name, fastecho_name, learned.listed, learned.notes,
                                    learned.summary, learned.body);
  }
  return learned;
}

LearnedSetup LearnFromBlocks(const SourceText& source, std::string_view control_name,
                             std::string_view fastecho_bytes, std::string_view fastecho_name,
                             AreaList records) {
  LearnState state(source);
  state.records = std::move(records);
  MatchBlocks(state);
  if (state.commons.empty()) {
    FatalError("no block of the control file is an area of the FastEcho file (%s)", control_name);
  }
  GatherGroups(state);
  LearnLevels(state);
  LearnForms(state);
  PlanOrder(state);
  LearnExceptions(state);
  std::string body = LearnedSetupBody(state, control_name);
  // What the check does not read is let go before it runs.
  state.ReleaseTemplateLines();
  std::vector<std::string>().swap(state.exception_lines);

  LearnedSetup learned;
  std::vector<std::string> extras = CheckLearnedBlocks(state, body, fastecho_bytes, learned);
  ListWhatDiffers(state, std::move(extras), learned);
  learned.records = std::make_shared<const AreaList>(std::move(state.records));
  learned.body = std::move(body);
  learned.text = LearnedSetupText(control_name, fastecho_name, learned.listed, learned.notes,
                                  learned.summary, learned.body);
  return learned;
}

std::string LearnedSetupText(std::string_view control_name, std::string_view fastecho_name,
                             const Listing& listed, const std::vector<std::string>& notes,
                             std::string_view summary, std::string_view body) {
  std::string head = LearnedSetupHead(control_name, fastecho_name, listed, notes, summary);
  std::string text;
  text.reserve(head.size() + body.size());
  return text.append(head).append(body);
}

std::string LearnedSetupHead(std::string_view control_name, std::string_view fastecho_name,
                             const Listing& listed, const std::vector<std::string>& notes,
                             std::string_view summary) {
  SetupText text;
  text.Comment("vostel setup learned by vostel-init from " + std::string(control_name) + " and " +
               std::string(fastecho_name) + ".");
  text.Comment("Every line of this file ends with CR LF; keep it so when you edit it.");
  text.Comment("vostel -c<this file> " + std::string(fastecho_name) +
               " msgarea.ctl writes the blocks again.");
  if (!listed.empty() || !notes.empty()) {
    text.Blank();
    text.Comment("What this setup does not reproduce, and why:");
    // A long listing is said whole on standard error; here its first items.
    std::size_t shown = std::min(listed.size(), kHeadItemsMax);
    for (std::size_t i = 0; i < shown; ++i) text.Comment(listed[i]);
    if (shown < listed.size()) {
      text.Comment(
          FormatToBuffer("... and %u more, listed on standard error when vostel-init "
                         "learned this setup",
                         listed.size() - shown));
    }
    for (const std::string& note : notes) text.Comment(note);
  }
  text.Comment(std::string(summary) + ".");
  return text.text();
}

}  // namespace vostel

// Exceptions at output: the one block whose mask fits an area's tag best, the
// filter that its keys apply to template and tail lines, and the lines that
// it adds after the template lines.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/line_sink.h"
#include "setup/setup.h"
#include "template/template_expand.h"
#include "writer/mask_set.h"

namespace vostel {

// The position of the first separator of an entry's text: a "|" that is not
// its first byte and does not follow a "%"; npos when there is none.
std::size_t FindSeparator(std::string_view text);

// With spaces, tabs and line feeds taken out of both, `key` is a leading part
// of `line`, ignoring the case of letters.
bool KeyMatches(std::string_view key, std::string_view line);

// One entry of a block, worked out once: its key (for "-", "*" and "$") and
// the line it adds (for "+", "*" and "$"), both still to be expanded.
struct PreparedEntry {
  std::unique_ptr<CompiledLine> key_with_tokens;  // rare: kept out of line
  std::string squeezed_key;  // a key without tokens, without white space, upper case
  std::optional<CompiledLine> added;
};

struct PreparedBlock {
  std::vector<PreparedEntry> entries;
  std::vector<std::size_t> keyed;  // the entries that have a key, in order
  // The first bytes of the keys without tokens; a key that is empty or has a
  // token can match a line of any first byte.
  std::bitset<256> leads;
  bool any_lead = false;
  std::string spare;  // where an added line is put together before it is compiled
};

PreparedBlock PrepareBlock(const ExceptionBlockView& block);
// PrepareBlock into `into`, in the room its entries had: a block used once
// is prepared where the one before it was, and kept by nobody.
void PrepareBlockInto(const ExceptionBlockView& block, PreparedBlock& into);

// Chooses the exception block of an area: the block with the highest literal
// count for its tag, the first on ties; none when no block's mask matches.
// Several threads may choose at once, each with a Matcher of its own.
class ExceptionSelector {
 public:
  explicit ExceptionSelector(const std::vector<ExceptionBlock>& blocks);
  explicit ExceptionSelector(const ExceptionList& blocks);
  bool empty() const { return masks_.size() == 0; }
  MaskSet::Matcher MakeMatcher() const { return MaskSet::Matcher(masks_); }
  std::optional<std::size_t> SelectIndex(std::string_view tag, MaskSet::Matcher& matcher) const;

 private:
  template <typename Blocks>
  void Build(const Blocks& blocks);

  MaskSet masks_;
  std::vector<std::size_t> block_of_mask_;  // the block that each distinct mask stands for
};

// True when a finished template or tail line is to be suppressed: the key of
// a "-", "*" or "$" entry, expanded for the area, matches it. Keys are
// expanded in entry order, up to the first that matches.
// `scratch` receives expanded keys.
bool FilterExpandedLine(const PreparedBlock& block, std::string_view line,
                        const ExpandContext& context, std::string& scratch);

// Expands and writes the lines that the block's "+", "*" and "$" entries
// add, each built where the output holds it.
void WriteExceptionLines(const PreparedBlock& block, const ExpandContext& context,
                         LineSink& output);

}  // namespace vostel

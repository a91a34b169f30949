/*
 * Stores texts in pages and describes each block and entry by numbers into those pages and into a
 * shared entry list. Writing goes through AddBlock and AddEntry, and push_back is the two
 * combined. Reading goes through views built on demand, which equality uses as well. A block's
 * entries are one contiguous run, so entries can be added to the newest block only.
 */
#include "setup/exception_list.h"

#include <algorithm>

namespace vostel {

ExceptionList::ExceptionList(std::initializer_list<ExceptionBlock> blocks) {
  for (const ExceptionBlock& block : blocks) push_back(block);
}

void ExceptionList::AddBlock(std::string_view mask) {
  std::uint64_t at = Keep(mask);
  // The block starts empty at the current end of the entry list; with 5 entries stored, its first
  // will be number 5.
  blocks_.push_back(Block{at, entries_.size(), static_cast<std::uint32_t>(mask.size()), 0});
}

// A block must have been added before, since the entry is counted to the last one.
void ExceptionList::AddEntry(char action, std::string_view text) {
  std::uint64_t at = Keep(text);
  entries_.push_back(Entry{at, static_cast<std::uint32_t>(text.size()), action});
  ++blocks_.back().entry_count;
}

void ExceptionList::push_back(const ExceptionBlock& block) {
  AddBlock(block.mask);
  for (const ExceptionEntry& entry : block.entries) AddEntry(entry.action, entry.text);
}

ExceptionBlockView ExceptionList::operator[](std::size_t b) const {
  const Block& block = blocks_[b];
  return ExceptionBlockView{TextAt(block.mask_at, block.mask_length),
                            ExceptionEntries(*this, block.first_entry, block.entry_count)};
}

bool ExceptionList::operator==(const ExceptionList& other) const {
  // Comparing the totals first settles many unequal lists without reading any text. Page positions
  // are not compared, as they depend on how the texts were filled in.
  if (size() != other.size() || entries_.size() != other.entries_.size()) return false;
  for (std::size_t b = 0; b < size(); ++b) {
    const ExceptionBlockView mine = (*this)[b];
    const ExceptionBlockView theirs = other[b];
    if (mine.mask != theirs.mask || mine.entries.size() != theirs.entries.size()) return false;
    for (std::size_t e = 0; e < mine.entries.size(); ++e) {
      const ExceptionEntryView a = mine.entries[e];
      const ExceptionEntryView z = theirs.entries[e];
      if (a.action != z.action || a.text != z.text) return false;
    }
  }
  return true;
}

std::uint64_t ExceptionList::Keep(std::string_view text) {
  // A text longer than a page (none of a setup line is) has a page of its
  // own, which the next text does not share.
  if (pages_.empty() || pages_.back().size() + text.size() > kPageSize) {
    pages_.emplace_back();
    pages_.back().reserve(std::max(kPageSize, text.size()));
  }
  std::string& page = pages_.back();
  // Page number and offset share one number. If page 0 holds 65530 bytes, a 10-byte text opens
  // page 1 and gets 65536, which TextAt splits into page 1, offset 0.
  std::uint64_t at = (pages_.size() - 1) * static_cast<std::uint64_t>(kPageSize) + page.size();
  page.append(text);
  return at;
}

}  // namespace vostel

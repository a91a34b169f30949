// The exception blocks of a setup, kept compactly: every mask and entry text
// in pages of text, each block and entry a few numbers into them. A block is
// read through a view; ExceptionBlock is the form in which one is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

struct ExceptionEntry {
  char action;  // one of "*+-$"
  std::string text;

  bool operator==(const ExceptionEntry&) const = default;
};

// One exception line with its continuation lines, as written.
struct ExceptionBlock {
  std::string mask;
  std::vector<ExceptionEntry> entries;

  bool operator==(const ExceptionBlock&) const = default;
};

// An entry as the list holds it; its text lies in the list.
struct ExceptionEntryView {
  char action;
  std::string_view text;
};

class ExceptionList;

// The entries of one block, in order.
class ExceptionEntries {
 public:
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  ExceptionEntryView operator[](std::size_t e) const;

 private:
  friend class ExceptionList;
  ExceptionEntries(const ExceptionList& list, std::size_t first, std::size_t count)
      : list_(&list), first_(first), count_(count) {}
  const ExceptionList* list_;
  std::size_t first_, count_;
};

// A block as the list holds it: views into the list, valid while it lives
// unchanged.
struct ExceptionBlockView {
  std::string_view mask;
  ExceptionEntries entries;
};

class ExceptionList {
 public:
  ExceptionList() = default;
  ExceptionList(
      std::initializer_list<ExceptionBlock> blocks);  // NOLINT(google-explicit-constructor)

  // A new block of `mask`, last; AddEntry gives it its entries in order.
  void AddBlock(std::string_view mask);
  void AddEntry(char action, std::string_view text);
  void push_back(const ExceptionBlock& block);

  std::size_t size() const { return blocks_.size(); }
  bool empty() const { return blocks_.empty(); }
  ExceptionBlockView operator[](std::size_t b) const;

  // The same blocks with the same masks and entries.
  bool operator==(const ExceptionList& other) const;

 private:
  friend class ExceptionEntries;
  // A page holds texts whole; a text is never longer than a setup line.
  static constexpr std::size_t kPageSize = 65536;

  struct Entry {
    std::uint64_t at;  // where its text begins: the page times kPageSize, and the place in it
    std::uint32_t length;
    char action;
  };
  struct Block {
    std::uint64_t mask_at;
    std::uint64_t first_entry;
    std::uint32_t mask_length;
    std::uint32_t entry_count;
  };

  // Keeps `text` in the last page, or a new one where it does not fit.
  std::uint64_t Keep(std::string_view text);
  std::string_view TextAt(std::uint64_t at, std::uint32_t length) const {
    return std::string_view(pages_[at / kPageSize]).substr(at % kPageSize, length);
  }

  std::vector<std::string> pages_;
  // Grown a piece at a time, without copies of what they hold already.
  std::deque<Entry> entries_;
  std::deque<Block> blocks_;
};

inline ExceptionEntryView ExceptionEntries::operator[](std::size_t e) const {
  const ExceptionList::Entry& entry = list_->entries_[first_ + e];
  return ExceptionEntryView{entry.action, list_->TextAt(entry.at, entry.length)};
}

}  // namespace vostel

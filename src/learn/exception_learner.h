// An area's differences from its group's template and tail as the entries of
// its exception block: the block's first lines that the template gives in
// order are kept, and so are its last lines that the tail gives; every other
// template and tail line is deleted by a key that matches it and no kept
// line, and the block's lines between are added in order ("*" where a
// deleted line's key begins the added line, else "+").
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template/template_expand.h"

namespace vostel {

struct LearnedException {
  std::vector<std::string> entries;    // as written in the setup file; none when nothing differs
  std::optional<std::string> failure;  // why no entries give the block
};

// A group's template and tail lines as the setup file holds them, compiled
// once for all the areas of the group.
class ExceptionForms {
 public:
  ExceptionForms(std::span<const std::string> template_lines,
                 std::span<const std::string> tail_lines);
  const std::vector<CompiledLine>& front() const { return front_; }
  const std::vector<CompiledLine>& back() const { return back_; }

 private:
  std::vector<CompiledLine> front_, back_;
};

// Learns the exceptions of one area after another: the room each takes is
// kept for the next, so that a run of areas learns without allocating.
class ExceptionLearner {
 public:
  ExceptionLearner();
  ~ExceptionLearner();
  ExceptionLearner(const ExceptionLearner&) = delete;
  ExceptionLearner& operator=(const ExceptionLearner&) = delete;

  // `block` the lines the area's block is to have, `block_sources` the same
  // lines as template lines (the area's values as tokens), which the added
  // lines are written as where they give the same bytes; none for literal
  // lines only.
  LearnedException Learn(const ExceptionForms& forms, std::span<const std::string_view> block,
                         std::span<const std::string_view> block_sources,
                         const ExpandContext& context);

 private:
  class Room;
  std::unique_ptr<Room> room_;
};

// ExceptionLearner().Learn, for one area.
LearnedException LearnException(const ExceptionForms& forms,
                                std::span<const std::string_view> block,
                                std::span<const std::string_view> block_sources,
                                const ExpandContext& context);

// The exception line (and its continuation lines) for an area's entries,
// each line within what a setup line holds (1021 characters before its CR LF); none when an entry
// alone is longer, or the entries pass the block's 4096 bytes.
std::optional<std::vector<std::string>> ExceptionLines(std::string_view mask,
                                                       const std::vector<std::string>& entries);
// Whether ExceptionLines gives lines for the entries, under any mask.
bool EntriesFitExceptionLines(const std::vector<std::string>& entries);

}  // namespace vostel

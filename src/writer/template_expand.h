// Template expansion: the %name% tokens of template, tail and exception lines
// replaced by the values of the area being written. Check-only mode validates
// the tokens of a line without looking up any value.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fastecho/area.h"

namespace vostel {

// What output mode reads: the area, the access levels of the groups and the
// Maximus name that the area receives.
struct ExpandContext {
  const AreaRec& area;
  const std::array<std::string, 32>& access;
  std::string_view area_name;
};

// A line split once into literal runs and tokens, for expanding it for many
// areas. A line with an unmatched "%" or an unknown token keeps the pieces
// before it and the message, which expanding raises at that place.
class CompiledLine {
 public:
  explicit CompiledLine(std::string_view line);
  // The message of the line's first bad token, if it has one.
  const std::optional<std::string>& error() const { return error_; }
  // The line when it holds no token: it is written as it stands.
  const std::string* literal() const {
    return pieces_.size() <= 1 && !error_ && (pieces_.empty() || pieces_[0].token == 0) ? &text_
                                                                                        : nullptr;
  }
  void ExpandInto(const ExpandContext& context, std::string& out) const;
  // The most bytes the line can expand to for the context.
  std::size_t Bound(const ExpandContext& context) const;
  // Expands into `room`, which holds at least Bound() bytes; the end.
  char* ExpandTo(const ExpandContext& context, char* room) const;

 private:
  struct Piece {
    unsigned token;  // 0 for a literal run
    std::size_t offset, length;
  };
  // Every value but the strings of the area, the area name and the access
  // level has at most this many bytes.
  static constexpr std::size_t kValueMax = 63;

  std::string text_;
  std::vector<Piece> pieces_;
  std::optional<std::string> error_;
  std::size_t literal_bytes_ = 0;
  std::size_t value_tokens_ = 0;
  std::size_t name_tokens_ = 0;
};

// Ends the run with "misplaced '%'" or "unknown token (%s)" when a token of
// `line` is unmatched or unknown.
void CheckTemplateLine(std::string_view line);

// The finished line. Values are copied verbatim and never expanded again.
std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context);

}  // namespace vostel

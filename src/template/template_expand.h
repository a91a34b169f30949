// Folder template/: the template language (token table, compiled lines,
// expansion and the check-only mode), used by the setup reader to check the
// lines it stores and by the writer to expand them. Uses rt/ and base/.
//
// Template expansion: the %name% tokens of template, tail and exception lines
// replaced by the values of the area being written. Check-only mode validates
// the tokens of a line without looking up any value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/area.h"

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
  struct Piece {
    std::uint32_t token;  // 0 for a literal run of the line's text
    std::uint32_t offset, length;
  };

  explicit CompiledLine(std::string_view line);
  // Compiles `line` in place of the one held, in the room that one had.
  void Assign(std::string_view line);
  const std::string& text() const { return text_; }
  const std::vector<Piece>& pieces() const { return pieces_; }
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
  std::string text_;
  std::vector<Piece> pieces_;
  std::optional<std::string> error_;
  std::size_t literal_bytes_ = 0;
  std::size_t value_tokens_ = 0;
  std::size_t name_tokens_ = 0;
};

// The most bytes that one token other than %areanum% expands to for the
// context; %areanum% expands to the area name.
std::size_t ValueBound(const ExpandContext& context);
bool IsAreaNameToken(unsigned token);
// Whether expanding the token can end the run (an area type or storage type
// that has no word).
bool TokenCanFail(unsigned token);
// Writes the value of a token at `at`, which has room for it; the end.
char* ExpandTokenTo(unsigned token, const ExpandContext& context, char* at);

// Ends the run with "misplaced '%'" or "unknown token (%s)" when a token of
// `line` is unmatched or unknown.
void CheckTemplateLine(std::string_view line);

// The finished line. Values are copied verbatim and never expanded again.
std::string ExpandTemplateLine(std::string_view line, const ExpandContext& context);

// Whether ExpandTemplateLine(line, context) is `text`, found without making
// the expansion; it ends the run where that does.
bool ExpandsTo(std::string_view line, const ExpandContext& context, std::string_view text);

}  // namespace vostel

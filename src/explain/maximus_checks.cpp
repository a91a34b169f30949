#include "explain/maximus_checks.h"

#include <algorithm>
#include <optional>

#include "base/keyword.h"
#include "rt/format.h"

namespace vostel {
namespace {

constexpr std::size_t kSplitLength = 120;  // lines this long or longer are split
constexpr std::size_t kNameMax = 64;

constexpr std::string_view kStyleWords[] = {
    "Squish", "*.MSG", "Pub",   "Pvt",    "Echo",         "EchoMail", "Net",
    "Matrix", "Conf",  "Loc",   "Local",  "ReadOnly",     "HiBit",    "HighBit",
    "Anon",   "Alias", "Audit", "Hidden", "NoNameKludge", "RealName", "Attach"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The value of `block` that holds the byte at `at` of `line`, where that
// byte cuts the line; none when the line's own text holds it.
const char* ValueCutting(const WrittenBlock& block, std::string_view line, std::size_t at) {
  const std::pair<const char*, std::string_view> values[] = {{"description", block.desc},
                                                             {"tag", block.tag},
                                                             {"path", block.path},
                                                             {"access level", block.access},
                                                             {"area name", block.name}};
  for (const auto& [what, value] : values) {
    if (value.find_first_of(";%") == std::string_view::npos) continue;
    for (std::size_t q = line.find(value); q != std::string_view::npos && q <= at;
         q = line.find(value, q + 1)) {
      if (at < q + value.size()) return what;
    }
  }
  return nullptr;
}

// The block that a MsgArea line opened and no End line has closed yet.
struct OpenBlock {
  std::size_t block;
  std::uint64_t line;
  std::string text;
  bool acs = false;
};

class Reader {
 public:
  explicit Reader(std::span<const WrittenBlock> blocks)
      : blocks_(blocks), warnings_(blocks.size()), has_msgarea_(blocks.size()) {}

  void Line(std::size_t block, std::uint64_t number, std::string_view line) {
    if (line.size() >= kSplitLength) {
      Warn(block, "long-line", number, line,
           FormatToBuffer("the line has %u characters: Maximus splits lines of 120 characters or "
                          "more and reads the rest as a line of its own",
                          line.size()));
    }
    std::size_t cut = line.find_first_of(";%");
    std::string_view read = line.substr(0, cut);
    if (cut != std::string_view::npos) {
      if (const char* what = ValueCutting(blocks_[block], line, cut)) {
        Warn(block, "cut", number, line,
             FormatToBuffer("the %s holds \"%c\": Maximus cuts the line there and reads \"%s\"",
                            what, line[cut], read));
      }
    }
    std::vector<std::string_view> words = Words(read);
    if (words.empty()) return;
    std::string_view keyword = words[0];
    if (EqualsIgnoringCase(keyword, "MsgArea")) {
      if (open_) Close(/*ended=*/false, /*last=*/false);
      open_ = OpenBlock{block, number, std::string(line)};
      has_msgarea_[block] = true;
      CheckName(block, number, line, words);
    } else if (EqualsIgnoringCase(keyword, "End")) {
      if (open_) Close(/*ended=*/true, /*last=*/false);
    } else if (!open_) {
      return;
    } else if (EqualsIgnoringCase(keyword, "ACS")) {
      open_->acs = true;
    } else if (EqualsIgnoringCase(keyword, "Style")) {
      CheckStyle(block, number, line, words);
    } else if (EqualsIgnoringCase(keyword, "Path") && words.size() < 2) {
      Warn(block, "empty-path", number, line,
           "the Path is empty: Maximus keeps the area's messages in the BBS's current directory");
    }
  }

  // The end of the file; `first_lines` gives each block's first line.
  std::vector<std::vector<Warning>> Finish(const std::vector<std::uint64_t>& first_lines,
                                           const std::vector<std::string_view>& first_texts) {
    if (open_) Close(/*ended=*/false, /*last=*/true);
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      if (has_msgarea_[b]) continue;
      Warn(b, "no-msgarea", first_lines[b], first_texts[b],
           "the area's lines hold no MsgArea line: Maximus does not see an area here");
    }
    for (std::vector<Warning>& list : warnings_) {
      std::stable_sort(list.begin(), list.end(),
                       [](const Warning& a, const Warning& b) { return a.line < b.line; });
    }
    return std::move(warnings_);
  }

 private:
  void Warn(std::size_t block, std::string_view check, std::uint64_t line, std::string_view text,
            std::string message) {
    warnings_[block].push_back(Warning{check, line, std::string(text), std::move(message)});
  }

  void Close(bool ended, bool last) {
    const OpenBlock& b = *open_;
    if (!b.acs) {
      Warn(b.block, "no-acs", b.line, b.text,
           "the block has no ACS line: Maximus requires one, yet compiles the area without it "
           "and without a message");
    }
    if (!ended) {
      Warn(b.block, "no-end", b.line, b.text,
           last ? "the last block has no End line: Maximus accepts it without a message"
                : "the block has no End line: at the next MsgArea line Maximus reports it and "
                  "reads the next block into this one");
    }
    open_.reset();
  }

  void CheckName(std::size_t block, std::uint64_t number, std::string_view line,
                 const std::vector<std::string_view>& words) {
    if (words.size() < 2) {
      Warn(block, "name", number, line, "the MsgArea line has no name: Maximus rejects the area");
    } else if (words[1].find('.') != std::string_view::npos) {
      Warn(block, "name", number, line,
           FormatToBuffer("Maximus rejects the area name \"%s\": a name may not hold \".\"",
                          words[1]));
    } else if (words[1].size() > kNameMax) {
      Warn(block, "name", number, line,
           FormatToBuffer("Maximus rejects the area name \"%s\": it has %u characters, more "
                          "than 64",
                          words[1], words[1].size()));
    }
  }

  void CheckStyle(std::size_t block, std::uint64_t number, std::string_view line,
                  const std::vector<std::string_view>& words) {
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (EqualsIgnoringCase(words[i], "matrix")) {
        if (blocks_[block].netmail) continue;
        Warn(block, "matrix", number, line,
             FormatToBuffer("Maximus reads the Style word \"%s\" as the netmail style Net: the "
                            "area becomes a netmail area",
                            words[i]));
      } else if (FindKeyword(words[i], kStyleWords) == 0) {
        Warn(block, "style", number, line,
             FormatToBuffer("Maximus does not know the Style word \"%s\": it reports it and "
                            "passes over it",
                            words[i]));
      }
    }
  }

  std::span<const WrittenBlock> blocks_;
  std::vector<std::vector<Warning>> warnings_;
  std::vector<bool> has_msgarea_;
  std::optional<OpenBlock> open_;
};

}  // namespace

std::vector<std::vector<Warning>> CheckControlFile(std::string_view file,
                                                   std::span<const WrittenBlock> blocks) {
  Reader reader(blocks);
  std::vector<std::uint64_t> first_lines(blocks.size(), 0);
  std::vector<std::string_view> first_texts(blocks.size());
  std::vector<bool> started(blocks.size());
  std::size_t b = 0;
  std::uint64_t number = 1;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t eol = file.find("\r\n", pos);
    std::size_t next = eol == std::string_view::npos ? file.size() : eol + 2;
    if (eol == std::string_view::npos) eol = file.size();
    // Blocks that end before this line have no more lines; an empty one
    // stands where this line does.
    while (b < blocks.size() && blocks[b].end <= pos) {
      if (!started[b]) first_lines[b] = number;
      ++b;
    }
    if (b < blocks.size()) {
      std::string_view line = file.substr(pos, eol - pos);
      if (!started[b]) {
        started[b] = true;
        first_lines[b] = number;
        first_texts[b] = line;
      }
      reader.Line(b, number, line);
    }
    pos = next;
    ++number;
  }
  for (; b < blocks.size(); ++b) {
    if (!started[b]) first_lines[b] = number;
  }
  return reader.Finish(first_lines, first_texts);
}

}  // namespace vostel

#include "maximus/control_file.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "base/keyword.h"
#include "rt/format.h"

namespace vostel {
namespace {

// The most bytes the compiler reads at once, its line end included.
constexpr std::size_t kTopLevelRead = 254;
constexpr std::size_t kBlockRead = 119;
// Statements that go word by word see the keyword and 15 words more.
constexpr std::size_t kBlockWords = 16;
// The room of one area's strings, each with one byte more.
constexpr std::size_t kAreaHeap = 2048;
constexpr char kCtrlZ = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Calls `word` with each word of `text`, at most `limit` of them.
template <typename F>
void ForEachWord(std::string_view text, std::size_t limit, F word) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < text.size() && n < limit;) {
    while (i < text.size() && IsDelimiter(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
    if (i > start) {
      word(text.substr(start, i - start));
      ++n;
    }
  }
}

// The words of `text`, at most `limit` of them, into `words` (whose memory
// is kept for the next piece).
void WordsInto(std::string_view text, std::size_t limit, std::vector<std::string_view>& words) {
  words.clear();
  ForEachWord(text, limit, [&words](std::string_view w) { words.push_back(w); });
}

// The same in a vector of their own, with room for the few words of a
// usual line from the start.
std::vector<std::string_view> WordsOf(std::string_view text, std::size_t limit) {
  constexpr std::size_t kUsualWords = 8;
  std::vector<std::string_view> words;
  words.reserve(std::min(limit, kUsualWords));
  ForEachWord(text, limit, [&words](std::string_view w) { words.push_back(w); });
  return words;
}

// `text` from the first byte of its word `n` (1-based) on; empty when it has
// fewer words.
std::string_view FromWord(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t w = 1;; ++w) {
    while (i < text.size() && IsDelimiter(text[i])) ++i;
    if (i >= text.size()) return {};
    if (w == n) return text.substr(i);
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
  }
}

// `read` from the first byte of its second word on, found by the words
// already split from it (as FromWord(read, 2) finds it).
std::string_view FromSecondWord(std::string_view read, const std::vector<std::string_view>& words) {
  if (words.size() < 2) return {};
  return read.substr(static_cast<std::size_t>(words[1].data() - read.data()));
}

// A leading integer as C reads it (blanks, a sign, digits; else 0), modulo
// 65536.
std::uint16_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = (value * 10 + static_cast<std::uint32_t>(text[i] - '0')) & 0xFFFFu;
  }
  if (negative) value = (0x10000u - value) & 0xFFFFu;
  return static_cast<std::uint16_t>(value);
}

// How a block statement's words become the area's values.
enum class Filter : std::uint8_t {
  kValue,     // the value, stored as is
  kPath,      // the value, spaces off its end and a delimiter added
  kOwner,     // the value, at most 4 characters (not among the area's strings)
  kOrigin,    // two addresses and the text after them
  kPair,      // two words: MenuName, Barricade
  kOverride,  // menu, option, access, letter
  kStyle,     // words that add up
  kRenum,     // Max or Days and a number
  kNone,      // nothing: App
};

// One row per block statement: its word, the statement, where its value
// goes, how it is filtered, and whether its strings take room on the area's
// heap.
struct StatementRow {
  std::string_view word;
  std::optional<BlockValue> MsgAreaBlock::*into;
  Statement statement;
  Filter filter;
  bool heap;
};

const StatementRow kBlockStatements[] = {
    {"ACS", &MsgAreaBlock::acs, Statement::kAcs, Filter::kValue, true},
    {"Path", &MsgAreaBlock::path, Statement::kPath, Filter::kPath, true},
    {"Tag", &MsgAreaBlock::tag, Statement::kTag, Filter::kValue, true},
    {"Desc", &MsgAreaBlock::desc, Statement::kDesc, Filter::kValue, true},
    {"Description", &MsgAreaBlock::desc, Statement::kDesc, Filter::kValue, true},
    {"Origin", nullptr, Statement::kOrigin, Filter::kOrigin, true},
    {"Owner", &MsgAreaBlock::owner, Statement::kOwner, Filter::kOwner, false},
    {"MenuName", nullptr, Statement::kMenuName, Filter::kPair, true},
    {"Override", nullptr, Statement::kOverride, Filter::kOverride, true},
    {"Style", nullptr, Statement::kStyle, Filter::kStyle, false},
    {"Renum", nullptr, Statement::kRenum, Filter::kRenum, false},
    {"Barricade", nullptr, Statement::kBarricade, Filter::kPair, true},
    {"App", nullptr, Statement::kApp, Filter::kNone, false},
    {"Application", nullptr, Statement::kApp, Filter::kNone, false},
    {"AttachPath", &MsgAreaBlock::attach_path, Statement::kAttachPath, Filter::kValue, true},
};

const StatementRow* RowOf(Statement statement) {
  for (const StatementRow& row : kBlockStatements) {
    if (row.statement == statement) return &row;
  }
  return nullptr;
}

const StatementRow* RowNamed(std::string_view word) {
  for (const StatementRow& row : kBlockStatements) {
    // The length first: most rows are passed over without a call.
    if (word.size() == row.word.size() && EqualsIgnoringCase(word, row.word)) return &row;
  }
  return nullptr;
}

// The top-level statements that have a keyword of their own.
constexpr std::pair<Statement, std::string_view> kTopLevelKeywords[] = {
    {Statement::kMsgArea, "MsgArea"},
    {Statement::kMsgDivisionBegin, "MsgDivisionBegin"},
    {Statement::kMsgDivisionEnd, "MsgDivisionEnd"},
    {Statement::kInclude, "Include"},
    {Statement::kFileArea, "FileArea"},
    {Statement::kEnd, "End"},
};

// The sections of the main control file, read by their own rules to their End.
constexpr std::string_view kMainSections[] = {
    "System", "Access",  "Equipment", "Matrix", "Colour",   "Color", "Colours",
    "Colors", "Session", "Language",  "Reader", "Protocol", "Menu",
};

constexpr std::string_view kIgnoredAtTopLevel[] = {
    "Version14", "Version17", "App", "Application", "Max20Area",
};

// File divisions: counted as lines, no message area.
constexpr std::string_view kFileDivisions[] = {"FileDivisionBegin", "FileDivisionEnd"};

struct StyleEntry {
  std::string_view word;
  StyleWord meaning;
};

const StyleEntry kStyleTable[] = {
    {"Pvt", {style::kPvt, {}}},
    {"Private", {style::kPvt, {}}},
    {"Pub", {style::kPub, {}}},
    {"Public", {style::kPub, {}}},
    {"ReadOnly", {style::kReadOnly, {}}},
    {"HiBit", {style::kHiBit, {}}},
    {"HighBit", {style::kHiBit, {}}},
    {"Net", {style::kNet, {}}},
    {"Matrix", {style::kNet, {}}},
    {"Echo", {style::kEcho, {}}},
    {"EchoMail", {style::kEcho, {}}},
    {"Conf", {style::kConf, {}}},
    {"Conference", {style::kConf, {}}},
    {"Loc", {0, {}}},
    {"Local", {0, {}}},
    {"Anon", {style::kAnon, {}}},
    {"Anonymous", {style::kAnon, {}}},
    {"NoNameKludge", {style::kNoNameKludge, {}}},
    {"RealName", {style::kRealName, {}}},
    {"Alias", {style::kAlias, {}}},
    {"Audit", {style::kAudit, {}}},
    {"Hidden", {style::kHidden, {}}},
    {"Attach", {style::kAttach, {}}},
    {"NoMailCheck", {style::kNoMailCheck, {}}},
    {"Squish", {0, Storage::kSquish}},
    {"*.MSG", {0, Storage::kSdm}},
    {"SDM", {0, Storage::kSdm}},
};

}  // namespace

std::string_view StatementKeyword(Statement statement) {
  for (const auto& [top, word] : kTopLevelKeywords) {
    if (top == statement) return word;
  }
  const StatementRow* row = RowOf(statement);
  return row ? row->word : std::string_view();
}

std::optional<StyleWord> LookUpStyleWord(std::string_view word) {
  for (const StyleEntry& entry : kStyleTable) {
    if (word.size() == entry.word.size() && EqualsIgnoringCase(word, entry.word)) {
      return entry.meaning;
    }
  }
  return std::nullopt;
}

OriginAddress ReadOriginAddress(std::string_view word) {
  OriginAddress address;
  address.word = word;
  if (!word.empty() && word[0] == '.') {
    address.is_default = true;
    return address;
  }
  std::size_t colon = word.find(':');
  std::size_t slash = word.find('/');
  std::string_view rest = word;
  if (colon != std::string_view::npos) {
    address.zone = LeadingNumber(rest);
    rest = rest.substr(colon + 1);
  }
  if (slash != std::string_view::npos && !rest.empty()) {
    address.net = LeadingNumber(rest);
    std::size_t s = rest.find('/');
    rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
  }
  address.node = LeadingNumber(rest);
  std::size_t digits = 0;
  while (digits < rest.size() && (IsDigit(rest[digits]) || (digits == 0 && rest[0] == '-'))) {
    ++digits;
  }
  if (digits < rest.size() && rest[digits] == '.')
    address.point = LeadingNumber(rest.substr(digits + 1));
  return address;
}

namespace {

// What the compiler keeps of a Path line's value: trailing spaces (not tabs)
// dropped, then a delimiter added unless one ends it; "Path" and a blank
// alone keeps the delimiter alone.
struct PathKept {
  std::string stored;
  bool blanks_only = false;  // the delimiter alone, from "Path" and a blank
  bool ends_in_tab = false;  // the value ends in a tab, which is kept
};

PathKept KeptPath(const ControlPiece& piece, char delimiter) {
  PathKept kept;
  kept.stored = std::string(piece.value);
  while (!kept.stored.empty() && kept.stored.back() == ' ') kept.stored.pop_back();
  kept.blanks_only = piece.value.empty() && piece.keyword.data() + piece.keyword.size() <
                                                piece.read.data() + piece.read.size();
  kept.ends_in_tab = !kept.stored.empty() && kept.stored.back() == '\t';
  if (kept.blanks_only) {
    kept.stored.assign(1, delimiter);
  } else if (!kept.stored.empty() && kept.stored.back() != delimiter) {
    kept.stored.push_back(delimiter);
  }
  return kept;
}

std::string_view WordOf(const ControlPiece& piece, std::size_t i) {
  return i < piece.words.size() ? piece.words[i] : std::string_view();
}

// Whether an Override line is kept: it has a menu and an access level.
bool OverrideKept(const ControlPiece& piece) {
  return !WordOf(piece, 1).empty() && !WordOf(piece, 3).empty();
}

// What a block statement gives the area: the one rule that the reader and
// the blocks read again from their pieces share.
void Apply(MsgAreaBlock& block, const StatementRow& row, const ControlPiece& piece,
           std::size_t index, char delimiter) {
  if (row.into) block.*row.into = BlockValue{piece.value, index};
  switch (row.filter) {
    case Filter::kValue:
    case Filter::kOwner:
    case Filter::kNone:
      break;
    case Filter::kPath:
      block.stored_path = KeptPath(piece, delimiter).stored;
      break;
    case Filter::kOrigin: {
      MsgAreaBlock::Origin origin;
      origin.piece = index;
      origin.primary = ReadOriginAddress(WordOf(piece, 1));
      origin.seenby = ReadOriginAddress(WordOf(piece, 2));
      origin.text = FromWord(piece.value, 3);
      block.origin = origin;
      break;
    }
    case Filter::kPair:
      (row.statement == Statement::kMenuName ? block.menu_name : block.barricade) =
          MenuPair{WordOf(piece, 1), WordOf(piece, 2), index};
      break;
    case Filter::kOverride:
      if (OverrideKept(piece)) {
        block.overrides.push_back(OverrideLine{WordOf(piece, 1), WordOf(piece, 2), WordOf(piece, 3),
                                               WordOf(piece, 4).substr(0, 1), index});
      }
      break;
    case Filter::kStyle:
      block.style_pieces.push_back(index);
      for (std::size_t i = 1; i < piece.words.size(); ++i) {
        std::optional<StyleWord> meaning = LookUpStyleWord(piece.words[i]);
        if (!meaning) continue;
        block.style |= meaning->bits;
        if (meaning->storage) block.storage = *meaning->storage;
      }
      break;
    case Filter::kRenum:
      if (EqualsIgnoringCase(WordOf(piece, 1), "Max")) {
        block.renum_max = LeadingNumber(WordOf(piece, 2));
        block.renum_max_piece = index;
      } else if (EqualsIgnoringCase(WordOf(piece, 1), "Days")) {
        block.renum_days = LeadingNumber(WordOf(piece, 2));
        block.renum_days_piece = index;
      }
      break;
  }
}

// The lengths of the strings that a statement adds to the area's heap.
// The lengths of the strings a statement keeps on the area's heap: two at
// most.
struct HeapLengths {
  std::array<std::size_t, 2> length{};
  std::size_t count = 0;

  const std::size_t* begin() const { return length.data(); }
  const std::size_t* end() const { return length.data() + count; }
};

HeapLengths HeapStrings(const StatementRow& row, const ControlPiece& piece, char delimiter) {
  if (!row.heap) return {};
  switch (row.filter) {
    case Filter::kPath:
      return {{KeptPath(piece, delimiter).stored.size()}, 1};
    case Filter::kOrigin:
      return {{FromWord(piece.value, 3).size()}, 1};
    case Filter::kPair:
      return {{WordOf(piece, 1).size(), WordOf(piece, 2).size()}, 2};
    case Filter::kOverride:
      if (!OverrideKept(piece)) return {};
      return {{WordOf(piece, 1).size(), WordOf(piece, 3).size()}, 2};
    default:
      return {{piece.value.size()}, 1};
  }
}

// What the compiler does at a block's end: Pub without Pvt or Pub, the base
// name of a Squish path, and no Audit or Attach in a *.MSG area.
void Close(MsgAreaBlock& block, char delimiter) {
  if ((block.style & (style::kPvt | style::kPub)) == 0) block.style |= style::kPub;
  if (block.storage == Storage::kSquish && !block.stored_path.empty() &&
      block.stored_path.back() == delimiter) {
    block.stored_path.pop_back();
  }
  if (block.storage == Storage::kSdm) block.style &= ~(style::kAudit | style::kAttach);
}

// Which reader took a piece.
enum class Reader : std::uint8_t { kTop, kBlock, kPassedCut, kPassed, kNotRead };

}  // namespace

// What the reading of a file and of the files it includes share: the
// division prefix, whether the compiler has stopped, and the files being
// read (the outermost first).
struct ControlReadState {
  std::string prefix;
  bool stopped = false;
  std::vector<std::string> reading;
};

// Includes nested deeper than this are taken for a cycle (a file named in
// two ways that resolve to two paths).
constexpr std::size_t kIncludeDepth = 32;

// Reads the file piece by piece, as the compiler does, and fills a ControlFile.
class ControlReader {
 public:
  ControlReader(ControlFile& file, const ControlReadOptions& options, ControlReadState& state)
      : file_(file),
        options_(options),
        prefix_(state.prefix),
        stopped_(state.stopped),
        state_(state) {}

  void Read() {
    std::string_view bytes = *file_.bytes_;
    if (bytes.size() >= ControlFile::kNoIndex) {
      FatalError("the control file is too large: 4 GiB or more (%s)", options_.file_name);
    }
    SplitLines();
    // The first Ctrl-Z ends the file.
    std::size_t eof = std::min(bytes.find(kCtrlZ), bytes.size());
    std::size_t count = file_.line_starts_.size();
    file_.line_pieces_.assign(count + 1, 0);
    // About one piece a line: a few lines are split.
    file_.pieces_.reserve(count + count / 64);
    for (std::size_t l = 0; l < count; ++l) {
      file_.line_pieces_[l] = Index(file_.pieces_.size());
      ControlLine line = ControlFile::LineAt(file_, l);
      std::size_t readable = std::min(line.text.size(), eof > line.offset ? eof - line.offset : 0);
      bool has_end = line.end != LineEnd::kNone && readable == line.text.size() &&
                     line.offset + line.text.size() < eof;
      std::size_t pos = 0;
      while (!stopped_) {
        std::size_t left = readable - pos;
        if (!has_end && left == 0) break;  // the end of the file
        std::size_t take = left;
        bool end_read = has_end;
        if (left + (has_end ? 1 : 0) > ReadLimit()) {
          take = ReadLimit();
          end_read = false;
        }
        Piece(l, pos, line.text.substr(pos, take));
        pos += take;
        if (end_read) break;
      }
      if (pos < line.text.size() || file_.line_pieces_[l] == file_.pieces_.size()) {
        NotRead(l, pos, line, eof);
      }
    }
    file_.line_pieces_[count] = Index(file_.pieces_.size());
    if (block_ && !stopped_) CloseBlock();
    // The messages of a block's end belong to its last piece, which may come
    // before pieces that are not read.
    std::stable_sort(
        file_.messages_.begin(), file_.messages_.end(),
        [](const ControlMessage& a, const ControlMessage& b) { return a.piece < b.piece; });
  }

 private:
  enum class Mode { kTop, kBlock, kFileArea, kSection, kPlainSection };

  static std::uint32_t Index(std::size_t i) { return static_cast<std::uint32_t>(i); }

  std::size_t ReadLimit() const {
    return mode_ == Mode::kBlock || mode_ == Mode::kFileArea ? kBlockRead : kTopLevelRead;
  }

  // Keeps the piece read, as its record.
  void Keep(const ControlPiece& piece, Reader reader) {
    ControlFile::PieceRecord record;
    record.begin = Index(piece.begin);
    record.number = static_cast<std::uint32_t>(piece.number);
    record.block = piece.block ? Index(*piece.block) : ControlFile::kNoIndex;
    record.cut = piece.cut ? static_cast<std::uint8_t>(*piece.cut) : ControlFile::kNoCut;
    record.statement = piece.statement;
    record.reader = static_cast<std::uint8_t>(reader);
    file_.pieces_.push_back(record);
  }

  // The rest of line `line` from `begin` on, which the compiler does not
  // read: after a fatal error, or from the Ctrl-Z that ends the file on.
  void NotRead(std::size_t l, std::size_t begin, const ControlLine& line, std::size_t eof) {
    ControlPiece piece;
    piece.line = l;
    piece.begin = begin;
    piece.number = number_;
    piece.statement = Statement::kNotRead;
    Keep(piece, Reader::kNotRead);
    std::string_view bytes = *file_.bytes_;
    if (!stopped_ && line.offset + begin == eof &&
        bytes.find_first_not_of(std::string_view("\x1A\r\n", 3), eof) != std::string_view::npos) {
      Message(file_.pieces_.size() - 1, MessageClass::kSilent, MessageCause::kAfterCtrlZ,
              "the compiler stops reading at the Ctrl-Z: the text after it is not read");
    }
  }

  void SplitLines() {
    std::string_view bytes = *file_.bytes_;
    std::size_t lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    file_.line_starts_.reserve(lines + 1);
    for (std::size_t pos = 0; pos < bytes.size();) {
      file_.line_starts_.push_back(Index(pos));
      std::size_t lf = bytes.find('\n', pos);
      pos = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
  }

  void Message(std::size_t piece, MessageClass kind, MessageCause cause, std::string text) {
    file_.messages_.push_back(ControlMessage{piece, kind, cause, std::move(text)});
  }

  void Unknown(std::size_t piece, MessageCause cause, std::string_view word, std::uint64_t n) {
    Message(piece, MessageClass::kUnknown, cause,
            FormatToBuffer("Unknown statement in line %u of `%s':  `%s'?", n, options_.file_name,
                           word));
  }

  // One piece of a line, as the active reader takes it.
  void Piece(std::size_t line, std::size_t begin, std::string_view text) {
    ControlPiece& piece = piece_;
    std::vector<std::string_view> words = std::move(piece.words);
    piece = ControlPiece();
    piece.words = std::move(words);
    piece.words.clear();
    piece.line = line;
    piece.begin = begin;
    piece.text = text;
    piece.number = number_;
    std::string_view seen = text.substr(0, text.find('\0'));
    std::size_t index = file_.pieces_.size();
    switch (mode_) {
      case Mode::kTop:
        TopLevel(index, seen);
        Keep(piece, Reader::kTop);
        break;
      case Mode::kBlock:
        InBlock(index, seen);
        Keep(piece, Reader::kBlock);
        break;
      case Mode::kFileArea:
        PassedOver(seen, /*cut=*/true);
        Keep(piece, Reader::kPassedCut);
        break;
      case Mode::kSection:
      case Mode::kPlainSection:
        PassedOver(seen, /*cut=*/false);
        Keep(piece, Reader::kPassed);
        break;
    }
  }

  void TopLevel(std::size_t index, std::string_view seen) {
    ControlPiece& piece = piece_;
    // A line is cut at its first letter-or-punctuation byte when that is
    // punctuation; the other bytes before it are passed over.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (IsAsciiLetter(seen[i])) break;
      if (IsAsciiPunctuation(seen[i])) {
        piece.cut = i;
        break;
      }
    }
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
    WordsInto(piece.read, piece.read.size(), piece.words);
    piece.value = FromSecondWord(piece.read, piece.words);
    if (piece.words.empty()) {
      piece.statement = piece.cut ? Statement::kComment : Statement::kNone;
      ++number_;
      return;
    }
    std::string_view first = piece.keyword = piece.words[0];
    std::string_view second = piece.words.size() > 1 ? piece.words[1] : std::string_view();
    if (EqualsIgnoringCase(first, "MsgArea")) {
      piece.statement = Statement::kMsgArea;
      ++number_;
      OpenBlock(index, second);
    } else if (EqualsIgnoringCase(first, "MsgDivisionBegin")) {
      piece.statement = Statement::kMsgDivisionBegin;
      ++number_;
      if (second.find('.') != std::string_view::npos) DotInName(index);
      prefix_ += std::string(second) + ".";
    } else if (EqualsIgnoringCase(first, "MsgDivisionEnd")) {
      piece.statement = Statement::kMsgDivisionEnd;
      ++number_;
      if (prefix_.empty()) {
        Message(index, MessageClass::kError, MessageCause::kDivisionEndAlone,
                FormatToBuffer("Error!  MsgDivisionEnd on line %u has no correspondig "
                               "MsgDivisionBegin!",
                               number_));
      } else {
        prefix_.pop_back();
        std::size_t dot = prefix_.rfind('.');
        prefix_.resize(dot == std::string::npos ? 0 : dot + 1);
      }
    } else if (EqualsIgnoringCase(first, "FileArea")) {
      piece.statement = Statement::kFileArea;
      ++number_;
      if (second.find('.') != std::string_view::npos) DotInName(index);
      mode_ = Mode::kFileArea;
      Swallowed(index, "a file area");
    } else if (EqualsIgnoringCase(first, "Section")) {
      piece.statement = Statement::kSection;
      ++number_;
      mode_ = Mode::kPlainSection;
      Swallowed(index, "a section it passes over");
    } else if (FindKeyword(first, kMainSections) != 0) {
      piece.statement = Statement::kSection;
      ++number_;
      mode_ = Mode::kSection;
      Swallowed(index, "a section of the main control file");
    } else if (EqualsIgnoringCase(first, "Include")) {
      piece.statement = Statement::kInclude;
      ++number_;
      if (options_.open_include) Include(index, second);
    } else if (FindKeyword(first, kFileDivisions) != 0) {
      piece.statement = Statement::kIgnored;
      ++number_;
    } else if (FindKeyword(first, kIgnoredAtTopLevel) != 0) {
      piece.statement = Statement::kIgnored;  // the compiler does not count this line
    } else {
      piece.statement = Statement::kUnknown;
      Unknown(index, MessageCause::kUnknownAtTopLevel, first, number_);
      ++number_;
    }
  }

  // Reads the file that an Include line names, at the top level, with its
  // lines numbered from 1; the compiler stops when it cannot open it.
  void Include(std::size_t index, std::string_view name) {
    std::optional<IncludedFile> opened = options_.open_include(name);
    if (!opened) {
      Message(index, MessageClass::kFatal, MessageCause::kIncludeMissing,
              FormatToBuffer("Fatal error opening `%s' for read!", name));
      stopped_ = true;
      return;
    }
    ControlInclude include;
    include.piece = index;
    include.name = std::string(name);
    std::vector<std::string>& reading = state_.reading;
    if (reading.size() >= kIncludeDepth ||
        std::find(reading.begin(), reading.end(), opened->path) != reading.end()) {
      Message(index, MessageClass::kSilent, MessageCause::kIncludeCycle,
              "the compiler reads the file again and again, until it fails");
      file_.includes_.push_back(std::move(include));
      return;
    }
    ControlReadOptions options = options_;
    options.file_name = include.name;
    options.path = opened->path;
    include.file.reset(new ControlFile(std::move(opened->bytes), options, state_));
    file_.includes_.push_back(std::move(include));
  }

  void Swallowed(std::size_t index, std::string_view what) {
    Message(index, MessageClass::kSilent, MessageCause::kSwallowed,
            FormatToBuffer("the compiler reads the lines up to the next End as %s: no message "
                           "area is read there",
                           what));
  }

  // Lines of a section or a file area, passed over up to the End line.
  void PassedOver(std::string_view seen, bool cut) {
    ControlPiece& piece = piece_;
    if (cut) piece.cut = CutAt(seen);
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
    WordsInto(piece.read, 1, piece.words);
    piece.statement = Statement::kNotRead;
    ++number_;
    if (!piece.words.empty() && EqualsIgnoringCase(piece.words[0], "End")) {
      piece.keyword = piece.words[0];
      piece.statement = Statement::kEnd;
      mode_ = Mode::kTop;
    }
  }

  void DotInName(std::size_t index) {
    Message(index, MessageClass::kError, MessageCause::kDotInName,
            FormatToBuffer("Error!  Invalid character ('.') in area/division name on line %u!",
                           number_));
  }

  void OpenBlock(std::size_t index, std::string_view name) {
    if (name.find('.') != std::string_view::npos) DotInName(index);
    ControlFile::BlockRecord record;
    record.name = prefix_ + std::string(name);
    record.msgarea_piece = record.last_piece = Index(index);
    block_ = file_.blocks_.size();
    piece_.block = block_;
    block_full_ = MsgAreaBlock();
    file_.blocks_.push_back(std::move(record));
    // The compiler sets one byte aside before the first string, the name.
    heap_ = 1;
    mode_ = Mode::kBlock;
    Heap(index, file_.blocks_.back().name.size());
  }

  // Keeps `length` bytes more of the area's strings; false when the room is
  // gone (the compiler stops there).
  bool Heap(std::size_t index, std::size_t length) {
    if (heap_ + length < kAreaHeap) {
      heap_ += length + 1;
      return true;
    }
    Message(index, MessageClass::kFatal, MessageCause::kHeapFull,
            FormatToBuffer("Error!  Internal SILT heap is full!  (No more than %u bytes allowed.)",
                           kAreaHeap));
    stopped_ = true;
    return false;
  }

  void InBlock(std::size_t index, std::string_view seen) {
    ControlPiece& piece = piece_;
    ControlFile::BlockRecord& record = file_.blocks_[*block_];
    piece.block = block_;
    record.last_piece = Index(index);
    piece.cut = CutAt(seen);
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
    WordsInto(piece.read, kBlockWords, piece.words);
    piece.value = FromSecondWord(piece.read, piece.words);
    std::uint64_t n = number_++;
    if (piece.words.empty()) {
      piece.statement = piece.cut ? Statement::kComment : Statement::kNone;
      return;
    }
    piece.keyword = piece.words[0];
    const StatementRow* row = RowNamed(piece.keyword);
    if (!row) {
      piece.statement = Statement::kUnknown;
      if (EqualsIgnoringCase(piece.keyword, "End")) {
        piece.statement = Statement::kEnd;
        record.end_piece = Index(index);
        CloseBlock();
        return;
      }
      Unknown(index,
              EqualsIgnoringCase(piece.keyword, "MsgArea") ? MessageCause::kMsgAreaInBlock
                                                           : MessageCause::kUnknownInBlock,
              piece.keyword, n);
      return;
    }
    piece.statement = row->statement;
    Apply(block_full_, *row, piece, index, options_.path_delimiter);
    Said(index, *row, n);
    for (std::size_t length : HeapStrings(*row, piece, options_.path_delimiter)) {
      if (!Heap(index, length)) return;
    }
    if (row->filter == Filter::kPath) path_ = KeptPath(piece, options_.path_delimiter);
  }

  // What the compiler says of a block statement's words.
  void Said(std::size_t index, const StatementRow& row, std::uint64_t n) {
    const ControlPiece& piece = piece_;
    std::string_view first = WordOf(piece, 1), second = WordOf(piece, 2);
    switch (row.filter) {
      case Filter::kOwner:
        if (piece.value.size() > 4) {
          Message(
              index, MessageClass::kError, MessageCause::kOwnerTooLong,
              FormatToBuffer("Error!  Owner \"%s\" is too long (must be <= 4 chars)", piece.value));
        }
        break;
      case Filter::kOrigin: {
        const char* which[] = {"First", "Second"};
        std::string_view addresses[] = {first, second};
        for (int i = 0; i < 2; ++i) {
          std::string_view w = addresses[i];
          if (!w.empty() && (w[0] == '.' || IsDigit(w[0]))) continue;
          Message(index, MessageClass::kWarning, MessageCause::kOriginAddress,
                  FormatToBuffer("Warning!  %s word after 'Origin' on line %u must be a "
                                 "network address.",
                                 which[i], n));
        }
        break;
      }
      case Filter::kPair:
        if (!first.empty() && !second.empty()) break;
        if (row.statement == Statement::kMenuName) {
          Message(index, MessageClass::kError, MessageCause::kMenuNameArguments,
                  "Error!  Two arguments must be specified for the MenuName keyword!");
        } else {
          Message(index, MessageClass::kError, MessageCause::kBarricadeArguments,
                  FormatToBuffer("Error!  Two arguments required for Barricade keyword on "
                                 "line %u!",
                                 n));
        }
        break;
      case Filter::kOverride:
        if (first.empty()) {
          Message(index, MessageClass::kError, MessageCause::kOverrideMenu,
                  FormatToBuffer("Error!  No menu name specified for override on line %u!", n));
        } else if (WordOf(piece, 3).empty()) {
          Message(index, MessageClass::kError, MessageCause::kOverrideAcs,
                  FormatToBuffer("Error!  No access control string specified for override on "
                                 "line %u!",
                                 n));
        }
        break;
      case Filter::kStyle:
        for (std::size_t i = 1; i < piece.words.size(); ++i) {
          if (!LookUpStyleWord(piece.words[i])) {
            Unknown(index, MessageCause::kUnknownStyleWord, piece.words[i], n);
          }
        }
        break;
      case Filter::kRenum:
        if (!EqualsIgnoringCase(first, "Max") && !EqualsIgnoringCase(first, "Days") &&
            !first.empty()) {
          Unknown(index, MessageCause::kUnknownRenum, second, n);
        }
        break;
      default:
        break;
    }
  }

  // The end of a block: at its End line or at the end of the file.
  void CloseBlock() {
    MsgAreaBlock& block = block_full_;
    ControlFile::BlockRecord& record = file_.blocks_[*block_];
    record.closed = true;
    block_.reset();
    mode_ = Mode::kTop;
    block.stored_path = path_.stored;
    std::uint32_t audit_attach = block.style & (style::kAudit | style::kAttach);
    Close(block, options_.path_delimiter);
    const std::string& stored = block.stored_path;
    std::size_t at = record.last_piece;
    if (block.storage == Storage::kSdm && stored.empty()) {
      Message(at, MessageClass::kError, MessageCause::kCreateArea, "Error creating area !");
    } else if (block.storage == Storage::kSquish && stored.empty()) {
      Message(at, MessageClass::kSilent, MessageCause::kNamelessBase,
              "without a path the compiler makes a Squish base without a name (.sqd, .sqi) in "
              "its working directory");
    } else if (block.storage == Storage::kSdm && path_.blanks_only) {
      Message(block.path->piece, MessageClass::kSilent, MessageCause::kRootPath,
              std::string(1, options_.path_delimiter));
    }
    if (path_.ends_in_tab) {
      Message(block.path->piece, MessageClass::kSilent, MessageCause::kPathEndsInTab,
              "the compiler keeps the tab at the end of the Path in the message base's name");
    }
    path_ = PathKept();
    // The number of the line after the End line (after the last line read).
    std::uint64_t after = number_;
    if (block.storage == Storage::kSdm) {
      for (auto [bit, word] : {std::pair{style::kAudit, "Audit"}, {style::kAttach, "Attach"}}) {
        if ((audit_attach & bit) == 0) continue;
        Message(at, MessageClass::kError, MessageCause::kSquishOnlyStyle,
                FormatToBuffer("Error!  Style %s can only be used in Squish areas! (area ending "
                               "on line %u)",
                               word, after));
      }
    }
  }

  static std::optional<std::size_t> CutAt(std::string_view seen) {
    std::size_t at = std::min(seen.find('%'), seen.find(';'));
    if (at == std::string_view::npos) return std::nullopt;
    return at;
  }

  ControlFile& file_;
  const ControlReadOptions& options_;
  Mode mode_ = Mode::kTop;
  std::uint64_t number_ = 1;
  std::string& prefix_;
  ControlPiece piece_;  // the piece being read
  std::optional<std::size_t> block_;
  MsgAreaBlock block_full_;  // the open block, as read so far
  std::size_t heap_ = 0;
  PathKept path_;  // of the last Path line kept
  bool& stopped_;
  ControlReadState& state_;
};

ControlFile::ControlFile(std::string bytes, const ControlReadOptions& options)
    : bytes_(std::make_unique<const std::string>(std::move(bytes))) {
  ControlReadState state;
  Read(options, state);
}

ControlFile::ControlFile(std::string bytes, const ControlReadOptions& options,
                         ControlReadState& state)
    : bytes_(std::make_unique<const std::string>(std::move(bytes))) {
  Read(options, state);
}

void ControlFile::Read(const ControlReadOptions& options, ControlReadState& state) {
  name_ = options.file_name;
  path_delimiter_ = options.path_delimiter;
  state.reading.push_back(options.path);
  ControlReader reader(*this, options, state);
  reader.Read();
  state.reading.pop_back();
}

std::size_t ControlFile::area_count() const {
  // A block where the compiler stops is not compiled.
  std::size_t count = static_cast<std::size_t>(std::count_if(
      blocks_.begin(), blocks_.end(), [](const BlockRecord& block) { return block.closed; }));
  for (const ControlInclude& include : includes_) {
    if (include.file) count += include.file->area_count();
  }
  return count;
}

ControlLine ControlFile::LineAt(const ControlFile& file, std::size_t l) {
  std::string_view bytes = *file.bytes_;
  ControlLine line;
  line.number = l + 1;
  line.offset = file.line_starts_[l];
  std::size_t next = l + 1 < file.line_starts_.size() ? file.line_starts_[l + 1] : bytes.size();
  line.text = bytes.substr(line.offset, next - line.offset);
  if (!line.text.empty() && line.text.back() == '\n') {
    line.text.remove_suffix(1);
    line.end = LineEnd::kLf;
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.remove_suffix(1);
      line.end = LineEnd::kCrLf;
    }
  }
  return line;
}

ControlPiece ControlFile::PieceAt(const ControlFile& file, std::size_t p) {
  auto after = std::upper_bound(file.line_pieces_.begin(), file.line_pieces_.end(), p);
  return PieceOnLine(file, p, static_cast<std::size_t>(after - file.line_pieces_.begin()) - 1);
}

std::size_t ControlFile::LineOfPiece(std::size_t piece, std::size_t from) const {
  std::size_t line = from;
  while (line + 1 < line_starts_.size() && line_pieces_[line + 1] <= piece) ++line;
  return line;
}

ControlPiece ControlFile::PieceOnLine(const ControlFile& file, std::size_t p, std::size_t l) {
  const PieceRecord& record = file.pieces_[p];
  ControlPiece piece;
  piece.line = l;
  std::string_view line = LineAt(file, piece.line).text;
  piece.begin = record.begin;
  std::size_t end = p + 1 < file.line_pieces_[l + 1] ? file.pieces_[p + 1].begin : line.size();
  piece.text = line.substr(piece.begin, end - piece.begin);
  piece.number = record.number;
  if (record.block != kNoIndex) piece.block = record.block;
  piece.statement = record.statement;
  if (record.cut != kNoCut) piece.cut = record.cut;
  auto reader = static_cast<Reader>(record.reader);
  if (reader != Reader::kNotRead) {
    std::string_view seen = piece.text.substr(0, piece.text.find('\0'));
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
  }
  switch (reader) {
    case Reader::kTop:
      piece.words = WordsOf(piece.read, piece.read.size());
      piece.value = FromSecondWord(piece.read, piece.words);
      break;
    case Reader::kBlock:
      piece.words = WordsOf(piece.read, kBlockWords);
      piece.value = FromSecondWord(piece.read, piece.words);
      break;
    case Reader::kPassedCut:
    case Reader::kPassed:
      piece.words = WordsOf(piece.read, 1);
      break;
    case Reader::kNotRead:
      break;
  }
  bool passed = reader == Reader::kPassedCut || reader == Reader::kPassed;
  if (!piece.words.empty() && (!passed || piece.statement == Statement::kEnd)) {
    piece.keyword = piece.words[0];
  }
  auto first = std::lower_bound(file.messages_.begin(), file.messages_.end(), p,
                                [](const ControlMessage& m, std::size_t q) { return m.piece < q; });
  auto last = std::upper_bound(first, file.messages_.end(), p,
                               [](std::size_t q, const ControlMessage& m) { return q < m.piece; });
  piece.first_message = static_cast<std::size_t>(first - file.messages_.begin());
  piece.message_count = static_cast<std::size_t>(last - first);
  return piece;
}

MsgAreaBlock ControlFile::BlockAt(const ControlFile& file, std::size_t b) {
  const BlockRecord& record = file.blocks_[b];
  MsgAreaBlock block;
  block.name = record.name;
  ControlPiece msgarea = PieceAt(file, record.msgarea_piece);
  if (msgarea.words.size() > 1) block.name_word = msgarea.words[1];
  block.msgarea_piece = record.msgarea_piece;
  block.last_piece = record.last_piece;
  if (record.end_piece != kNoIndex) block.end_piece = record.end_piece;
  block.first_line = msgarea.line;
  // The block's pieces in file order: each one's line found by stepping on.
  std::size_t line = msgarea.line;
  for (std::size_t p = record.msgarea_piece + 1; p <= record.last_piece; ++p) {
    if (file.pieces_[p].block != b) continue;
    const StatementRow* row = RowOf(file.pieces_[p].statement);
    if (!row) continue;
    line = file.LineOfPiece(p, line);
    Apply(block, *row, PieceOnLine(file, p, line), p, file.path_delimiter_);
  }
  block.last_line = file.LineOfPiece(record.last_piece, line);
  if (record.closed) {
    Close(block, file.path_delimiter_);
  } else {
    block.stored_path.clear();
  }
  return block;
}

}  // namespace vostel

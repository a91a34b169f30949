#include "maximus/control_file.h"

#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "base/keyword.h"
#include "base/keyword_table.h"
#include "rt/format.h"

namespace vostel {
namespace {

// The most bytes the compiler reads at once, its line end included.
constexpr std::size_t kTopLevelRead = 254;
// A block line of 118 bytes and its line end make exactly one read. With 119 bytes the line end no
// longer fits, so an empty second piece follows, which also counts as a line.
constexpr std::size_t kBlockRead = 119;
// Statements that go word by word see the keyword and 15 words more.
constexpr std::size_t kBlockWords = 16;
// The room of one area's strings, each with one byte more.
constexpr std::size_t kAreaHeap = 2048;
constexpr char kCtrlZ = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Most bytes are passed by the first test.
bool IsDelimiter(char c) {
  return static_cast<unsigned char>(c) <= ' ' && (c == ' ' || c == '\t' || c == '\n');
}
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the word that starts at `i`: the first delimiter from there on.
std::size_t WordEnd(std::string_view text, std::size_t i) {
  while (i < text.size() && !IsDelimiter(text[i])) ++i;
  return i;
}

// The start of the next word from `i` on; text.size() when there is none.
std::size_t WordStart(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDelimiter(text[i])) ++i;
  return i;
}

// The words of `text`, at most `limit` of them, in a vector of their own,
// with room for the few words of a usual line from the start.
std::vector<std::string_view> WordsOf(std::string_view text, std::size_t limit) {
  constexpr std::size_t kUsualWords = 8;
  std::vector<std::string_view> words;
  words.reserve(std::min(limit, kUsualWords));
  for (std::size_t i = WordStart(text, 0); i < text.size() && words.size() < limit;) {
    std::size_t end = WordEnd(text, i);
    words.push_back(text.substr(i, end - i));
    i = WordStart(text, end);
  }
  return words;
}

// The first word of a piece's read text ("" when there is none), and where
// the word after it starts (read.size() when there is none).
struct Keyword {
  std::string_view word;
  std::size_t next = 0;
};

Keyword KeywordOf(std::string_view read) {
  std::size_t start = WordStart(read, 0), end = WordEnd(read, start);
  return {read.substr(start, end - start), WordStart(read, end)};
}

// The words after a statement's keyword (its arguments) in a piece's read
// text of at most 254 bytes, split only as far as they are asked for: a
// statement that stores its value needs only where the first one starts.
// At most kBlockWords - 1 of them (the keyword is the first of the words
// that statements in a block see); no memory of their own.
class Arguments {
 public:
  // `start`: where the first argument starts, read.size() when there is none.
  Arguments(std::string_view read, std::size_t start)
      : read_(read), next_(std::min(start, read.size())) {}

  std::string_view read() const { return read_; }
  // Argument `i` (0-based); "" when there are no more.
  std::string_view operator[](std::size_t i) {
    while (count_ <= i && SplitNext()) {
    }
    if (i >= count_) return {};
    return read_.substr(begin_[i], static_cast<std::size_t>(end_[i] - begin_[i]));
  }
  // The text from the first byte of argument `i` on, inner and trailing
  // blanks kept; "" when there is no such argument.
  std::string_view From(std::size_t i) {
    if (i < count_) return read_.substr(begin_[i]);
    if (i > count_) (*this)[i - 1];
    if (i != count_ || count_ >= kMost) return {};
    // The next argument's start is found without its end.
    std::size_t start = WordStart(read_, next_);
    return start < read_.size() ? read_.substr(start) : std::string_view();
  }
  // The value that ACS, Tag, Desc, Path and the others store.
  std::string_view value() { return From(0); }

 private:
  static constexpr std::size_t kMost = kBlockWords - 1;

  bool SplitNext() {
    if (count_ >= kMost) return false;
    std::size_t start = WordStart(read_, next_);
    if (start >= read_.size()) return false;
    next_ = WordEnd(read_, start);
    begin_[count_] = static_cast<std::uint8_t>(start);
    end_[count_] = static_cast<std::uint8_t>(next_);
    ++count_;
    return true;
  }

  std::string_view read_;
  std::size_t count_ = 0, next_ = 0;
  // Where the arguments split so far begin and end in `read_` (set up to
  // count_ only).
  std::uint8_t begin_[kMost], end_[kMost];
};

// A leading integer as C reads it (blanks, a sign, digits; else 0), modulo
// 65536.
std::uint16_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The mask after each digit keeps the sum within 32 bits however many digits follow: 65537
  // becomes 1, and -1 becomes 65535.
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

// The keywords of a table's rows, found by their index into it.
template <typename Row, std::size_t N>
KeywordTable KeywordsOf(const Row (&rows)[N]) {
  std::array<std::string_view, N> words;
  for (std::size_t i = 0; i < N; ++i) words[i] = rows[i].word;
  return KeywordTable(words);
}

// The row of a statement (its first one where two words name it).
const StatementRow* RowOf(Statement statement) {
  constexpr std::size_t kStatements = static_cast<std::size_t>(Statement::kAttachPath) + 1;
  static const std::array<const StatementRow*, kStatements> rows = [] {
    std::array<const StatementRow*, kStatements> of{};
    for (const StatementRow& row : kBlockStatements) {
      const StatementRow*& slot = of[static_cast<std::size_t>(row.statement)];
      if (!slot) slot = &row;
    }
    return of;
  }();
  return rows[static_cast<std::size_t>(statement)];
}

const StatementRow* RowNamed(std::string_view word) {
  static const KeywordTable table = KeywordsOf(kBlockStatements);
  std::size_t at = table.Find(word);
  return at == KeywordTable::kNotFound ? nullptr : &kBlockStatements[at];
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

// What a first word at the top level is to the compiler.
enum class TopLevelWord : std::uint8_t {
  kMsgArea,
  kDivisionBegin,
  kDivisionEnd,
  kFileArea,
  kSection,      // Section: a section it passes over to its End
  kMainSection,  // a section of the main control file, read by its own rules to its End
  kInclude,
  kFileDivision,  // counted as a line, no message area
  kIgnored,       // not even counted as a line
};

struct TopLevelRow {
  std::string_view word;
  TopLevelWord what;
};

constexpr TopLevelRow kTopLevelStatements[] = {
    {"MsgArea", TopLevelWord::kMsgArea},
    {"MsgDivisionBegin", TopLevelWord::kDivisionBegin},
    {"MsgDivisionEnd", TopLevelWord::kDivisionEnd},
    {"FileArea", TopLevelWord::kFileArea},
    {"Section", TopLevelWord::kSection},
    {"System", TopLevelWord::kMainSection},
    {"Access", TopLevelWord::kMainSection},
    {"Equipment", TopLevelWord::kMainSection},
    {"Matrix", TopLevelWord::kMainSection},
    {"Colour", TopLevelWord::kMainSection},
    {"Color", TopLevelWord::kMainSection},
    {"Colours", TopLevelWord::kMainSection},
    {"Colors", TopLevelWord::kMainSection},
    {"Session", TopLevelWord::kMainSection},
    {"Language", TopLevelWord::kMainSection},
    {"Reader", TopLevelWord::kMainSection},
    {"Protocol", TopLevelWord::kMainSection},
    {"Menu", TopLevelWord::kMainSection},
    {"Include", TopLevelWord::kInclude},
    {"FileDivisionBegin", TopLevelWord::kFileDivision},
    {"FileDivisionEnd", TopLevelWord::kFileDivision},
    {"Version14", TopLevelWord::kIgnored},
    {"Version17", TopLevelWord::kIgnored},
    {"App", TopLevelWord::kIgnored},
    {"Application", TopLevelWord::kIgnored},
    {"Max20Area", TopLevelWord::kIgnored},
};

std::optional<TopLevelWord> TopLevelWordOf(std::string_view word) {
  static const KeywordTable table = KeywordsOf(kTopLevelStatements);
  std::size_t at = table.Find(word);
  if (at == KeywordTable::kNotFound) return std::nullopt;
  return kTopLevelStatements[at].what;
}

// An empty storage in `meaning` leaves the storage of the block alone, and bits of 0 leave its
// style alone.
struct StyleEntry {
  std::string_view word;
  StyleWord meaning;
};

// Loc and Local change nothing but have to be listed, since a word that is not found here is
// reported as unknown.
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
  static const KeywordTable table = KeywordsOf(kStyleTable);
  std::size_t at = table.Find(word);
  if (at == KeywordTable::kNotFound) return std::nullopt;
  return kStyleTable[at].meaning;
}

// Splits zone:net/node.point. A missing part leaves its field as it was, except the node, which
// becomes 0 when there are no digits. 2:5/6.7 gives zone 2, net 5, node 6 and point 7, and a plain
// 7 gives node 7 alone. A word that begins with a dot is the default address, and no numbers are
// read from it.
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
  // The slash was looked up in the whole word, so one before the colon counts too: 1/2:3 gives
  // zone 1, net 3 and node 0, as nothing is left after the net.
  if (slash != std::string_view::npos && !rest.empty()) {
    address.net = LeadingNumber(rest);
    std::size_t s = rest.find('/');
    rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
  }
  address.node = LeadingNumber(rest);
  // A point counts only when its dot directly follows the digits of the node. A minus sign is let
  // through as the first byte only, as in LeadingNumber.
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
// alone keeps the delimiter alone. Kept as a view of the line.
struct PathKept {
  std::string_view trimmed;    // the value without its trailing spaces
  bool blanks_only = false;    // the delimiter alone, from "Path" and a blank
  bool ends_in_tab = false;    // the value ends in a tab, which is kept
  bool add_delimiter = false;  // a delimiter added to `trimmed`

  std::size_t size() const { return blanks_only ? 1 : trimmed.size() + (add_delimiter ? 1 : 0); }
  void StoreInto(std::string& stored, char delimiter) const {
    stored.assign(blanks_only ? std::string_view() : trimmed);
    if (blanks_only || add_delimiter) stored.push_back(delimiter);
  }
};

PathKept KeptPath(Arguments& words, char delimiter) {
  PathKept kept;
  std::string_view value = words.value(), read = words.read();
  kept.trimmed = value.substr(0, value.find_last_not_of(' ') + 1);
  // With no word after "Path", blanks after it are blanks at the end.
  kept.blanks_only = value.empty() && !read.empty() && IsDelimiter(read.back());
  kept.ends_in_tab = !kept.trimmed.empty() && kept.trimmed.back() == '\t';
  kept.add_delimiter =
      !kept.blanks_only && !kept.trimmed.empty() && kept.trimmed.back() != delimiter;
  return kept;
}

// Whether an Override line is kept: it has a menu and an access level.
bool OverrideKept(Arguments& words) { return !words[0].empty() && !words[2].empty(); }

// What a Style line gives an area: bits that add up over the lines, and
// the last storage word. `unknown` is called with each word the compiler
// does not know.
template <typename Unknown>
void AddStyle(Arguments& words, std::uint32_t& style, Storage& storage, Unknown&& unknown) {
  for (std::size_t i = 0; !words[i].empty(); ++i) {
    std::optional<StyleWord> meaning = LookUpStyleWord(words[i]);
    if (!meaning) {
      unknown(words[i]);
      continue;
    }
    style |= meaning->bits;
    if (meaning->storage) storage = *meaning->storage;
  }
}

// What a block statement gives the area.
void Apply(MsgAreaBlock& block, const StatementRow& row, Arguments& words, std::size_t index,
           char delimiter) {
  if (row.into) block.*row.into = BlockValue{words.value(), index};
  switch (row.filter) {
    case Filter::kValue:
    case Filter::kOwner:
    case Filter::kNone:
      break;
    case Filter::kPath:
      KeptPath(words, delimiter).StoreInto(block.stored_path, delimiter);
      break;
    case Filter::kOrigin: {
      MsgAreaBlock::Origin origin;
      origin.piece = index;
      origin.primary = ReadOriginAddress(words[0]);
      origin.seenby = ReadOriginAddress(words[1]);
      origin.text = words.From(2);
      block.origin = origin;
      break;
    }
    case Filter::kPair:
      (row.statement == Statement::kMenuName ? block.menu_name : block.barricade) =
          MenuPair{words[0], words[1], index};
      break;
    case Filter::kOverride:
      if (OverrideKept(words)) {
        block.overrides.push_back(
            OverrideLine{words[0], words[1], words[2], words[3].substr(0, 1), index});
      }
      break;
    case Filter::kStyle:
      block.style_pieces.push_back(index);
      AddStyle(words, block.style, block.storage, [](std::string_view) {});
      break;
    case Filter::kRenum:
      if (EqualsIgnoringCase(words[0], "Max")) {
        block.renum_max = LeadingNumber(words[1]);
        block.renum_max_piece = index;
      } else if (EqualsIgnoringCase(words[0], "Days")) {
        block.renum_days = LeadingNumber(words[1]);
        block.renum_days_piece = index;
      }
      break;
  }
}

// The lengths of the strings a statement keeps on the area's heap: two at
// most.
struct HeapLengths {
  std::array<std::size_t, 2> length{};
  std::size_t count = 0;

  const std::size_t* begin() const { return length.data(); }
  const std::size_t* end() const { return length.data() + count; }
};

HeapLengths HeapStrings(const StatementRow& row, Arguments& words, char delimiter) {
  if (!row.heap) return {};
  switch (row.filter) {
    case Filter::kPath:
      return {{KeptPath(words, delimiter).size()}, 1};
    case Filter::kOrigin:
      return {{words.From(2).size()}, 1};
    case Filter::kPair:
      return {{words[0].size(), words[1].size()}, 2};
    case Filter::kOverride:
      if (!OverrideKept(words)) return {};
      return {{words[0].size(), words[2].size()}, 2};
    default:
      return {{words.value().size()}, 1};
  }
}

// The base name of a Squish area: one delimiter taken off the end of its
// path.
void TakeBaseName(std::string& path, Storage storage, char delimiter) {
  if (storage == Storage::kSquish && !path.empty() && path.back() == delimiter) path.pop_back();
}

// What the compiler does at a block's end: Pub without Pvt or Pub, the base
// name of a Squish path, and no Audit or Attach in a *.MSG area.
void Close(MsgAreaBlock& block, char delimiter) {
  if ((block.style & (style::kPvt | style::kPub)) == 0) block.style |= style::kPub;
  TakeBaseName(block.stored_path, block.storage, delimiter);
  if (block.storage == Storage::kSdm) block.style &= ~(style::kAudit | style::kAttach);
}

// Where a byte next stands in a file from a place on, for places asked for
// in file order: the file is searched once for the byte, not once a piece.
class NextByte {
 public:
  NextByte(std::string_view bytes, char byte) : bytes_(bytes), byte_(byte) { Find(0); }
  // The first place of the byte at or after `from`; the file's size when
  // there is none.
  std::size_t From(std::size_t from) {
    if (at_ < from) Find(from);
    return at_;
  }

 private:
  void Find(std::size_t from) { at_ = std::min(bytes_.find(byte_, from), bytes_.size()); }

  std::string_view bytes_;
  char byte_;
  std::size_t at_ = 0;
};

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
        nul_(*file.bytes_, '\0'),
        percent_(*file.bytes_, '%'),
        semicolon_(*file.bytes_, ';'),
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
    // About one piece a line: a few lines are split.
    file_.pieces_.reserve(count + count / 64);
    for (std::size_t l = 0; l < count; ++l) {
      line_ = l;
      line_first_piece_ = file_.pieces_.size();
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
        Piece(pos, line.text.substr(pos, take));
        pos += take;
        if (end_read) break;
      }
      if (pos < line.text.size() || line_first_piece_ == file_.pieces_.size()) {
        NotRead(pos, line, eof);
      }
    }
    file_.continuations_.shrink_to_fit();
    file_.numbers_.shrink_to_fit();
    if (block_ && !stopped_) CloseBlock();
    // The messages of a block's end belong to its last piece, which may come
    // before pieces that are not read.
    std::stable_sort(
        file_.messages_.begin(), file_.messages_.end(),
        [](const ControlMessage& a, const ControlMessage& b) { return a.piece < b.piece; });
  }

 private:
  // kBlock and kFileArea share the short read limit. kFileArea also cuts comments off, while both
  // section modes look at the whole line.
  enum class Mode { kTop, kBlock, kFileArea, kSection, kPlainSection };

  static std::uint32_t Index(std::size_t i) { return static_cast<std::uint32_t>(i); }

  std::size_t ReadLimit() const {
    return mode_ == Mode::kBlock || mode_ == Mode::kFileArea ? kBlockRead : kTopLevelRead;
  }

  // Starts the record of a piece that begins at `begin` within its line.
  void Start(std::size_t begin) {
    piece_ = ControlFile::PieceRecord();
    piece_begin_ = begin;
    piece_number_ = number_;
  }

  // Keeps the piece read, as its record.
  void Keep(Reader reader) {
    piece_.reader = static_cast<std::uint8_t>(reader);
    if (file_.pieces_.size() > line_first_piece_) {
      file_.continuations_.push_back(ControlFile::Continuation{Index(file_.pieces_.size()),
                                                               Index(line_), Index(piece_begin_)});
    }
    file_.AddNumber(static_cast<std::uint32_t>(piece_number_));
    file_.pieces_.push_back(piece_);
  }

  // Where the compiler cuts the piece, as an offset into it (at most 254
  // bytes long when cut): what it reads of `seen`.
  std::string_view Cut(std::string_view seen, std::optional<std::size_t> cut) {
    if (!cut) return seen;
    piece_.cut = static_cast<std::uint8_t>(*cut);
    return seen.substr(0, *cut);
  }

  // The rest of line `line` from `begin` on, which the compiler does not
  // read: after a fatal error, or from the Ctrl-Z that ends the file on.
  void NotRead(std::size_t begin, const ControlLine& line, std::size_t eof) {
    Start(begin);
    piece_.statement = Statement::kNotRead;
    Keep(Reader::kNotRead);
    std::string_view bytes = *file_.bytes_;
    if (!stopped_ && line.offset + begin == eof &&
        bytes.find_first_not_of(std::string_view("\x1A\r\n", 3), eof) != std::string_view::npos) {
      Message(file_.pieces_.size() - 1, MessageClass::kSilent, MessageCause::kAfterCtrlZ,
              "the compiler stops reading at the Ctrl-Z: the text after it is not read");
    }
  }

  void SplitLines() {
    std::string_view bytes = *file_.bytes_;
    // Counted first, so that the offsets take no more room than they need.
    std::size_t lines = 0;
    for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos;
         lf = bytes.find('\n', lf + 1)) {
      ++lines;
    }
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
  void Piece(std::size_t begin, std::string_view text) {
    Start(begin);
    std::size_t offset = OffsetOf(text);
    std::string_view seen = text.substr(0, std::min(nul_.From(offset) - offset, text.size()));
    piece_.nul = seen.size() < text.size();
    std::size_t index = file_.pieces_.size();
    switch (mode_) {
      case Mode::kTop:
        TopLevel(index, seen);
        Keep(Reader::kTop);
        break;
      case Mode::kBlock:
        InBlock(index, seen);
        Keep(Reader::kBlock);
        break;
      case Mode::kFileArea:
        PassedOver(seen, /*cut=*/true);
        Keep(Reader::kPassedCut);
        break;
      case Mode::kSection:
      case Mode::kPlainSection:
        PassedOver(seen, /*cut=*/false);
        Keep(Reader::kPassed);
        break;
    }
  }

  void TopLevel(std::size_t index, std::string_view seen) {
    // A line is cut at its first letter-or-punctuation byte when that is
    // punctuation; the other bytes before it are passed over.
    std::optional<std::size_t> cut;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (IsAsciiLetter(seen[i])) break;
      if (IsAsciiPunctuation(seen[i])) {
        cut = i;
        break;
      }
    }
    std::string_view read = Cut(seen, cut);
    Keyword keyword = KeywordOf(read);
    std::string_view first = keyword.word;
    if (first.empty()) {
      piece_.statement = cut ? Statement::kComment : Statement::kNone;
      ++number_;
      return;
    }
    Arguments words(read, keyword.next);
    std::string_view second = words[0];
    KeepArguments(read, keyword.next);
    std::optional<TopLevelWord> what = TopLevelWordOf(first);
    if (!what) {
      piece_.statement = Statement::kUnknown;
      Unknown(index, MessageCause::kUnknownAtTopLevel, first, number_);
      ++number_;
      return;
    }
    switch (*what) {
      case TopLevelWord::kMsgArea:
        piece_.statement = Statement::kMsgArea;
        ++number_;
        OpenBlock(index, second);
        break;
      case TopLevelWord::kDivisionBegin:
        piece_.statement = Statement::kMsgDivisionBegin;
        ++number_;
        if (second.find('.') != std::string_view::npos) DotInName(index);
        prefix_ += std::string(second) + ".";
        break;
      case TopLevelWord::kDivisionEnd:
        piece_.statement = Statement::kMsgDivisionEnd;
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
        break;
      case TopLevelWord::kFileArea:
        piece_.statement = Statement::kFileArea;
        ++number_;
        if (second.find('.') != std::string_view::npos) DotInName(index);
        mode_ = Mode::kFileArea;
        Swallowed(index, "a file area");
        break;
      case TopLevelWord::kSection:
        piece_.statement = Statement::kSection;
        ++number_;
        mode_ = Mode::kPlainSection;
        Swallowed(index, "a section it passes over");
        break;
      case TopLevelWord::kMainSection:
        piece_.statement = Statement::kSection;
        ++number_;
        mode_ = Mode::kSection;
        Swallowed(index, "a section of the main control file");
        break;
      case TopLevelWord::kInclude:
        piece_.statement = Statement::kInclude;
        ++number_;
        if (options_.open_include) Include(index, second);
        break;
      case TopLevelWord::kFileDivision:
        piece_.statement = Statement::kIgnored;
        ++number_;
        break;
      case TopLevelWord::kIgnored:
        piece_.statement = Statement::kIgnored;  // the compiler does not count this line
        break;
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
    Keyword keyword = KeywordOf(Cut(seen, cut ? CutAt(seen) : std::nullopt));
    piece_.statement = Statement::kNotRead;
    ++number_;
    if (EqualsIgnoringCase(keyword.word, "End")) {
      piece_.statement = Statement::kEnd;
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
    std::string_view bytes = *file_.bytes_;
    std::less<const char*> before;
    if (prefix_.empty() && !name.empty() && !before(name.data(), bytes.data()) &&
        !before(bytes.data() + bytes.size(), name.data() + name.size())) {
      record.name_at = Index(OffsetOf(name));
    } else {
      record.name_in_bytes = false;
      record.name_at = Index(file_.names_.size());
      file_.names_.append(prefix_).append(name);
    }
    record.name_size = Index(prefix_.size() + name.size());
    record.msgarea_piece = record.last_piece = Index(index);
    block_ = file_.blocks_.size();
    piece_.block = Index(*block_);
    style_ = 0;
    storage_ = Storage::kSquish;
    path_ = PathKept();
    path_piece_.reset();
    file_.blocks_.push_back(record);
    // The compiler sets one byte aside before the first string, the name.
    heap_ = 1;
    mode_ = Mode::kBlock;
    Heap(index, file_.blocks_.back().name_size);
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
    ControlFile::BlockRecord& record = file_.blocks_[*block_];
    piece_.block = Index(*block_);
    record.last_piece = Index(index);
    std::optional<std::size_t> cut = CutAt(seen);
    std::string_view read = Cut(seen, cut);
    Keyword first = KeywordOf(read);
    std::uint64_t n = number_++;
    std::string_view keyword = first.word;
    if (keyword.empty()) {
      piece_.statement = cut ? Statement::kComment : Statement::kNone;
      return;
    }
    const StatementRow* row = RowNamed(keyword);
    if (!row) {
      piece_.statement = Statement::kUnknown;
      if (EqualsIgnoringCase(keyword, "End")) {
        piece_.statement = Statement::kEnd;
        record.end_piece = Index(index);
        CloseBlock();
        return;
      }
      Unknown(index,
              EqualsIgnoringCase(keyword, "MsgArea") ? MessageCause::kMsgAreaInBlock
                                                     : MessageCause::kUnknownInBlock,
              keyword, n);
      return;
    }
    piece_.statement = row->statement;
    KeepArguments(read, first.next);
    Arguments words(read, first.next);
    // What the block's end needs: the style and the storage, the path.
    if (row->filter == Filter::kStyle) {
      AddStyle(words, style_, storage_, [&](std::string_view word) {
        Unknown(index, MessageCause::kUnknownStyleWord, word, n);
      });
    }
    Said(index, *row, words, n);
    for (std::size_t length : HeapStrings(*row, words, options_.path_delimiter)) {
      if (!Heap(index, length)) return;
    }
    if (row->filter == Filter::kPath) {
      path_ = KeptPath(words, options_.path_delimiter);
      path_piece_ = index;
    }
  }

  // What the compiler says of a block statement's words.
  void Said(std::size_t index, const StatementRow& row, Arguments& words, std::uint64_t n) {
    // A value stored as it is draws no message; Style words the compiler
    // does not know are said as they are read.
    if (row.filter == Filter::kValue || row.filter == Filter::kPath ||
        row.filter == Filter::kNone || row.filter == Filter::kStyle) {
      return;
    }
    std::string_view first = words[0], second = words[1];
    switch (row.filter) {
      case Filter::kOwner:
        if (words.value().size() > 4) {
          Message(index, MessageClass::kError, MessageCause::kOwnerTooLong,
                  FormatToBuffer("Error!  Owner \"%s\" is too long (must be <= 4 chars)",
                                 words.value()));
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
        } else if (words[2].empty()) {
          Message(index, MessageClass::kError, MessageCause::kOverrideAcs,
                  FormatToBuffer("Error!  No access control string specified for override on "
                                 "line %u!",
                                 n));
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
    ControlFile::BlockRecord& record = file_.blocks_[*block_];
    record.closed = true;
    block_.reset();
    mode_ = Mode::kTop;
    path_.StoreInto(stored_path_, options_.path_delimiter);
    TakeBaseName(stored_path_, storage_, options_.path_delimiter);
    const std::string& stored = stored_path_;
    std::size_t at = record.last_piece;
    if (storage_ == Storage::kSdm && stored.empty()) {
      Message(at, MessageClass::kError, MessageCause::kCreateArea, "Error creating area !");
    } else if (storage_ == Storage::kSquish && stored.empty()) {
      Message(at, MessageClass::kSilent, MessageCause::kNamelessBase,
              "without a path the compiler makes a Squish base without a name (.sqd, .sqi) in "
              "its working directory");
    } else if (storage_ == Storage::kSdm && path_.blanks_only) {
      Message(*path_piece_, MessageClass::kSilent, MessageCause::kRootPath,
              std::string(1, options_.path_delimiter));
    }
    if (path_.ends_in_tab) {
      Message(*path_piece_, MessageClass::kSilent, MessageCause::kPathEndsInTab,
              "the compiler keeps the tab at the end of the Path in the message base's name");
    }
    path_ = PathKept();
    // The number of the line after the End line (after the last line read).
    std::uint64_t after = number_;
    if (storage_ == Storage::kSdm) {
      for (auto [bit, word] : {std::pair{style::kAudit, "Audit"}, {style::kAttach, "Attach"}}) {
        if ((style_ & bit) == 0) continue;
        Message(at, MessageClass::kError, MessageCause::kSquishOnlyStyle,
                FormatToBuffer("Error!  Style %s can only be used in Squish areas! (area ending "
                               "on line %u)",
                               word, after));
      }
    }
  }

  // Where the piece's arguments start, for the blocks worked out again.
  void KeepArguments(std::string_view read, std::size_t start) {
    if (start < read.size()) piece_.arguments = static_cast<std::uint8_t>(start);
  }

  // Where the compiler cuts a piece in a block: at its first "%" or ";".
  std::optional<std::size_t> CutAt(std::string_view seen) {
    std::size_t offset = OffsetOf(seen);
    std::size_t at = std::min(percent_.From(offset), semicolon_.From(offset)) - offset;
    if (at >= seen.size()) return std::nullopt;
    return at;
  }

  // Where a view of the file's bytes starts in them.
  std::size_t OffsetOf(std::string_view text) const {
    return static_cast<std::size_t>(text.data() - file_.bytes_->data());
  }

  ControlFile& file_;
  const ControlReadOptions& options_;
  // The places where the compiler stops reading a piece or cuts it.
  NextByte nul_, percent_, semicolon_;
  Mode mode_ = Mode::kTop;
  std::uint64_t number_ = 1;
  std::string& prefix_;
  ControlFile::PieceRecord piece_;  // the piece being read
  std::size_t piece_begin_ = 0;     // where it begins within its line
  std::uint64_t piece_number_ = 0;  // the compiler's count at it
  std::size_t line_ = 0;            // the line being read
  std::size_t line_first_piece_ = 0;
  std::optional<std::size_t> block_;
  // The open block as read so far, as far as its end needs: the Style bits,
  // the storage, the last Path line kept and its piece.
  std::uint32_t style_ = 0;
  Storage storage_ = Storage::kSquish;
  std::optional<std::size_t> path_piece_;
  std::string stored_path_;  // of the block closed last (its memory kept)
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
  // The blocks are found one by one: what the doubling set aside beyond
  // them is let go, since the model is kept as long as the file is read.
  blocks_.shrink_to_fit();
  names_.shrink_to_fit();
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

std::size_t ControlFile::ContinuationsBeforeLine(std::size_t line) const {
  if (continuations_.empty()) return 0;
  return static_cast<std::size_t>(
      std::lower_bound(continuations_.begin(), continuations_.end(), line,
                       [](const Continuation& c, std::size_t l) { return c.line < l; }) -
      continuations_.begin());
}

std::size_t ControlFile::ContinuationsUpToPiece(std::size_t piece) const {
  if (continuations_.empty()) return 0;
  return static_cast<std::size_t>(
      std::upper_bound(continuations_.begin(), continuations_.end(), piece,
                       [](std::size_t p, const Continuation& c) { return p < c.piece; }) -
      continuations_.begin());
}

void ControlFile::StartNumberRun(std::uint32_t number) {
  const auto piece = static_cast<std::uint32_t>(pieces_.size());
  // A run of one piece steps as far as the next one does.
  if (!numbers_.empty() && numbers_.back().piece + 1 == piece && number >= numbers_.back().number) {
    numbers_.back().step = number - numbers_.back().number;
  } else {
    numbers_.push_back(NumberRun{piece, number, 0});
  }
  next_number_ = number + numbers_.back().step;
}

std::uint32_t ControlFile::NumberOf(std::size_t piece) const {
  auto after = std::upper_bound(numbers_.begin(), numbers_.end(), piece,
                                [](std::size_t p, const NumberRun& run) { return p < run.piece; });
  const NumberRun& run = *(after - 1);
  return run.number + static_cast<std::uint32_t>(piece - run.piece) * run.step;
}

ControlPiece ControlFile::PieceAt(const ControlFile& file, std::size_t p) {
  return PieceOnLine(file, p, file.LineOf(p));
}

std::size_t ControlFile::ContinuationBegin(std::size_t piece, std::size_t line) const {
  if (piece == first_piece(line)) return 0;
  auto at = std::lower_bound(continuations_.begin(), continuations_.end(), piece,
                             [](const Continuation& c, std::size_t p) { return c.piece < p; });
  return at->begin;
}

std::string_view ControlFile::PieceText(std::size_t p, std::size_t l) const {
  std::string_view line = LineAt(*this, l).text;
  std::size_t begin = BeginOf(p, l);
  std::size_t end = p + 1 < first_piece(l) + piece_count(l) ? BeginOf(p + 1, l) : line.size();
  return line.substr(begin, end - begin);
}

std::string_view ControlFile::ReadOf(std::size_t p, std::string_view text) const {
  const PieceRecord& record = pieces_[p];
  // A cut comes before a NUL byte.
  if (record.cut != kNoCut) return text.substr(0, record.cut);
  return record.nul ? text.substr(0, text.find('\0')) : text;
}

ControlPiece ControlFile::PieceOnLine(const ControlFile& file, std::size_t p, std::size_t l) {
  const PieceRecord& record = file.pieces_[p];
  ControlPiece piece;
  piece.line = l;
  piece.begin = file.BeginOf(p, l);
  piece.text = file.PieceText(p, l);
  piece.number = file.NumberOf(p);
  if (record.block != kNoIndex) piece.block = record.block;
  piece.statement = record.statement;
  if (record.cut != kNoCut) piece.cut = record.cut;
  auto reader = static_cast<Reader>(record.reader);
  if (reader != Reader::kNotRead) piece.read = file.ReadOf(p, piece.text);
  switch (reader) {
    case Reader::kTop:
      piece.words = WordsOf(piece.read, piece.read.size());
      break;
    case Reader::kBlock:
      piece.words = WordsOf(piece.read, kBlockWords);
      break;
    case Reader::kPassedCut:
    case Reader::kPassed:
      piece.words = WordsOf(piece.read, 1);
      break;
    case Reader::kNotRead:
      break;
  }
  if (piece.words.size() > 1 && (reader == Reader::kTop || reader == Reader::kBlock)) {
    piece.value =
        piece.read.substr(static_cast<std::size_t>(piece.words[1].data() - piece.read.data()));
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
  // A piece's arguments, from where the reader found them.
  auto arguments_of = [&file](std::size_t p, std::size_t l) {
    std::string_view read = file.ReadOf(p, file.PieceText(p, l));
    std::uint8_t start = file.pieces_[p].arguments;
    return Arguments(read, start == kNoArguments ? read.size() : start);
  };
  MsgAreaBlock block;
  block.name = std::string(file.NameOf(record));
  std::size_t line = file.LineOf(record.msgarea_piece);
  block.name_word = arguments_of(record.msgarea_piece, line)[0];
  block.msgarea_piece = record.msgarea_piece;
  block.last_piece = record.last_piece;
  if (record.end_piece != kNoIndex) block.end_piece = record.end_piece;
  block.first_line = line;
  // The pieces of the block's statements in file order, read again only as
  // far as their values need.
  for (std::size_t p = record.msgarea_piece + 1; p <= record.last_piece; ++p) {
    const PieceRecord& piece = file.pieces_[p];
    if (piece.block != b) continue;
    const StatementRow* row = RowOf(piece.statement);
    if (!row) continue;
    line = file.LineOf(p);
    Arguments words = arguments_of(p, line);
    Apply(block, *row, words, p, file.path_delimiter_);
  }
  block.last_line = file.LineOf(record.last_piece);
  if (record.closed) {
    Close(block, file.path_delimiter_);
  } else {
    block.stored_path.clear();
  }
  return block;
}

}  // namespace vostel

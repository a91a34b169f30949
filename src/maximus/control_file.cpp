#include "maximus/control_file.h"

#include <algorithm>
#include <array>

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

// The words of `text`, at most `limit` of them.
std::vector<std::string_view> WordsOf(std::string_view text, std::size_t limit) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size() && words.size() < limit) {
    while (i < text.size() && IsDelimiter(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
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

struct KeywordOf {
  std::string_view word;
  Statement statement;
};

constexpr KeywordOf kBlockStatements[] = {
    {"ACS", Statement::kAcs},
    {"Path", Statement::kPath},
    {"Tag", Statement::kTag},
    {"Desc", Statement::kDesc},
    {"Description", Statement::kDesc},
    {"Origin", Statement::kOrigin},
    {"Owner", Statement::kOwner},
    {"MenuName", Statement::kMenuName},
    {"Override", Statement::kOverride},
    {"Style", Statement::kStyle},
    {"Renum", Statement::kRenum},
    {"Barricade", Statement::kBarricade},
    {"App", Statement::kApp},
    {"Application", Statement::kApp},
    {"AttachPath", Statement::kAttachPath},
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
  switch (statement) {
    case Statement::kNone:
    case Statement::kComment:
    case Statement::kUnknown:
    case Statement::kNotRead:
    case Statement::kIgnored:
    case Statement::kSection:
      return "";
    case Statement::kMsgArea:
      return "MsgArea";
    case Statement::kMsgDivisionBegin:
      return "MsgDivisionBegin";
    case Statement::kMsgDivisionEnd:
      return "MsgDivisionEnd";
    case Statement::kInclude:
      return "Include";
    case Statement::kFileArea:
      return "FileArea";
    case Statement::kEnd:
      return "End";
    case Statement::kAcs:
      return "ACS";
    case Statement::kPath:
      return "Path";
    case Statement::kTag:
      return "Tag";
    case Statement::kDesc:
      return "Desc";
    case Statement::kOrigin:
      return "Origin";
    case Statement::kOwner:
      return "Owner";
    case Statement::kMenuName:
      return "MenuName";
    case Statement::kOverride:
      return "Override";
    case Statement::kStyle:
      return "Style";
    case Statement::kRenum:
      return "Renum";
    case Statement::kBarricade:
      return "Barricade";
    case Statement::kApp:
      return "App";
    case Statement::kAttachPath:
      return "AttachPath";
  }
  return "";
}

std::optional<StyleWord> LookUpStyleWord(std::string_view word) {
  for (const StyleEntry& entry : kStyleTable) {
    if (EqualsIgnoringCase(word, entry.word)) return entry.meaning;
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
    SplitLines();
    std::string_view bytes = *file_.bytes_;
    // The first Ctrl-Z ends the file.
    std::size_t eof = std::min(bytes.find(kCtrlZ), bytes.size());
    file_.line_pieces_.assign(file_.lines_.size() + 1, 0);
    for (std::size_t l = 0; l < file_.lines_.size(); ++l) {
      file_.line_pieces_[l] = file_.pieces_.size();
      const ControlLine& line = file_.lines_[l];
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
        NotRead(l, pos, eof);
      }
    }
    file_.line_pieces_[file_.lines_.size()] = file_.pieces_.size();
    if (block_ && !stopped_) CloseBlock();
    // The messages of a block's end belong to its last piece, which may come
    // before pieces that are not read.
    std::stable_sort(
        file_.messages_.begin(), file_.messages_.end(),
        [](const ControlMessage& a, const ControlMessage& b) { return a.piece < b.piece; });
    for (ControlPiece& p : file_.pieces_) p.message_count = 0;
    for (std::size_t m = 0; m < file_.messages_.size(); ++m) {
      ControlPiece& p = file_.pieces_[file_.messages_[m].piece];
      if (p.message_count++ == 0) p.first_message = m;
    }
  }

 private:
  enum class Mode { kTop, kBlock, kFileArea, kSection, kPlainSection };

  std::size_t ReadLimit() const {
    return mode_ == Mode::kBlock || mode_ == Mode::kFileArea ? kBlockRead : kTopLevelRead;
  }

  // The rest of line `line` from `begin` on, which the compiler does not
  // read: after a fatal error, or from the Ctrl-Z that ends the file on.
  void NotRead(std::size_t line, std::size_t begin, std::size_t eof) {
    ControlPiece piece;
    piece.line = line;
    piece.begin = begin;
    piece.text = file_.lines_[line].text.substr(begin);
    piece.number = number_;
    piece.statement = Statement::kNotRead;
    file_.pieces_.push_back(piece);
    std::string_view bytes = *file_.bytes_;
    if (!stopped_ && file_.lines_[line].offset + begin == eof &&
        bytes.find_first_not_of(std::string_view("\x1A\r\n", 3), eof) != std::string_view::npos) {
      Message(file_.pieces_.size() - 1, MessageClass::kSilent, MessageCause::kAfterCtrlZ,
              "the compiler stops reading at the Ctrl-Z: the text after it is not read");
    }
  }

  void SplitLines() {
    std::string_view bytes = *file_.bytes_;
    std::size_t pos = 0;
    std::uint64_t number = 1;
    while (pos < bytes.size()) {
      std::size_t lf = bytes.find('\n', pos);
      ControlLine line;
      line.number = number++;
      line.offset = pos;
      if (lf == std::string_view::npos) {
        line.text = bytes.substr(pos);
        line.end = LineEnd::kNone;
        pos = bytes.size();
      } else if (lf > pos && bytes[lf - 1] == '\r') {
        line.text = bytes.substr(pos, lf - 1 - pos);
        line.end = LineEnd::kCrLf;
        pos = lf + 1;
      } else {
        line.text = bytes.substr(pos, lf - pos);
        line.end = LineEnd::kLf;
        pos = lf + 1;
      }
      file_.lines_.push_back(line);
    }
  }

  void Message(std::size_t piece, MessageClass kind, MessageCause cause, std::string text) {
    file_.messages_.push_back(ControlMessage{piece, kind, cause, std::move(text)});
    ControlPiece& p = file_.pieces_[piece];
    if (p.message_count == 0) p.first_message = file_.messages_.size() - 1;
    ++p.message_count;
  }

  void Unknown(std::size_t piece, MessageCause cause, std::string_view word, std::uint64_t n) {
    Message(piece, MessageClass::kUnknown, cause,
            FormatToBuffer("Unknown statement in line %u of `%s':  `%s'?", n, options_.file_name,
                           word));
  }

  // One piece of a line, as the active reader takes it.
  void Piece(std::size_t line, std::size_t begin, std::string_view text) {
    ControlPiece piece;
    piece.line = line;
    piece.begin = begin;
    piece.text = text;
    piece.number = number_;
    std::string_view seen = text.substr(0, text.find('\0'));
    file_.pieces_.push_back(piece);
    std::size_t index = file_.pieces_.size() - 1;
    switch (mode_) {
      case Mode::kTop:
        TopLevel(index, seen);
        break;
      case Mode::kBlock:
        InBlock(index, seen);
        break;
      case Mode::kFileArea:
        PassedOver(index, seen, /*cut=*/true);
        break;
      case Mode::kSection:
      case Mode::kPlainSection:
        PassedOver(index, seen, /*cut=*/false);
        break;
    }
  }

  ControlPiece& At(std::size_t index) { return file_.pieces_[index]; }

  void TopLevel(std::size_t index, std::string_view seen) {
    ControlPiece& piece = At(index);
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
    piece.words = WordsOf(piece.read, piece.read.size());
    piece.value = FromWord(piece.read, 2);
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
  void PassedOver(std::size_t index, std::string_view seen, bool cut) {
    ControlPiece& piece = At(index);
    if (cut) piece.cut = CutAt(seen);
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
    piece.words = WordsOf(piece.read, 1);
    piece.statement = Statement::kNotRead;
    ++number_;
    if (!piece.words.empty() && EqualsIgnoringCase(piece.words[0], "End")) {
      piece.keyword = piece.words[0];
      piece.statement = Statement::kEnd;
      mode_ = Mode::kTop;
    }
  }

  static std::optional<std::size_t> CutAt(std::string_view seen) {
    std::size_t at = std::min(seen.find('%'), seen.find(';'));
    if (at == std::string_view::npos) return std::nullopt;
    return at;
  }

  void DotInName(std::size_t index) {
    Message(index, MessageClass::kError, MessageCause::kDotInName,
            FormatToBuffer("Error!  Invalid character ('.') in area/division name on line %u!",
                           number_));
  }

  void OpenBlock(std::size_t index, std::string_view name) {
    if (name.find('.') != std::string_view::npos) DotInName(index);
    MsgAreaBlock block;
    block.name = prefix_ + std::string(name);
    block.name_word = name;
    block.msgarea_piece = block.last_piece = index;
    block.first_line = block.last_line = At(index).line;
    At(index).block = file_.blocks_.size();
    file_.blocks_.push_back(std::move(block));
    block_ = file_.blocks_.size() - 1;
    // The compiler sets one byte aside before the first string, the name.
    heap_ = 1;
    mode_ = Mode::kBlock;
    Heap(index, file_.blocks_.back().name.size());
  }

  // Keeps `bytes` more of the area's strings; false when the room is gone
  // (the compiler stops there).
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
    ControlPiece& piece = At(index);
    MsgAreaBlock& block = file_.blocks_[*block_];
    piece.block = block_;
    block.last_piece = index;
    block.last_line = piece.line;
    piece.cut = CutAt(seen);
    piece.read = seen.substr(0, piece.cut.value_or(seen.size()));
    piece.words = WordsOf(piece.read, kBlockWords);
    piece.value = FromWord(piece.read, 2);
    std::uint64_t n = number_++;
    if (piece.words.empty()) {
      piece.statement = piece.cut ? Statement::kComment : Statement::kNone;
      return;
    }
    piece.keyword = piece.words[0];
    piece.statement = Statement::kUnknown;
    for (const KeywordOf& k : kBlockStatements) {
      if (EqualsIgnoringCase(piece.keyword, k.word)) piece.statement = k.statement;
    }
    auto word = [&piece](std::size_t i) {
      return i < piece.words.size() ? piece.words[i] : std::string_view();
    };
    BlockValue value{piece.value, index};
    switch (piece.statement) {
      case Statement::kUnknown:
        if (EqualsIgnoringCase(piece.keyword, "End")) {
          piece.statement = Statement::kEnd;
          block.end_piece = index;
          CloseBlock();
          return;
        }
        Unknown(index,
                EqualsIgnoringCase(piece.keyword, "MsgArea") ? MessageCause::kMsgAreaInBlock
                                                             : MessageCause::kUnknownInBlock,
                piece.keyword, n);
        return;
      case Statement::kAcs:
        block.acs = value;
        break;
      case Statement::kTag:
        block.tag = value;
        break;
      case Statement::kDesc:
        block.desc = value;
        break;
      case Statement::kAttachPath:
        block.attach_path = value;
        break;
      case Statement::kPath: {
        block.path = value;
        std::string stored(piece.value);
        while (!stored.empty() && stored.back() == ' ') stored.pop_back();
        bool blanks_only = piece.value.empty() && piece.keyword.data() + piece.keyword.size() <
                                                      piece.read.data() + piece.read.size();
        bool ends_in_tab = !stored.empty() && stored.back() == '\t';
        if (blanks_only) {
          // "Path" and a blank: the delimiter alone.
          stored.clear();
          stored.push_back(options_.path_delimiter);
        } else if (!stored.empty() && stored.back() != options_.path_delimiter) {
          stored.push_back(options_.path_delimiter);
        }
        if (!Heap(index, stored.size())) return;
        path_kept_ = stored;
        path_blanks_only_ = blanks_only;
        path_ends_in_tab_ = ends_in_tab;
        return;
      }
      case Statement::kOwner:
        block.owner = value;
        if (piece.value.size() > 4) {
          Message(
              index, MessageClass::kError, MessageCause::kOwnerTooLong,
              FormatToBuffer("Error!  Owner \"%s\" is too long (must be <= 4 chars)", piece.value));
        }
        return;
      case Statement::kOrigin: {
        MsgAreaBlock::Origin origin;
        origin.piece = index;
        std::string_view first = word(1), second = word(2);
        const char* which[] = {"First", "Second"};
        std::string_view addresses[] = {first, second};
        OriginAddress* into[] = {&origin.primary, &origin.seenby};
        for (int i = 0; i < 2; ++i) {
          std::string_view w = addresses[i];
          if (!w.empty() && w[0] == '.') {
            *into[i] = ReadOriginAddress(w);
            continue;
          }
          if (w.empty() || !IsDigit(w[0])) {
            Message(index, MessageClass::kWarning, MessageCause::kOriginAddress,
                    FormatToBuffer("Warning!  %s word after 'Origin' on line %u must be a "
                                   "network address.",
                                   which[i], n));
          }
          *into[i] = ReadOriginAddress(w);
        }
        origin.text = FromWord(piece.value, 3);
        block.origin = origin;
        if (!Heap(index, origin.text.size())) return;
        return;
      }
      case Statement::kMenuName:
        block.menu_name = MenuPair{word(1), word(2), index};
        if (word(1).empty() || word(2).empty()) {
          Message(index, MessageClass::kError, MessageCause::kMenuNameArguments,
                  "Error!  Two arguments must be specified for the MenuName keyword!");
        }
        if (!Heap(index, word(1).size()) || !Heap(index, word(2).size())) return;
        return;
      case Statement::kBarricade:
        block.barricade = MenuPair{word(1), word(2), index};
        if (word(1).empty() || word(2).empty()) {
          Message(index, MessageClass::kError, MessageCause::kBarricadeArguments,
                  FormatToBuffer("Error!  Two arguments required for Barricade keyword on "
                                 "line %u!",
                                 n));
        }
        if (!Heap(index, word(1).size()) || !Heap(index, word(2).size())) return;
        return;
      case Statement::kOverride:
        if (word(1).empty()) {
          Message(index, MessageClass::kError, MessageCause::kOverrideMenu,
                  FormatToBuffer("Error!  No menu name specified for override on line %u!", n));
          return;
        }
        if (word(3).empty()) {
          Message(index, MessageClass::kError, MessageCause::kOverrideAcs,
                  FormatToBuffer("Error!  No access control string specified for override on "
                                 "line %u!",
                                 n));
          return;
        }
        block.overrides.push_back(
            OverrideLine{word(1), word(2), word(3), word(4).substr(0, 1), index});
        if (!Heap(index, word(1).size()) || !Heap(index, word(3).size())) return;
        return;
      case Statement::kStyle:
        block.style_pieces.push_back(index);
        for (std::size_t i = 1; i < piece.words.size(); ++i) {
          std::optional<StyleWord> meaning = LookUpStyleWord(piece.words[i]);
          if (!meaning) {
            Unknown(index, MessageCause::kUnknownStyleWord, piece.words[i], n);
            continue;
          }
          block.style |= meaning->bits;
          if (meaning->storage) block.storage = *meaning->storage;
        }
        return;
      case Statement::kRenum:
        if (EqualsIgnoringCase(word(1), "Max")) {
          block.renum_max = LeadingNumber(word(2));
          block.renum_max_piece = index;
        } else if (EqualsIgnoringCase(word(1), "Days")) {
          block.renum_days = LeadingNumber(word(2));
          block.renum_days_piece = index;
        } else if (!word(1).empty()) {
          Unknown(index, MessageCause::kUnknownRenum, word(2), n);
        }
        return;
      default:
        return;
    }
    // The values stored as they are.
    Heap(index, piece.value.size());
  }

  // The end of a block: at its End line or at the end of the file.
  void CloseBlock() {
    MsgAreaBlock& block = file_.blocks_[*block_];
    block_.reset();
    mode_ = Mode::kTop;
    if ((block.style & (style::kPvt | style::kPub)) == 0) block.style |= style::kPub;
    std::string stored = path_kept_;
    path_kept_.clear();
    if (block.storage == Storage::kSquish && !stored.empty() &&
        stored.back() == options_.path_delimiter) {
      stored.pop_back();
    }
    block.stored_path = stored;
    std::size_t at = block.last_piece;
    if (stopped_) return;
    if (block.storage == Storage::kSdm && stored.empty()) {
      Message(at, MessageClass::kError, MessageCause::kCreateArea, "Error creating area !");
    } else if (block.storage == Storage::kSquish && stored.empty()) {
      Message(at, MessageClass::kSilent, MessageCause::kNamelessBase,
              "without a path the compiler makes a Squish base without a name (.sqd, .sqi) in "
              "its working directory");
    } else if (block.storage == Storage::kSdm && path_blanks_only_) {
      Message(block.path->piece, MessageClass::kSilent, MessageCause::kRootPath,
              std::string(1, options_.path_delimiter));
    }
    if (path_ends_in_tab_) {
      Message(block.path->piece, MessageClass::kSilent, MessageCause::kPathEndsInTab,
              "the compiler keeps the tab at the end of the Path in the message base's name");
    }
    path_blanks_only_ = path_ends_in_tab_ = false;
    // The number of the line after the End line (after the last line read).
    std::uint64_t after = number_;
    if (block.storage == Storage::kSdm) {
      for (auto [bit, word] : {std::pair{style::kAudit, "Audit"}, {style::kAttach, "Attach"}}) {
        if ((block.style & bit) == 0) continue;
        Message(at, MessageClass::kError, MessageCause::kSquishOnlyStyle,
                FormatToBuffer("Error!  Style %s can only be used in Squish areas! (area ending "
                               "on line %u)",
                               word, after));
        block.style &= ~bit;
      }
    }
  }

  ControlFile& file_;
  const ControlReadOptions& options_;
  Mode mode_ = Mode::kTop;
  std::uint64_t number_ = 1;
  std::string& prefix_;
  std::optional<std::size_t> block_;
  std::size_t heap_ = 0;
  std::string path_kept_;
  bool path_blanks_only_ = false, path_ends_in_tab_ = false;  // of the Path kept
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
  state.reading.push_back(options.path);
  ControlReader reader(*this, options, state);
  reader.Read();
  state.reading.pop_back();
}

std::size_t ControlFile::area_count() const {
  std::size_t count = blocks_.size();
  for (const ControlInclude& include : includes_) {
    if (include.file) count += include.file->area_count();
  }
  return count;
}

}  // namespace vostel

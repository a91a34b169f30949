// Folder maximus/: a message-area control file as the Maximus compiler reads
// it. Uses rt/ and base/ only.
//
// The control-file reader: for the bytes of a whole file, its physical lines
// as they stand (for a learner that reproduces them), the pieces the compiler
// reads them as (it splits long lines: 254 bytes at the top level, 119 in a
// block), what it makes of each piece (the block, the statement, the words and
// the value it keeps, where it cuts the line) and every message it prints or
// misreading it makes without a word, and the areas it compiles with their
// values. The compiler modelled is the DOS, OS/2 and Windows build: CR LF is a
// line end as LF alone is, and the first Ctrl-Z ends the file.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vostel {

enum class LineEnd { kCrLf, kLf, kNone };

// A line of the file as it stands.
struct ControlLine {
  std::uint64_t number = 0;  // 1-based
  std::size_t offset = 0;    // of its first byte in the file
  std::string_view text;     // without its line end
  LineEnd end = LineEnd::kNone;
};

// What the compiler takes a piece for.
enum class Statement : std::uint8_t {
  kNone,     // no word in it
  kComment,  // a comment line (nothing of it is read)
  kUnknown,  // a first word it does not know: "Unknown statement"
  kNotRead,  // passed over: inside a section, or after the end of the file
  // The top level.
  kMsgArea,
  kMsgDivisionBegin,
  kMsgDivisionEnd,
  kInclude,
  kIgnored,   // Version14, Version17, App, Application, Max20Area
  kFileArea,  // opens a file area, passed over to its End
  kSection,   // Section or a section of the main control file, passed over to its End
  kEnd,       // in a block: closes it; in a section: ends it
  // Inside a MsgArea block.
  kAcs,
  kPath,
  kTag,
  kDesc,
  kOrigin,
  kOwner,
  kMenuName,
  kOverride,
  kStyle,
  kRenum,
  kBarricade,
  kApp,
  kAttachPath,
};

// The keyword of a statement as the manual spells it; "" for kNone,
// kComment, kUnknown, kNotRead, and for kIgnored and kSection, which stand
// for several (the piece's keyword says which).
std::string_view StatementKeyword(Statement statement);

// The kind of a message.
enum class MessageClass {
  kUnknown,  // "Unknown statement in line N of `FILE':  `WORD'?"
  kError,    // a text beginning "Error"
  kWarning,  // a text beginning "Warning!"
  kFatal,    // the compiler stops with exit code 1
  kSilent,   // a misreading that the compiler makes without a word
};

// Why a message comes: one cause each.
enum class MessageCause {
  kUnknownInBlock,         // a first word in a block that is no statement
  kUnknownAtTopLevel,      // a first word outside every block that is no statement
  kMsgAreaInBlock,         // a MsgArea line inside a block: the block goes on into the next one
  kUnknownStyleWord,       // a Style word it does not know
  kUnknownRenum,           // Renum with a second word other than Max or Days
  kUnknownOverrideOption,  // not given: the reader does not know the menu options
  kDotInName,              // Error: "." in an area or division name
  kDivisionEndAlone,       // Error: MsgDivisionEnd without MsgDivisionBegin
  kOriginAddress,          // Warning: a word after Origin that is no network address
  kSquishOnlyStyle,        // Error: Style Audit or Attach in a *.MSG area
  kMenuNameArguments,      // Error: MenuName without two words
  kBarricadeArguments,     // Error: Barricade without two words
  kOverrideMenu,           // Error: Override without a menu
  kOverrideAcs,            // Error: Override without an access control string
  kOwnerTooLong,           // Error: Owner of more than 4 characters
  kCreateArea,             // Error: "Error creating area PATH!" (a *.MSG area without a path)
  kHeapFull,               // Fatal: an area's strings pass 2048 bytes
  kSwallowed,              // Silent: a section at the top level passes over the lines up to its End
  kAfterCtrlZ,             // Silent: text after the Ctrl-Z that ends the file
  kNamelessBase,           // Silent: a Squish area without a path: a base without a name
  kRootPath,               // Silent: a *.MSG area whose Path holds only blanks: the root
  kPathEndsInTab,          // Silent: a Path ending in a tab, which the compiler keeps
  kIncludeMissing,         // Fatal: an Include of a file that cannot be opened
  kIncludeCycle,           // Silent: an Include of a file being read already
};

struct ControlMessage {
  std::size_t piece = 0;  // the piece where the compiler says it (index into pieces())
  MessageClass kind = MessageClass::kSilent;
  MessageCause cause = MessageCause::kUnknownInBlock;
  // The compiler's own words, without the bell and the line breaks around
  // them; for kSilent what it does, in our words.
  std::string text;
};

// A piece of a line, as the compiler reads it.
struct ControlPiece {
  std::size_t line = 0;      // index into lines()
  std::size_t begin = 0;     // its first byte within the line's text
  std::string_view text;     // the piece, without the line end
  std::uint64_t number = 0;  // the compiler's own count (runs ahead of the file after a split)
  std::optional<std::size_t> block;  // index into blocks(); none at the top level
  Statement statement = Statement::kNone;
  std::string_view keyword;  // the first word as the compiler reads it; "" when none
  // Where the compiler cuts the piece (the first ";" or "%" in a block; at the
  // top level the first byte of a line that starts with punctuation), as an
  // offset into `text`; none when it cuts nothing. What it keeps is `read`.
  std::optional<std::size_t> cut;
  std::string_view read;
  // The words of `read` (the first 16 in a block, keyword included, as the
  // word-by-word statements see them; every word at the top level).
  std::vector<std::string_view> words;
  // `read` from the first byte of its second word on, inner and trailing
  // blanks kept: the value that ACS, Tag, Desc, Path and the others store.
  std::string_view value;
  std::size_t first_message = 0, message_count = 0;  // its messages in messages()
};

enum class Storage { kSquish, kSdm };

// The Style bits the compiler sets (they add up over all Style lines).
namespace style {
inline constexpr std::uint32_t kPvt = 1u << 0;
inline constexpr std::uint32_t kPub = 1u << 1;
inline constexpr std::uint32_t kHiBit = 1u << 2;
inline constexpr std::uint32_t kNet = 1u << 3;
inline constexpr std::uint32_t kEcho = 1u << 4;
inline constexpr std::uint32_t kConf = 1u << 5;
inline constexpr std::uint32_t kAnon = 1u << 6;
inline constexpr std::uint32_t kNoNameKludge = 1u << 7;
inline constexpr std::uint32_t kRealName = 1u << 8;
inline constexpr std::uint32_t kAlias = 1u << 9;
inline constexpr std::uint32_t kAudit = 1u << 10;
inline constexpr std::uint32_t kReadOnly = 1u << 11;
inline constexpr std::uint32_t kHidden = 1u << 12;
inline constexpr std::uint32_t kAttach = 1u << 13;
inline constexpr std::uint32_t kNoMailCheck = 1u << 14;
}  // namespace style

// What a Style word means to the compiler.
struct StyleWord {
  std::uint32_t bits = 0;          // the bits it sets (0 for Loc, Local and the storages)
  std::optional<Storage> storage;  // Squish, *.MSG or SDM
};
// None for a word the compiler does not know (it ignores the letter case).
std::optional<StyleWord> LookUpStyleWord(std::string_view word);

// A network address on an Origin line: the parts written; those not written
// keep the system's default address.
struct OriginAddress {
  std::string_view word;    // as written
  bool is_default = false;  // a word starting with "." (or none): the default address
  std::optional<std::uint16_t> zone, net;
  std::uint16_t node = 0;
  std::optional<std::uint16_t> point;
};
// The address the compiler reads from a word (as its warning's "all the
// same" reading).
OriginAddress ReadOriginAddress(std::string_view word);

// A value a block's statement gives, with the piece of its last statement.
struct BlockValue {
  std::string_view text;
  std::size_t piece = 0;
};

struct MenuPair {
  std::string_view menu, other;  // "" when not written
  std::size_t piece = 0;
};

struct OverrideLine {
  std::string_view menu, option, acs, letter;
  std::size_t piece = 0;
};

// A MsgArea block and the area the compiler compiles from it.
struct MsgAreaBlock {
  std::string name;            // the division prefix and the MsgArea line's second word
  std::string_view name_word;  // that word as written; "" when there is none
  std::size_t msgarea_piece = 0;
  std::optional<std::size_t> end_piece;  // none when the file ends first
  std::size_t last_piece = 0;            // the End piece or the last piece read into the block
  // The first and last physical line (indexes into lines()).
  std::size_t first_line = 0, last_line = 0;
  // The values the compiler stores: the last line of each kind counts; none
  // when the block has no such line.
  std::optional<BlockValue> acs, tag, desc, path, attach_path, owner;
  Storage storage = Storage::kSquish;  // the last storage word, Squish if none
  std::uint32_t style = 0;             // style:: bits, as compiled (Pub added without Pvt or Pub)
  std::vector<std::size_t> style_pieces;  // every Style line
  std::uint16_t renum_max = 0, renum_days = 0;
  std::optional<std::size_t> renum_max_piece, renum_days_piece;
  struct Origin {
    OriginAddress primary, seenby;
    std::string_view text;
    std::size_t piece = 0;
  };
  std::optional<Origin> origin;
  std::optional<MenuPair> menu_name, barricade;
  std::vector<OverrideLine> overrides;  // in file order
  // The path as the compiler keeps it: trailing spaces dropped, a delimiter
  // added unless one ends it, then for Squish one trailing delimiter taken
  // off (the base name). Empty when there is no Path line.
  std::string stored_path;
};

// A file that an Include line names, opened.
struct IncludedFile {
  std::string path;   // as resolved: the same file gives the same path
  std::string bytes;  // the whole of it
};

struct ControlReadOptions {
  // The file's name as the compiler prints it in "Unknown statement" messages.
  std::string file_name = "msgarea.ctl";
  char path_delimiter = '\\';
  // Opens the file that an Include line names (its second word, as written),
  // as the compiler finds it; none when it cannot be opened. Without it
  // Include lines are not followed.
  std::function<std::optional<IncludedFile>(std::string_view name)> open_include;
  // The file's own path as open_include resolves it, so that a file that
  // includes itself is read once.
  std::string path;
};

class ControlFile;

// An Include line the compiler follows, and the file it reads there.
struct ControlInclude {
  std::size_t piece = 0;  // the Include line's piece
  std::string name;       // the file as the line names it
  // The file read; none when it cannot be opened (the compiler stops) or is
  // being read already (the compiler would read it again and again).
  std::unique_ptr<ControlFile> file;
};

struct ControlReadState;

// A sequence of a control file's lines, pieces or blocks: each worked out
// when asked for, by value, from the file's compact model (so that a large
// file costs little more than its bytes). Read as a vector is read.
template <typename T>
class ControlSequence {
 public:
  using At = T (*)(const ControlFile&, std::size_t);
  ControlSequence(const ControlFile& file, std::size_t size, At at)
      : file_(&file), size_(size), at_(at) {}

  class iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    iterator() = default;
    iterator(const ControlSequence* sequence, std::size_t i) : sequence_(sequence), i_(i) {}
    T operator*() const { return (*sequence_)[i_]; }
    T operator[](difference_type n) const { return (*sequence_)[Moved(n)]; }
    iterator& operator++() { return *this += 1; }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    iterator& operator--() { return *this -= 1; }
    iterator& operator+=(difference_type n) {
      i_ = Moved(n);
      return *this;
    }
    iterator& operator-=(difference_type n) { return *this += -n; }
    friend iterator operator+(iterator it, difference_type n) { return it += n; }
    friend iterator operator-(iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const iterator& a, const iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const iterator& a, const iterator& b) { return a.i_ <=> b.i_; }

   private:
    std::size_t Moved(difference_type n) const {
      return static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
    }
    const ControlSequence* sequence_ = nullptr;
    std::size_t i_ = 0;
  };

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T operator[](std::size_t i) const { return at_(*file_, i); }
  T front() const { return (*this)[0]; }
  T back() const { return (*this)[size_ - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, size_); }

 private:
  const ControlFile* file_;
  std::size_t size_;
  At at_;
};

// A control file read. Holds its own copy of the bytes: every view points
// into it and stays valid as long as the object (moving it included). Its
// lines, pieces and blocks are given by value, worked out from offsets into
// the bytes: keep a view of a value they hold (a block's name) no longer
// than the value.
class ControlFile {
 public:
  explicit ControlFile(std::string bytes, const ControlReadOptions& options = {});
  ControlFile(ControlFile&&) noexcept = default;
  ControlFile& operator=(ControlFile&&) noexcept = default;
  ControlFile(const ControlFile&) = delete;
  ControlFile& operator=(const ControlFile&) = delete;

  std::string_view bytes() const { return *bytes_; }
  ControlSequence<ControlLine> lines() const {
    return {*this, line_starts_.size(), &ControlFile::LineAt};
  }
  // In the order the compiler reads them; each belongs to one line, a line
  // has one piece or more (after the Ctrl-Z that ends the file, and after
  // the compiler stops, a line is one kNotRead piece).
  ControlSequence<ControlPiece> pieces() const {
    return {*this, pieces_.size(), &ControlFile::PieceAt};
  }
  ControlSequence<MsgAreaBlock> blocks() const {
    return {*this, blocks_.size(), &ControlFile::BlockAt};
  }
  // Every message in the order the compiler gives them (so in piece order).
  const std::vector<ControlMessage>& messages() const { return messages_; }
  // The name of block `block` (the division prefix and the MsgArea line's
  // word), without working out the rest.
  std::string_view block_name(std::size_t block) const { return NameOf(blocks_[block]); }
  // What the compiler takes piece `piece` for, without working out the rest.
  Statement statement_of(std::size_t piece) const { return pieces_[piece].statement; }
  // The pieces of line `line` (index into lines()): [first, first + count).
  std::size_t first_piece(std::size_t line) const {
    return continuations_.empty() ? line : line + ContinuationsBeforeLine(line);
  }
  std::size_t piece_count(std::size_t line) const {
    if (continuations_.empty()) return 1;
    return 1 + ContinuationsBeforeLine(line + 1) - ContinuationsBeforeLine(line);
  }
  // The name that the compiler's messages give the file.
  const std::string& name() const { return name_; }
  // The files its Include lines read, in file order (with open_include).
  const std::vector<ControlInclude>& includes() const { return includes_; }
  // The areas compiled from it and the files it includes (a block where the
  // compiler stops is none).
  std::size_t area_count() const;

 private:
  friend class ControlReader;
  ControlFile(std::string bytes, const ControlReadOptions& options, ControlReadState& state);
  void Read(const ControlReadOptions& options, ControlReadState& state);
  static ControlLine LineAt(const ControlFile& file, std::size_t line);
  static ControlPiece PieceAt(const ControlFile& file, std::size_t piece);
  // The same where the piece's line is known.
  static ControlPiece PieceOnLine(const ControlFile& file, std::size_t piece, std::size_t line);
  // The line that holds `piece`.
  std::size_t LineOf(std::size_t piece) const {
    // Each line has a first piece; the others continue a line.
    return continuations_.empty() ? piece : piece - ContinuationsUpToPiece(piece);
  }
  // The text of piece `piece` (on line `line`), and what the compiler reads
  // of that text: up to a NUL byte and to where it cuts the piece.
  std::string_view PieceText(std::size_t piece, std::size_t line) const;
  // Where piece `piece` (on line `line`) begins within the line's text.
  std::size_t BeginOf(std::size_t piece, std::size_t line) const {
    return continuations_.empty() ? 0 : ContinuationBegin(piece, line);
  }
  std::size_t ContinuationBegin(std::size_t piece, std::size_t line) const;
  std::string_view ReadOf(std::size_t piece, std::string_view text) const;
  static MsgAreaBlock BlockAt(const ControlFile& file, std::size_t block);

  // What is kept of a piece: the rest is worked out from the bytes. Where
  // it begins within its line is kept only for a piece that continues a
  // split line (the others begin their lines), and the compiler's count as
  // runs of pieces whose counts step evenly.
  struct PieceRecord {
    std::uint32_t block = kNoIndex;
    std::uint8_t cut = kNoCut;  // within the piece (at most 254 bytes long when cut)
    Statement statement = Statement::kNone;
    std::uint8_t reader : 7 = 0;  // which reader took it (see PieceAt)
    std::uint8_t nul : 1 = 0;     // it holds a NUL byte, where the compiler stops reading it
    // Where the word after the keyword starts in what the compiler reads of
    // it, for a block or top-level statement; kNoArguments when none does.
    std::uint8_t arguments = kNoArguments;
  };
  static_assert(sizeof(PieceRecord) == 8, "a piece's record fits in 8 bytes");
  // What is kept of a block: the rest is read again from its pieces. Its
  // name is a place in the file's bytes (the MsgArea line's word), or in
  // the names kept where a division prefix comes before the word.
  struct BlockRecord {
    std::uint32_t name_at = 0, name_size = 0;
    std::uint32_t msgarea_piece = 0, last_piece = 0, end_piece = kNoIndex;
    bool name_in_bytes = true;
    bool closed = false;  // read to its End or to the end of the file
  };
  static_assert(sizeof(BlockRecord) == 24, "a block's record fits in 24 bytes");
  std::string_view NameOf(const BlockRecord& block) const {
    return std::string_view(block.name_in_bytes ? *bytes_ : names_)
        .substr(block.name_at, block.name_size);
  }
  // A piece after the first of its line: a line is one piece but where the
  // compiler splits it, so these are few, and the pieces of the lines are
  // worked out from them.
  struct Continuation {
    std::uint32_t piece = 0, line = 0;
    std::uint32_t begin = 0;  // within the line's text
  };
  // The compiler's count of the pieces from `piece` on, up to the next run:
  // `number` and on by `step` a piece. It counts one a line read, so that a
  // file is one run or a few.
  struct NumberRun {
    std::uint32_t piece = 0, number = 0, step = 0;
  };
  // Counts the next piece as `number`.
  void AddNumber(std::uint32_t number) {
    if (!numbers_.empty() && number == next_number_) {
      next_number_ += numbers_.back().step;
      return;
    }
    StartNumberRun(number);
  }
  void StartNumberRun(std::uint32_t number);
  std::uint32_t NumberOf(std::size_t piece) const;
  // The continuations before line `line`, and before or at piece `piece`.
  std::size_t ContinuationsBeforeLine(std::size_t line) const;
  std::size_t ContinuationsUpToPiece(std::size_t piece) const;
  static constexpr std::uint32_t kNoIndex = 0xFFFFFFFFu;
  static constexpr std::uint8_t kNoCut = 0xFF;
  static constexpr std::uint8_t kNoArguments = 0xFF;

  std::string name_;
  char path_delimiter_ = '\\';
  std::vector<ControlInclude> includes_;
  std::unique_ptr<const std::string> bytes_;
  std::vector<std::uint32_t> line_starts_;  // the offset of each line
  std::vector<PieceRecord> pieces_;
  std::vector<BlockRecord> blocks_;
  std::string names_;  // of the blocks whose names have a division prefix
  std::vector<ControlMessage> messages_;
  std::vector<Continuation> continuations_;  // in piece order
  std::vector<NumberRun> numbers_;           // in piece order
  std::uint32_t next_number_ = 0;            // the last run's count at the next piece
};

}  // namespace vostel

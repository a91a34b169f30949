/*
 * Finds the places where Maximus would misread a control file, or complain about it, and words
 * each as a warning or a note. The parsing is done beforehand by ControlFile, which supplies
 * lines, the pieces they split into, MsgArea blocks and the compiler's messages; a Checker walks
 * these line by line, then block by block. Given the blocks that were written, it also compares
 * what was meant with what the compiler makes of it. An included file gets a Checker of its own at
 * its Include line, with the table of area names shared, and its findings are merged in after that
 * line.
 */
#include "explain/maximus_checks.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "base/ascii_text.h"
#include "base/keyword.h"
#include "rt/format.h"

namespace vostel {
namespace {

// The longest name without a length warning: 64 characters pass, 65 give kLongName.
constexpr std::size_t kNameMax = 64;
// The compiler copies an area's name into buffers of 80 bytes (its progress
// line) and 120 bytes (the division prefix and the name).
constexpr std::size_t kProgressBuffer = 80;
constexpr std::size_t kNameBuffer = 120;
// The most bytes of a text that a finding quotes; a longer one is cut and
// ends in "...".
constexpr std::size_t kQuoteMax = 100;

// Every finding the checks make: one row each, with its check's name, its
// class and its text (a format of the values it quotes).
enum class Finding : std::uint8_t {
  kCutInValue,
  kCutTouching,
  kBlanksBeforeComment,
  kPathEndsInTab,
  kLongLine,
  kUnknownInBlock,
  kOutside,
  kByteOrderMark,
  kNoEndBefore,
  kLastWithoutEnd,
  kNoMsgArea,
  kNoName,
  kDotInName,
  kLongName,
  kOverrunName,
  kOtherName,
  kSameName,
  kPoorName,
  kStyleWord,
  kMatrix,
  kOrigin,
  kSquishOnly,
  kMenuName,
  kBarricade,
  kOverride,
  kOwner,
  kRenum,
  kNoPath,
  kEmptyPath,
  kRootPath,
  kNoAcs,
  kEmptyAcs,
  kStorage,
  kNetmail,
  kDivision,
  kSection,
  kHeap,
  kCtrlZ,
  kIncludeMissing,
  kIncludeCycle,
};

// One finding as the table holds it. Several findings may share a check name, such as "cut" or
// "name". The text is a format: the arguments that Warn gets must match its conversions in number,
// order and kind, so a change of wording that moves a "%s" needs a change at the call too.
struct FindingRow {
  Finding finding;
  FindingClass kind;
  std::string_view check;
  std::string_view text;
};

constexpr FindingClass W = FindingClass::kWarning;
constexpr FindingClass N = FindingClass::kNote;

constexpr FindingRow kFindings[] = {
    {Finding::kCutInValue, W, "cut",
     "the %s holds \"%c\": Maximus cuts the line there and reads \"%s\""},
    {Finding::kCutTouching, W, "cut",
     "the \"%c\" touches the text beside it, so it is no comment: Maximus cuts the line there "
     "and reads \"%s\""},
    {Finding::kBlanksBeforeComment, W, "blanks",
     "Maximus cuts the line at the \"%c\", so that \"%s\" is lost, and keeps the blanks before "
     "it: the %s is \"%s\", not \"%s\""},
    {Finding::kPathEndsInTab, W, "blanks",
     "the Path ends in a tab, which Maximus keeps (it drops only spaces): the message base is "
     "\"%s\""},
    {Finding::kLongLine, W, "long-line",
     "the line has %u characters: Maximus reads %u of them at once and the rest, \"%s\", as a "
     "line of its own%s"},
    {Finding::kUnknownInBlock, W, "unknown",
     "Maximus knows no statement \"%s\": it says \"%s\" and passes over the line"},
    {Finding::kOutside, W, "outside",
     "the line stands outside every MsgArea block: Maximus says \"%s\" and passes over it"},
    {Finding::kByteOrderMark, W, "byte-order-mark",
     "the file starts with a UTF-8 byte-order mark (EF BB BF), which Maximus reads as part of the "
     "first word: it says \"%s\" and passes over the line; save the file without the mark"},
    {Finding::kNoEndBefore, W, "no-end",
     "the block before this line has no End line: Maximus says \"%s\" and reads the lines up to "
     "the next End into that area"},
    {Finding::kLastWithoutEnd, N, "no-end",
     "the last block has no End line: Maximus accepts it without a message"},
    {Finding::kNoMsgArea, W, "no-msgarea",
     "the area's lines hold no MsgArea line: Maximus does not see an area here"},
    {Finding::kNoName, W, "name",
     "the MsgArea line has no name: Maximus compiles an area without a name, silently"},
    {Finding::kDotInName, W, "name",
     "the name \"%s\" holds \".\", which joins division and area names: Maximus says \"%s\""},
    {Finding::kLongName, W, "name",
     "the area name \"%s\" has %u characters, more than the 64 that Maximus keeps of a user's "
     "current area"},
    {Finding::kOverrunName, W, "name",
     "the area name \"%s\" has %u characters: the compiler copies it into a buffer of %u bytes, "
     "which it overruns (what follows is undefined), and Maximus keeps 64 of a user's current "
     "area"},
    {Finding::kOtherName, N, "name", "Maximus names the area \"%s\", not \"%s\""},
    {Finding::kSameName, W, "same-name",
     "an area named \"%s\" stands on line %s: Maximus compiles both without a message, but finds "
     "an area by its name in any letter case and reaches only the first"},
    {Finding::kPoorName, W, "poor-name",
     "the area name is \"%s\": Maximus takes the word after MsgArea whole, \"%c\" included, so a "
     "comment there becomes the name"},
    {Finding::kStyleWord, W, "style",
     "Maximus does not know the Style word \"%s\": it says \"%s\" and passes over it"},
    {Finding::kMatrix, W, "matrix",
     "Maximus reads the Style word \"%s\" as the netmail style Net: the area becomes a netmail "
     "area"},
    {Finding::kOrigin, W, "origin",
     "the Origin line does not start with two network addresses: Maximus says \"%s\"%s, and "
     "keeps the origin text \"%s\""},
    {Finding::kSquishOnly, W, "squish-only",
     "Maximus says \"%s\": it drops the style from the *.MSG area"},
    {Finding::kMenuName, W, "menuname",
     "MenuName takes two words, the menu and the one shown for it: Maximus says \"%s\""},
    {Finding::kBarricade, W, "barricade",
     "Barricade takes two words, the menu and the barricade file: Maximus says \"%s\""},
    {Finding::kOverride, W, "override", "Maximus says \"%s\" and keeps no override"},
    {Finding::kOwner, W, "owner", "Maximus says \"%s\" and keeps 4"},
    {Finding::kRenum, W, "renum",
     "Maximus knows only Renum Max and Renum Days: it says \"%s\" and passes over the line"},
    {Finding::kNoPath, W, "no-path", "the block has no Path line: %s"},
    {Finding::kEmptyPath, W, "empty-path", "the Path is empty: %s"},
    {Finding::kRootPath, W, "empty-path",
     "the Path holds only blanks: Maximus stores the delimiter alone, \"%s\", and takes the root "
     "directory for the *.MSG area, without a message"},
    {Finding::kNoAcs, W, "no-acs",
     "the block has no ACS line: Maximus requires one, yet compiles the area without it and "
     "without a message"},
    {Finding::kEmptyAcs, W, "no-acs",
     "the ACS line is empty: Maximus compiles the area with an empty ACS and without a message"},
    {Finding::kStorage, W, "storage",
     "Maximus compiles a %s area, but the tosser keeps it as %s: write %%storage%% on the Style "
     "line"},
    {Finding::kNetmail, W, "netmail",
     "the tosser's netmail area has no Net style: Maximus compiles it as an area of another kind "
     "(write Net on the Style line of netmail areas)"},
    {Finding::kDivision, W, "division", "no division is open here: Maximus says \"%s\""},
    {Finding::kSection, W, "section",
     "\"%s\" outside a block opens a section: Maximus reads the lines up to the next End as its "
     "own, and no message area there"},
    {Finding::kHeap, W, "heap",
     "the area's strings need more than the 2048 bytes that Maximus has for one area: it says "
     "\"%s\" and stops"},
    {Finding::kCtrlZ, W, "ctrl-z",
     "the line holds a Ctrl-Z: Maximus stops reading there, and reads nothing after it"},
    {Finding::kIncludeMissing, W, "include",
     "Maximus cannot open the file to include: it says \"%s\" and stops, compiling nothing after "
     "it"},
    {Finding::kIncludeCycle, W, "include",
     "the file includes itself, through \"%s\": Maximus reads it again and again until it fails "
     "(the build for Linux crashes); it is read here once"},
};

// The finding's number is its index in kFindings, without a search; the static_assert below holds
// the rows to that order. A new finding therefore needs its row at the same position as its
// enumerator.
const FindingRow& RowOf(Finding finding) {
  const FindingRow& row = kFindings[static_cast<std::size_t>(finding)];
  return row;
}

// A text as a finding quotes it: at most kQuoteMax bytes, a longer one cut
// and ending in "...".
std::string Quote(std::string_view text) {
  // A text of 100 bytes stays whole; one of 101 becomes its first 100 and "...", 103 bytes in all.
  // The cut counts bytes, not characters.
  if (text.size() <= kQuoteMax) return std::string(text);
  return std::string(text.substr(0, kQuoteMax)) + "...";
}

// The compiler's messages whose finding quotes its words alone.
constexpr std::pair<MessageCause, Finding> kSaidFindings[] = {
    {MessageCause::kMsgAreaInBlock, Finding::kNoEndBefore},
    {MessageCause::kUnknownRenum, Finding::kRenum},
    {MessageCause::kUnknownOverrideOption, Finding::kOverride},
    {MessageCause::kOverrideMenu, Finding::kOverride},
    {MessageCause::kOverrideAcs, Finding::kOverride},
    {MessageCause::kDivisionEndAlone, Finding::kDivision},
    {MessageCause::kSquishOnlyStyle, Finding::kSquishOnly},
    {MessageCause::kMenuNameArguments, Finding::kMenuName},
    {MessageCause::kBarricadeArguments, Finding::kBarricade},
    {MessageCause::kOwnerTooLong, Finding::kOwner},
    {MessageCause::kHeapFull, Finding::kHeap},
    {MessageCause::kIncludeMissing, Finding::kIncludeMissing},
};

constexpr bool FindingsInOrder() {
  for (std::size_t i = 0; i < std::size(kFindings); ++i) {
    if (kFindings[i].finding != static_cast<Finding>(i)) return false;
  }
  return true;
}
static_assert(FindingsInOrder(), "one row per finding, in the order of Finding");

// Whether the ";" or "%" at `at` of `text` reads as the sysop's comment: a
// blank (or the line's start) before it, and a blank, another comment
// character or the line's end after it.
bool IsCommentMark(std::string_view text, std::size_t at) {
  // In "Desc x ; old" the ";" has blanks on both sides and is a comment; in "Desc x;y" it has none
  // and is not. In "x ;; y" the first ";" counts, as another mark follows it.
  bool before = at == 0 || IsBlank(text[at - 1]);
  bool after =
      at + 1 >= text.size() || IsBlank(text[at + 1]) || text[at + 1] == ';' || text[at + 1] == '%';
  return before && after;
}

// What a value statement stores, named for the messages.
const char* ValueName(Statement statement) {
  // A null result tells Cut that the statement has no value worth a warning about trailing blanks.
  switch (statement) {
    case Statement::kTag:
      return "tag";
    case Statement::kAcs:
      return "access level";
    case Statement::kDesc:
      return "description";
    case Statement::kAttachPath:
      return "attach path";
    case Statement::kOrigin:
      return "origin text";
    default:
      return nullptr;
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The upper-case name of each area, with the file and line of its first
// MsgArea line.
using NameTable = std::unordered_map<std::string, std::pair<const ControlFile*, std::size_t>>;

// Checks one control file, once: Run fills out_ and included_ and then moves their contents out,
// so a Checker is not to be run again. It holds references to the file, the written blocks and the
// name table, which must outlive it; the findings carry the file's address, so the file must
// outlive them as well. With no written blocks the comparisons with what was meant (Meant, Matrix,
// kOtherName, kCutInValue, kNoMsgArea) find nothing.
class Checker {
 public:
  Checker(const ControlFile& file, std::span<const WrittenBlock> written, NameTable& names)
      : file_(file), written_(written), names_(names) {}

  std::vector<FileWarning> Run() {
    // Set before the blocks are checked, because Block reads it.
    stopped_ = std::any_of(file_.messages().begin(), file_.messages().end(),
                           [](const ControlMessage& m) { return m.kind == MessageClass::kFatal; });
    // The lines come first: they enter the area names in reading order and check the included
    // files on the way.
    for (std::size_t l = 0; l < file_.lines().size(); ++l) Line(l);
    for (std::size_t b = 0; b < file_.blocks().size(); ++b) Block(b);
    NoMsgArea();
    // Block and NoMsgArea add findings for earlier lines, so the list has to be sorted before
    // Included merges it by line number. A stable sort keeps the findings of one line in the order
    // in which they were made.
    std::stable_sort(out_.begin(), out_.end(), [](const FileWarning& a, const FileWarning& b) {
      return a.warning.line < b.warning.line;
    });
    return Included();
  }

 private:
  // The warnings with those of the included files, each file's after the
  // warnings up to its Include line.
  std::vector<FileWarning> Included() {
    if (file_.includes().empty()) return std::move(out_);
    std::vector<FileWarning> all;
    std::size_t next = 0;
    for (std::size_t i = 0; i < file_.includes().size(); ++i) {
      const ControlInclude& include = file_.includes()[i];
      std::uint64_t line = file_.lines()[file_.pieces()[include.piece].line].number;
      while (next < out_.size() && out_[next].warning.line <= line) {
        all.push_back(std::move(out_[next++]));
      }
      for (FileWarning& w : included_[i]) all.push_back(std::move(w));
    }
    while (next < out_.size()) all.push_back(std::move(out_[next++]));
    return all;
  }

  // Here `line` is an index into file_.lines(), while the warning gets the line's own number. The
  // written block is taken from the line's position; a caller whose finding belongs to another
  // area corrects out_.back().written straight after the call.
  template <typename... Args>
  void Warn(std::size_t line, std::optional<std::size_t> block, Finding finding,
            const Args&... args) {
    const FindingRow& row = RowOf(finding);
    const ControlLine& l = file_.lines()[line];
    out_.push_back(FileWarning{
        Warning{row.check, l.number, Quote(l.text), FormatToBuffer(row.text, args...), row.kind},
        block, WrittenIndex(line), &file_});
  }

  // The written block whose bytes hold the line, if there is one.
  std::optional<std::size_t> WrittenIndex(std::size_t line) const {
    std::size_t offset = file_.lines()[line].offset;
    // Takes the first block that ends after the offset, which needs written_ in file order without
    // overlaps. The end is exclusive: with blocks 0 to 40 and 40 to 90, a line at offset 40 is in
    // the second. A line in a gap between blocks, or behind the last, has none.
    auto after = std::upper_bound(written_.begin(), written_.end(), offset,
                                  [](std::size_t o, const WrittenBlock& w) { return o < w.end; });
    if (after == written_.end() || offset < after->begin) return std::nullopt;
    return static_cast<std::size_t>(after - written_.begin());
  }
  const WrittenBlock* WrittenAt(std::size_t line) const {
    std::optional<std::size_t> w = WrittenIndex(line);
    return w ? &written_[*w] : nullptr;
  }

  std::string MessageText(const ControlPiece& piece, std::size_t k) const {
    return Quote(file_.messages()[piece.first_message + k].text);
  }

  // Checks one line in two passes over its pieces: first for the text that a split pushes into a
  // line of its own, then for the misreadings and messages of each piece.
  void Line(std::size_t l) {
    std::size_t first = file_.first_piece(l), count = file_.piece_count(l);
    const ControlLine& line = file_.lines()[l];
    // A line split into pieces: the rest of it read as a line of its own.
    if (count > 1) {
      for (std::size_t p = first + 1; p < first + count; ++p) {
        const ControlPiece& rest = file_.pieces()[p];
        // A rest that is blank, a comment or not read does no harm, so it gives no warning by
        // itself; the search goes on with the next piece.
        if (rest.statement == Statement::kNone || rest.statement == Statement::kComment ||
            rest.statement == Statement::kNotRead) {
          continue;
        }
        std::string said;
        for (std::size_t k = 0; k < rest.message_count; ++k) {
          // Joins the messages into one clause, such as: it says "A" and "B". It stays empty when
          // the compiler reads the rest in silence.
          said += FormatToBuffer(k == 0 ? ": it says \"%s\"" : " and \"%s\"", MessageText(rest, k));
        }
        Warn(l, rest.block, Finding::kLongLine, line.text.size(), file_.pieces()[first].text.size(),
             Quote(line.text.substr(rest.begin)), said);
        // One long-line warning a line is enough, however many pieces follow.
        break;
      }
    }
    for (std::size_t p = first; p < first + count; ++p) {
      const ControlPiece& piece = file_.pieces()[p];
      // Pieces behind the first skip the checks in Piece, since the long-line warning speaks for
      // them. A piece that is not read does not count as such a continuation and is checked like a
      // first piece.
      bool continuation = p > first && piece.statement != Statement::kNotRead;
      if (!continuation) Piece(l, piece);
      if (continuation && piece.statement == Statement::kNone) continue;
      Messages(l, piece, continuation);
      // Checked now and not after the loop, so that the included file's areas enter names_ before
      // those of the lines below. A same-name warning then points back to the area that comes
      // first in reading order.
      if (piece.statement == Statement::kInclude) Include(p);
    }
  }

  // The file an Include line reads, checked where the compiler reads it.
  void Include(std::size_t piece) {
    for (const ControlInclude& include : file_.includes()) {
      if (include.piece != piece) continue;
      // An include without a file still adds an empty list, since Included pairs included_[i] with
      // file_.includes()[i]. The nested Checker gets no written blocks: their offsets belong to
      // the outer file.
      included_.push_back(include.file ? Checker(*include.file, {}, names_).Run()
                                       : std::vector<FileWarning>());
    }
  }

  // The silent misreadings of one piece.
  void Piece(std::size_t l, const ControlPiece& piece) {
    // A cut matters only in a block, where it changes what an area stores; a line that is a
    // comment as a whole loses nothing.
    if (piece.block && piece.cut && piece.statement != Statement::kComment) {
      Cut(l, piece);
    }
    // Name dereferences piece.block, so a MsgArea piece must carry its block.
    if (piece.statement == Statement::kMsgArea) Name(l, piece);
    if (piece.statement == Statement::kStyle) Matrix(l, piece);
  }

  // Makes at most one warning, trying the most telling first: the mark stands in a value that was
  // written, then it touches the text beside it, then it is a proper comment whose leading blanks
  // stay in the value.
  void Cut(std::size_t l, const ControlPiece& piece) {
    std::size_t at = *piece.cut;
    char mark = piece.text[at];
    std::string_view line = file_.lines()[l].text;
    // The cut counts from the start of the piece, the search below from the start of the line;
    // they differ in a piece behind the first.
    std::size_t in_line = piece.begin + at;
    if (const WrittenBlock* w = WrittenAt(l)) {
      const std::pair<const char*, std::string_view> values[] = {{"description", w->desc},
                                                                 {"tag", w->tag},
                                                                 {"path", w->path},
                                                                 {"access level", w->access},
                                                                 {"area name", w->name}};
      for (const auto& [what, value] : values) {
        // Skips values that cannot be the one cut, and with them the empty ones, which a search
        // would find at every position.
        if (value.find_first_of(";%") == std::string_view::npos) continue;
        // Tries each place where the value stands at or before the mark, since the same text may
        // occur earlier in the line. In "Desc x;y" the value "x;y" starts at 5 and the mark is at
        // 6, below 5 + 3, so the description is what gets cut, to "Desc x".
        for (std::size_t q = line.find(value); q != std::string_view::npos && q <= in_line;
             q = line.find(value, q + 1)) {
          if (in_line < q + value.size()) {
            Warn(l, piece.block, Finding::kCutInValue, what, mark, Quote(piece.read));
            return;
          }
        }
      }
    }
    if (!IsCommentMark(piece.text, at)) {
      Warn(l, piece.block, Finding::kCutTouching, mark, Quote(piece.read));
      return;
    }
    // A comment after a value: the blanks before it stay in the value.
    const char* what = ValueName(piece.statement);
    // An Origin line holds more than its text, so the text comes from the parsed block and not
    // from the whole value.
    std::string_view value =
        piece.statement == Statement::kOrigin ? OriginText(piece) : piece.value;
    if (what && !value.empty() && IsBlank(value.back())) {
      // What the value would be without the blanks: "Chat  " with two at its end gives "Chat", and
      // the warning quotes both.
      std::string_view meant = value;
      while (!meant.empty() && IsBlank(meant.back())) meant.remove_suffix(1);
      Warn(l, piece.block, Finding::kBlanksBeforeComment, mark, Quote(piece.text.substr(at)), what,
           Quote(value), Quote(meant));
    }
  }

  std::string_view OriginText(const ControlPiece& piece) const {
    // Needs piece.block to be set. A block without an origin gives an empty text.
    const MsgAreaBlock& block = file_.blocks()[*piece.block];
    return block.origin ? block.origin->text : std::string_view();
  }

  // Checks the name of one area: its length, a comment mark in it, an earlier area of the same
  // name, and the name that was written. These are separate findings, so one MsgArea line can give
  // several.
  void Name(std::size_t l, const ControlPiece& piece) {
    // The name the compiler gives the area, and the word of the MsgArea line.
    std::string_view full = file_.block_name(*piece.block);
    std::string_view name = piece.words.size() > 1 ? piece.words[1] : std::string_view();
    // Leaves before the name table, so that two areas without a name are not reported as sharing
    // one.
    if (name.empty()) {
      Warn(l, piece.block, Finding::kNoName);
      return;
    }
    // At most one length warning, the gravest first. The full name is held against the 120 bytes,
    // the word alone against the 80: a word of 79 characters gives kLongName, one of 80
    // kOverrunName.
    if (full.size() >= kNameBuffer) {
      Warn(l, piece.block, Finding::kOverrunName, Quote(full), full.size(), kNameBuffer);
    } else if (name.size() >= kProgressBuffer) {
      Warn(l, piece.block, Finding::kOverrunName, Quote(name), name.size(), kProgressBuffer);
    } else if (name.size() > kNameMax) {
      Warn(l, piece.block, Finding::kLongName, name, name.size());
    }
    std::size_t odd = name.find_first_of(";%");
    if (odd != std::string_view::npos) {
      Warn(l, piece.block, Finding::kPoorName, Quote(name), name[odd]);
    }
    // An entry already there stays as it is, so a third area of one name is also reported against
    // the first. The key is in upper case because Maximus ignores letter case in area names.
    auto [first, added] = names_.try_emplace(Upper(full), &file_, l);
    if (!added) {
      auto [file, line] = first->second;
      std::string where = std::to_string(file->lines()[line].number);
      // A line number alone would mislead when the first area stands in another file, so that file
      // is named too.
      if (file != &file_) where += " of " + Quote(file->name());
      Warn(l, piece.block, Finding::kSameName, Quote(full), where);
    }
    const WrittenBlock* w = WrittenAt(l);
    // A full name with a "." is left out: that is how a division's name is joined to the area's,
    // and it differs from the written name without being wrong.
    if (w && w->name != full && full.find('.') == std::string::npos) {
      Warn(l, piece.block, Finding::kOtherName, Quote(full), Quote(w->name));
    }
  }

  void Matrix(std::size_t l, const ControlPiece& piece) {
    const WrittenBlock* w = WrittenAt(l);
    // In a netmail area the netmail style is what was wanted, so "Matrix" needs a warning only
    // where the written area is of another kind.
    if (!w || w->netmail) return;
    for (std::size_t i = 1; i < piece.words.size(); ++i) {
      if (!EqualsIgnoringCase(piece.words[i], "Matrix")) continue;
      Warn(l, piece.block, Finding::kMatrix, piece.words[i]);
    }
  }

  // What the compiler says at a piece, one warning per cause.
  void Messages(std::size_t l, const ControlPiece& piece, bool continuation) {
    // Passes on a piece's messages in order, leaving out those that another warning already
    // covers. A message is compared with the one just before it. Unknown style words and
    // Squish-only styles are exempt from this, because each such message is about a word of its
    // own: two unknown words on one Style line give two warnings.
    for (std::size_t k = 0; k < piece.message_count; ++k) {
      const ControlMessage& m = file_.messages()[piece.first_message + k];
      // The rest of a split line: its messages are the long-line warning's.
      if (continuation && (m.kind == MessageClass::kUnknown)) continue;
      // Two messages of one cause at one piece make one warning.
      if (k > 0 && file_.messages()[piece.first_message + k - 1].cause == m.cause &&
          m.cause != MessageCause::kUnknownStyleWord && m.cause != MessageCause::kSquishOnlyStyle) {
        continue;
      }
      Message(l, piece, m, k);
    }
  }

  // Turns one compiler message into a finding. Causes whose text needs nothing but the compiler's
  // words are looked up in kSaidFindings; the rest have a case that gathers more from the piece or
  // its block.
  void Message(std::size_t l, const ControlPiece& piece, const ControlMessage& m, std::size_t k) {
    std::string said = Quote(m.text);
    std::optional<std::size_t> b = piece.block;
    // The causes whose finding quotes the compiler's words alone.
    for (const auto& [cause, finding] : kSaidFindings) {
      if (cause == m.cause) return Warn(l, b, finding, said);
    }
    switch (m.cause) {
      case MessageCause::kUnknownInBlock:
        Warn(l, b, Finding::kUnknownInBlock, Quote(piece.keyword), said);
        break;
      case MessageCause::kUnknownAtTopLevel:
        Warn(l, b,
             l == 0 && file_.lines()[0].text.starts_with(kByteOrderMark) ? Finding::kByteOrderMark
                                                                         : Finding::kOutside,
             said);
        break;
      case MessageCause::kUnknownStyleWord:
        // The word is taken from m.text and not from `said`, which may be cut and end in "...", so
        // that the position counted from the end would be wrong.
        Warn(l, b, Finding::kStyleWord, QuotedWord(m.text), said);
        break;
      case MessageCause::kDotInName:
        Warn(l, b, Finding::kDotInName,
             Quote(piece.words.size() > 1 ? piece.words[1] : std::string_view()), said);
        break;
      case MessageCause::kOriginAddress: {
        std::string second;
        // When both addresses are wrong, the compiler gives two messages of this cause. The first
        // one quotes the second here, and Messages then passes over the second.
        if (k + 1 < piece.message_count &&
            file_.messages()[piece.first_message + k + 1].cause == m.cause) {
          second = " and \"" + MessageText(piece, k + 1) + "\"";
        }
        Warn(l, b, Finding::kOrigin, said, second, Quote(OriginText(piece)));
        break;
      }
      case MessageCause::kCreateArea:
      case MessageCause::kNamelessBase: {
        const MsgAreaBlock block = file_.blocks()[*b];
        // Both causes come from a missing or empty path and share their findings; what differs is
        // the outcome, so it is worded first and put into either one.
        std::string then =
            m.cause == MessageCause::kCreateArea
                ? FormatToBuffer("Maximus cannot create the *.MSG area and says \"%s\"", said)
                : std::string(
                      "Maximus makes a Squish base without a name (.sqd, .sqi) in its working "
                      "directory, without a message");
        // Without a Path line the warning stands at the line of the message; with an empty one it
        // points at the Path line itself, which may be another line of the block.
        if (!block.path) {
          Warn(l, b, Finding::kNoPath, then);
        } else {
          // At the Path line that says nothing.
          Warn(file_.pieces()[block.path->piece].line, b, Finding::kEmptyPath, then);
        }
        break;
      }
      case MessageCause::kRootPath:
        Warn(l, b, Finding::kRootPath, m.text);
        break;
      case MessageCause::kPathEndsInTab:
        Warn(l, b, Finding::kPathEndsInTab, Quote(file_.blocks()[*b].stored_path));
        break;
      case MessageCause::kSwallowed:
        Warn(l, b, Finding::kSection, Quote(piece.keyword));
        break;
      case MessageCause::kAfterCtrlZ:
        Warn(l, b, Finding::kCtrlZ);
        break;
      case MessageCause::kIncludeCycle:
        Warn(l, b, Finding::kIncludeCycle, Quote(piece.value));
        break;
      // A cause without a case here or a row in kSaidFindings makes no finding.
      default:
        break;
    }
  }

  // The word that an "Unknown statement" message quotes.
  static std::string QuotedWord(std::string_view said) {
    // The word runs from behind the last "`" to just before the last two characters of the
    // message: "x `Foo'." gives "Foo". The size test comes first because the length is unsigned
    // and would wrap round on a shorter text.
    std::size_t open = said.rfind('`');
    if (open == std::string_view::npos || said.size() < open + 3) return {};
    return Quote(said.substr(open + 1, said.size() - open - 3));
  }

  // The misreadings of a whole block, at its MsgArea line.
  void Block(std::size_t b) {
    const MsgAreaBlock& block = file_.blocks()[b];
    std::size_t l = file_.pieces()[block.msgarea_piece].line;
    // Compares with the written area only if the MsgArea line lies in one; Meant relies on that
    // and dereferences the index unchecked.
    if (WrittenAt(l)) Meant(b, block, WrittenIndex(l));
    if (!block.acs) Warn(l, b, Finding::kNoAcs);
    if (block.acs && block.acs->text.empty()) {
      Warn(file_.pieces()[block.acs->piece].line, b, Finding::kEmptyAcs);
    }
    // After a fatal message the compiler reads no further, so an End that it did not reach is no
    // finding.
    if (!block.end_piece && !stopped_) Warn(l, b, Finding::kLastWithoutEnd);
  }

  // The storage and the netmail style that the compiler gives the area,
  // against the tosser's; at the last Style line, or the MsgArea line, and
  // under the area of the MsgArea line (a block without End reads the next
  // area's Style lines into its own).
  void Meant(std::size_t b, const MsgAreaBlock& block, std::optional<std::size_t> written) {
    const WrittenBlock& w = written_[*written];
    std::size_t l =
        file_.pieces()[block.style_pieces.empty() ? block.msgarea_piece : block.style_pieces.back()]
            .line;
    auto name = [](Storage s) { return s == Storage::kSquish ? "Squish" : "*.MSG"; };
    // An area written without a storage of its own has nothing to compare.
    if (w.storage && *w.storage != block.storage) {
      Warn(l, b, Finding::kStorage, name(block.storage), name(*w.storage));
      // Warn took the area from the Style line, which in a block without End may stand among the
      // next area's lines. Must directly follow that Warn, as it changes the last finding.
      out_.back().written = written;
    }
    // The word "netmail", which the compiler does not know, has a warning
    // of its own.
    bool netmail_word = false;
    // Looks through the Style lines of the whole block, since the word may stand on any of them.
    for (std::size_t p : block.style_pieces) {
      const ControlPiece style = file_.pieces()[p];
      for (std::string_view word : style.words) {
        netmail_word = netmail_word || EqualsIgnoringCase(word, "netmail");
      }
    }
    if (w.netmail && (block.style & style::kNet) == 0 && !netmail_word) {
      Warn(l, b, Finding::kNetmail);
      out_.back().written = written;
    }
  }

  // A written area whose lines hold no MsgArea line that the compiler reads.
  void NoMsgArea() {
    // What the lines of each written area hold, in one pass over the lines.
    std::vector<bool> seen(written_.size());
    // Stays empty for an area that holds no start of a line.
    std::vector<std::optional<std::size_t>> first_line(written_.size());
    for (std::size_t l = 0; l < file_.lines().size(); ++l) {
      std::optional<std::size_t> w = WrittenIndex(l);
      if (!w) continue;
      if (!first_line[*w]) first_line[*w] = l;
      for (std::size_t p = file_.first_piece(l); p < file_.first_piece(l) + file_.piece_count(l);
           ++p) {
        // A MsgArea line inside an open block is the missing End's warning.
        Statement statement = file_.statement_of(p);
        if (statement == Statement::kMsgArea ||
            (statement == Statement::kUnknown &&
             EqualsIgnoringCase(file_.pieces()[p].keyword, "MsgArea"))) {
          // Any one MsgArea among the area's lines will do, also one that the compiler rejects
          // inside an open block: the area is then reported for the missing End and not a second
          // time here.
          seen[*w] = true;
        }
      }
    }
    for (std::size_t i = 0; i < written_.size(); ++i) {
      if (seen[i]) continue;
      // An area without lines is reported at the line where it would have stood, which is the next
      // area's first line or lies past the end of the file.
      std::size_t l = first_line[i] ? *first_line[i] : LineAt(written_[i].begin);
      if (l >= file_.lines().size()) {
        // An area that wrote no line at all, at the end of the file.
        const FindingRow& row = RowOf(Finding::kNoMsgArea);
        // Built by hand, because Warn would look up a line that does not exist. The number is one
        // past the number of lines, and the quoted text is empty.
        out_.push_back(FileWarning{
            Warning{row.check, file_.lines().size() + 1, "", std::string(row.text), row.kind},
            std::nullopt, i, &file_});
        continue;
      }
      Warn(l, std::nullopt, Finding::kNoMsgArea);
      // The line may belong to the next area, so the finding is set back to the one it is about.
      out_.back().written = i;
    }
  }

  // The first line at or after byte `offset`.
  std::size_t LineAt(std::size_t offset) const {
    // A binary search, which needs the lines in ascending order of offset. It returns the number
    // of lines when none follows, and the caller has to test for that before using it as an index.
    auto at =
        std::lower_bound(file_.lines().begin(), file_.lines().end(), offset,
                         [](const ControlLine& line, std::size_t o) { return line.offset < o; });
    return static_cast<std::size_t>(at - file_.lines().begin());
  }

  const ControlFile& file_;
  std::span<const WrittenBlock> written_;
  std::vector<FileWarning> out_;
  // One table for the outer file and its included files, owned by CheckControlFile, so that a name
  // used in both is found.
  NameTable& names_;
  std::vector<std::vector<FileWarning>> included_;  // of each of file_.includes()
  bool stopped_ = false;                            // a fatal error stopped the compiler
};

}  // namespace

std::string_view FindingClassName(FindingClass kind) {
  return kind == FindingClass::kNote ? "note" : "warning";
}

// Checks a control file as it stands, without written blocks to compare it with. The name table
// starts empty, so names do not carry over from one call to the next.
std::vector<FileWarning> CheckControlFile(const ControlFile& file) {
  NameTable names;
  return Checker(file, {}, names).Run();
}

// Checks a file just written and sorts the findings by area: the result has one list for each
// block, in the order of `blocks`, and each list keeps the order by line. The blocks' offsets must
// refer to these same bytes.
std::vector<std::vector<Warning>> CheckControlFile(std::string_view file,
                                                   std::span<const WrittenBlock> blocks) {
  ControlFile control{std::string(file)};
  NameTable names;
  std::vector<FileWarning> all = Checker(control, blocks, names).Run();
  std::vector<std::vector<Warning>> out(blocks.size());
  // Has to come before the loop: without blocks there is no out[0] to take the findings that name
  // no area.
  if (blocks.empty()) return out;
  for (FileWarning& w : all) {
    // vostel writes every line into some area's block.
    out[w.written.value_or(0)].push_back(std::move(w.warning));
  }
  return out;
}

}  // namespace vostel

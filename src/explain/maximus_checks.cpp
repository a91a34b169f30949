#include "explain/maximus_checks.h"

#include <algorithm>
#include <optional>

#include "base/ascii_text.h"
#include "base/keyword.h"
#include "rt/format.h"

namespace vostel {
namespace {

constexpr std::size_t kNameMax = 64;

// Whether the ";" or "%" at `at` of `text` reads as the sysop's comment: a
// blank (or the line's start) before it, and a blank, another comment
// character or the line's end after it.
bool IsCommentMark(std::string_view text, std::size_t at) {
  bool before = at == 0 || IsBlank(text[at - 1]);
  bool after =
      at + 1 >= text.size() || IsBlank(text[at + 1]) || text[at + 1] == ';' || text[at + 1] == '%';
  return before && after;
}

// What a value statement stores, named for the messages.
const char* ValueName(Statement statement) {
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

class Checker {
 public:
  Checker(const ControlFile& file, std::span<const WrittenBlock> written)
      : file_(file), written_(written) {}

  std::vector<FileWarning> Run() {
    stopped_ = std::any_of(file_.messages().begin(), file_.messages().end(),
                           [](const ControlMessage& m) { return m.kind == MessageClass::kFatal; });
    for (std::size_t l = 0; l < file_.lines().size(); ++l) Line(l);
    for (std::size_t b = 0; b < file_.blocks().size(); ++b) Block(b);
    NoMsgArea();
    std::stable_sort(out_.begin(), out_.end(), [](const FileWarning& a, const FileWarning& b) {
      return a.warning.line < b.warning.line;
    });
    return std::move(out_);
  }

 private:
  void Warn(std::size_t line, std::optional<std::size_t> block, std::string_view check,
            std::string message) {
    const ControlLine& l = file_.lines()[line];
    out_.push_back(FileWarning{Warning{check, l.number, std::string(l.text), std::move(message)},
                               block, WrittenIndex(line)});
  }

  // The written block whose bytes hold the line, if there is one.
  std::optional<std::size_t> WrittenIndex(std::size_t line) const {
    std::size_t offset = file_.lines()[line].offset;
    auto after = std::upper_bound(written_.begin(), written_.end(), offset,
                                  [](std::size_t o, const WrittenBlock& w) { return o < w.end; });
    if (after == written_.end() || offset < after->begin) return std::nullopt;
    return static_cast<std::size_t>(after - written_.begin());
  }
  const WrittenBlock* WrittenAt(std::size_t line) const {
    std::optional<std::size_t> w = WrittenIndex(line);
    return w ? &written_[*w] : nullptr;
  }

  std::string_view MessageText(const ControlPiece& piece, std::size_t k) const {
    return file_.messages()[piece.first_message + k].text;
  }

  void Line(std::size_t l) {
    std::size_t first = file_.first_piece(l), count = file_.piece_count(l);
    const ControlLine& line = file_.lines()[l];
    // A line split into pieces: the rest of it read as a line of its own.
    if (count > 1) {
      for (std::size_t p = first + 1; p < first + count; ++p) {
        const ControlPiece& rest = file_.pieces()[p];
        if (rest.statement == Statement::kNone || rest.statement == Statement::kComment ||
            rest.statement == Statement::kNotRead) {
          continue;
        }
        std::string message = FormatToBuffer(
            "the line has %u characters: Maximus reads %u of them at once and the rest, \"%s\", "
            "as a line of its own",
            line.text.size(), file_.pieces()[first].text.size(), line.text.substr(rest.begin));
        for (std::size_t k = 0; k < rest.message_count; ++k) {
          message +=
              FormatToBuffer(k == 0 ? ": it says \"%s\"" : " and \"%s\"", MessageText(rest, k));
        }
        Warn(l, rest.block, "long-line", std::move(message));
        break;
      }
    }
    for (std::size_t p = first; p < first + count; ++p) {
      const ControlPiece& piece = file_.pieces()[p];
      bool continuation = p > first && piece.statement != Statement::kNotRead;
      if (!continuation) Piece(l, piece);
      if (continuation && piece.statement == Statement::kNone) continue;
      Messages(l, piece, continuation);
    }
  }

  // The silent misreadings of one piece.
  void Piece(std::size_t l, const ControlPiece& piece) {
    if (piece.block && piece.cut && piece.statement != Statement::kComment) {
      Cut(l, piece);
    }
    if (piece.statement == Statement::kMsgArea) Name(l, piece);
    if (piece.statement == Statement::kStyle) Matrix(l, piece);
  }

  void Cut(std::size_t l, const ControlPiece& piece) {
    std::size_t at = *piece.cut;
    char mark = piece.text[at];
    std::string_view line = file_.lines()[l].text;
    std::size_t in_line = piece.begin + at;
    if (const WrittenBlock* w = WrittenAt(l)) {
      const std::pair<const char*, std::string_view> values[] = {{"description", w->desc},
                                                                 {"tag", w->tag},
                                                                 {"path", w->path},
                                                                 {"access level", w->access},
                                                                 {"area name", w->name}};
      for (const auto& [what, value] : values) {
        if (value.find_first_of(";%") == std::string_view::npos) continue;
        for (std::size_t q = line.find(value); q != std::string_view::npos && q <= in_line;
             q = line.find(value, q + 1)) {
          if (in_line < q + value.size()) {
            Warn(l, piece.block, "cut",
                 FormatToBuffer("the %s holds \"%c\": Maximus cuts the line there and reads \"%s\"",
                                what, mark, piece.read));
            return;
          }
        }
      }
    }
    if (!IsCommentMark(piece.text, at)) {
      Warn(l, piece.block, "cut",
           FormatToBuffer("the \"%c\" touches the text beside it, so it is no comment: Maximus "
                          "cuts the line there and reads \"%s\"",
                          mark, piece.read));
      return;
    }
    // A comment after a value: the blanks before it stay in the value.
    const char* what = ValueName(piece.statement);
    std::string_view value =
        piece.statement == Statement::kOrigin ? OriginText(piece) : piece.value;
    if (what && !value.empty() && IsBlank(value.back())) {
      std::string_view meant = value;
      while (!meant.empty() && IsBlank(meant.back())) meant.remove_suffix(1);
      Warn(l, piece.block, "blanks",
           FormatToBuffer("Maximus keeps the blanks before the comment: the %s is \"%s\", not "
                          "\"%s\"",
                          what, value, meant));
    }
  }

  std::string_view OriginText(const ControlPiece& piece) const {
    const MsgAreaBlock& block = file_.blocks()[*piece.block];
    return block.origin ? block.origin->text : std::string_view();
  }

  void Name(std::size_t l, const ControlPiece& piece) {
    const MsgAreaBlock& block = file_.blocks()[*piece.block];
    std::string_view name = block.name_word;
    if (name.empty()) {
      Warn(l, piece.block, "name",
           "the MsgArea line has no name: Maximus compiles an area without a name, silently");
      return;
    }
    if (name.size() > kNameMax) {
      Warn(l, piece.block, "name",
           FormatToBuffer("the area name \"%s\" has %u characters, more than the 64 that Maximus "
                          "keeps of a user's current area",
                          name, name.size()));
    }
    std::size_t odd = name.find_first_of(";%");
    if (odd != std::string_view::npos) {
      Warn(l, piece.block, "poor-name",
           FormatToBuffer("the area name is \"%s\": Maximus takes the word after MsgArea whole, "
                          "\"%c\" included, so a comment there becomes the name",
                          name, name[odd]));
    }
    const WrittenBlock* w = WrittenAt(l);
    if (w && w->name != block.name && block.name.find('.') == std::string::npos) {
      Warn(l, piece.block, "name",
           FormatToBuffer("Maximus names the area \"%s\", not \"%s\"", block.name, w->name));
    }
  }

  void Matrix(std::size_t l, const ControlPiece& piece) {
    const WrittenBlock* w = WrittenAt(l);
    if (!w || w->netmail) return;
    for (std::size_t i = 1; i < piece.words.size(); ++i) {
      if (!EqualsIgnoringCase(piece.words[i], "Matrix")) continue;
      Warn(l, piece.block, "matrix",
           FormatToBuffer("Maximus reads the Style word \"%s\" as the netmail style Net: the area "
                          "becomes a netmail area",
                          piece.words[i]));
    }
  }

  // What the compiler says at a piece, one warning per cause.
  void Messages(std::size_t l, const ControlPiece& piece, bool continuation) {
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

  void Message(std::size_t l, const ControlPiece& piece, const ControlMessage& m, std::size_t k) {
    std::string_view said = m.text;
    switch (m.cause) {
      case MessageCause::kUnknownInBlock:
        Warn(l, piece.block, "unknown",
             FormatToBuffer("Maximus knows no statement \"%s\": it says \"%s\" and passes over the "
                            "line",
                            piece.keyword, said));
        break;
      case MessageCause::kUnknownAtTopLevel:
        Warn(l, piece.block, "outside",
             FormatToBuffer("the line stands outside every MsgArea block: Maximus says \"%s\" and "
                            "passes over it",
                            said));
        break;
      case MessageCause::kMsgAreaInBlock:
        Warn(l, piece.block, "no-end",
             FormatToBuffer("the block before this line has no End line: Maximus says \"%s\" and "
                            "reads the lines up to the next End into that area",
                            said));
        break;
      case MessageCause::kUnknownStyleWord:
        Warn(
            l, piece.block, "style",
            FormatToBuffer("Maximus does not know the Style word \"%s\": it says \"%s\" and passes "
                           "over it",
                           QuotedWord(said), said));
        break;
      case MessageCause::kUnknownRenum:
        Warn(
            l, piece.block, "renum",
            FormatToBuffer("Maximus knows only Renum Max and Renum Days: it says \"%s\" and passes "
                           "over the line",
                           said));
        break;
      case MessageCause::kUnknownOverrideOption:
      case MessageCause::kOverrideMenu:
      case MessageCause::kOverrideAcs:
        Warn(l, piece.block, "override",
             FormatToBuffer("Maximus says \"%s\" and keeps no override", said));
        break;
      case MessageCause::kDotInName:
        Warn(l, piece.block, "name",
             FormatToBuffer("the name \"%s\" holds \".\", which joins division and area names: "
                            "Maximus says \"%s\"",
                            piece.words.size() > 1 ? piece.words[1] : std::string_view(), said));
        break;
      case MessageCause::kDivisionEndAlone:
        Warn(l, piece.block, "division",
             FormatToBuffer("no division is open here: Maximus says \"%s\"", said));
        break;
      case MessageCause::kOriginAddress: {
        std::string message =
            "the Origin line does not start with two network addresses: "
            "Maximus says \"" +
            std::string(said) + "\"";
        if (k + 1 < piece.message_count &&
            file_.messages()[piece.first_message + k + 1].cause == m.cause) {
          message += " and \"" + file_.messages()[piece.first_message + k + 1].text + "\"";
        }
        message += FormatToBuffer(", and keeps the origin text \"%s\"", OriginText(piece));
        Warn(l, piece.block, "origin", std::move(message));
        break;
      }
      case MessageCause::kSquishOnlyStyle:
        Warn(l, piece.block, "squish-only",
             FormatToBuffer("Maximus says \"%s\": it drops the style from the *.MSG area", said));
        break;
      case MessageCause::kMenuNameArguments:
        Warn(l, piece.block, "menuname",
             FormatToBuffer("MenuName takes two words, the menu and the one shown for it: Maximus "
                            "says \"%s\"",
                            said));
        break;
      case MessageCause::kBarricadeArguments:
        Warn(l, piece.block, "barricade",
             FormatToBuffer("Barricade takes two words, the menu and the barricade file: Maximus "
                            "says \"%s\"",
                            said));
        break;
      case MessageCause::kOwnerTooLong:
        Warn(l, piece.block, "owner", FormatToBuffer("Maximus says \"%s\" and keeps 4", said));
        break;
      case MessageCause::kCreateArea:
      case MessageCause::kNamelessBase: {
        const MsgAreaBlock& block = file_.blocks()[*piece.block];
        bool sdm = m.cause == MessageCause::kCreateArea;
        std::string then = sdm ? FormatToBuffer(
                                     "Maximus cannot create the *.MSG area and says "
                                     "\"%s\"",
                                     said)
                               : std::string(
                                     "Maximus makes a Squish base without a name (.sqd, "
                                     ".sqi) in its working directory, without a message");
        if (!block.path) {
          Warn(l, piece.block, "no-path", "the block has no Path line: " + then);
        } else {
          // At the Path line that says nothing.
          Warn(file_.pieces()[block.path->piece].line, piece.block, "empty-path",
               "the Path is empty: " + then);
        }
        break;
      }
      case MessageCause::kHeapFull:
        Warn(l, piece.block, "heap",
             FormatToBuffer("the area's strings need more than the 2048 bytes that Maximus has for "
                            "one area: it says \"%s\" and stops",
                            said));
        break;
      case MessageCause::kSwallowed:
        Warn(l, piece.block, "section",
             FormatToBuffer("\"%s\" outside a block opens a section: Maximus reads the lines up "
                            "to the next End as its own, and no message area there",
                            piece.keyword));
        break;
      case MessageCause::kAfterCtrlZ:
        Warn(l, piece.block, "ctrl-z",
             "the line holds a Ctrl-Z: Maximus stops reading there, and reads nothing after it");
        break;
    }
  }

  // The word that an "Unknown statement" message quotes.
  static std::string_view QuotedWord(std::string_view said) {
    std::size_t open = said.rfind('`');
    if (open == std::string_view::npos || said.size() < open + 3) return {};
    return said.substr(open + 1, said.size() - open - 3);
  }

  // The misreadings of a whole block, at its MsgArea line.
  void Block(std::size_t b) {
    const MsgAreaBlock& block = file_.blocks()[b];
    std::size_t l = file_.pieces()[block.msgarea_piece].line;
    if (const WrittenBlock* w = WrittenAt(l)) Meant(b, block, *w);
    if (!block.acs) {
      Warn(l, b, "no-acs",
           "the block has no ACS line: Maximus requires one, yet compiles the area without it "
           "and without a message");
    }
    if (block.acs && block.acs->text.empty()) {
      Warn(file_.pieces()[block.acs->piece].line, b, "no-acs",
           "the ACS line is empty: Maximus compiles the area with an empty ACS and without a "
           "message");
    }
    if (!block.end_piece && !stopped_) {
      Warn(l, b, "no-end", "the last block has no End line: Maximus accepts it without a message");
    }
  }

  // The storage and the netmail style that the compiler gives the area,
  // against the tosser's; at the last Style line, or the MsgArea line.
  void Meant(std::size_t b, const MsgAreaBlock& block, const WrittenBlock& w) {
    std::size_t l =
        file_.pieces()[block.style_pieces.empty() ? block.msgarea_piece : block.style_pieces.back()]
            .line;
    auto name = [](Storage s) { return s == Storage::kSquish ? "Squish" : "*.MSG"; };
    if (w.storage && *w.storage != block.storage) {
      Warn(l, b, "storage",
           FormatToBuffer("Maximus compiles a %s area, but the tosser keeps it as %s: write "
                          "%%storage%% on the Style line",
                          name(block.storage), name(*w.storage)));
    }
    // The word "netmail", which the compiler does not know, has a warning
    // of its own.
    bool netmail_word = false;
    for (std::size_t p : block.style_pieces) {
      for (std::string_view word : file_.pieces()[p].words) {
        netmail_word = netmail_word || EqualsIgnoringCase(word, "netmail");
      }
    }
    if (w.netmail && (block.style & style::kNet) == 0 && !netmail_word) {
      Warn(l, b, "netmail",
           "the tosser's netmail area has no Net style: Maximus compiles it as an area of "
           "another kind (write Net on the Style line of netmail areas)");
    }
  }

  // A written area whose lines hold no MsgArea line that the compiler reads.
  void NoMsgArea() {
    // What the lines of each written area hold, in one pass over the lines.
    std::vector<bool> seen(written_.size());
    std::vector<std::optional<std::size_t>> first_line(written_.size());
    for (std::size_t l = 0; l < file_.lines().size(); ++l) {
      std::optional<std::size_t> w = WrittenIndex(l);
      if (!w) continue;
      if (!first_line[*w]) first_line[*w] = l;
      for (std::size_t p = file_.first_piece(l); p < file_.first_piece(l) + file_.piece_count(l);
           ++p) {
        const ControlPiece& piece = file_.pieces()[p];
        // A MsgArea line inside an open block is the missing End's warning.
        if (piece.statement == Statement::kMsgArea ||
            (piece.statement == Statement::kUnknown &&
             EqualsIgnoringCase(piece.keyword, "MsgArea"))) {
          seen[*w] = true;
        }
      }
    }
    for (std::size_t i = 0; i < written_.size(); ++i) {
      if (seen[i]) continue;
      const char* message =
          "the area's lines hold no MsgArea line: Maximus does not see an area here";
      std::size_t l = first_line[i] ? *first_line[i] : LineAt(written_[i].begin);
      if (l >= file_.lines().size()) {
        // An area that wrote no line at all, at the end of the file.
        out_.push_back(FileWarning{Warning{"no-msgarea", file_.lines().size() + 1, "", message},
                                   std::nullopt, i});
        continue;
      }
      Warn(l, std::nullopt, "no-msgarea", message);
      out_.back().written = i;
    }
  }

  // The first line at or after byte `offset`.
  std::size_t LineAt(std::size_t offset) const {
    auto at =
        std::lower_bound(file_.lines().begin(), file_.lines().end(), offset,
                         [](const ControlLine& line, std::size_t o) { return line.offset < o; });
    return static_cast<std::size_t>(at - file_.lines().begin());
  }

  const ControlFile& file_;
  std::span<const WrittenBlock> written_;
  std::vector<FileWarning> out_;
  bool stopped_ = false;  // a fatal error stopped the compiler
};

}  // namespace

std::vector<FileWarning> CheckControlFile(const ControlFile& file) {
  return Checker(file, {}).Run();
}

std::vector<std::vector<Warning>> CheckControlFile(std::string_view file,
                                                   std::span<const WrittenBlock> blocks) {
  ControlFile control{std::string(file)};
  std::vector<FileWarning> all = Checker(control, blocks).Run();
  std::vector<std::vector<Warning>> out(blocks.size());
  if (blocks.empty()) return out;
  for (FileWarning& w : all) {
    // vostel writes every line into some area's block.
    out[w.written.value_or(0)].push_back(std::move(w.warning));
  }
  return out;
}

}  // namespace vostel

#include "rt/format.h"

#include <algorithm>

namespace vostel {
namespace {

constexpr std::size_t kStagingSize = 80;

// Gathers characters and hands them to the sink in chunks of 80.
class Stager {
 public:
  explicit Stager(Sink& sink) : sink_(sink) {}
  // Also runs when a FormatMismatch passes through, so text staged before the bad directive still
  // reaches the sink.
  ~Stager() { Flush(); }
  Stager(const Stager&) = delete;
  Stager& operator=(const Stager&) = delete;

  // Between calls staged_ holds fewer than 80 characters, so each turn takes at least one. With 70
  // staged and 15 to add, 10 fill the chunk and 5 start the next.
  void Add(std::string_view text) {
    while (!text.empty()) {
      std::size_t take = std::min(text.size(), kStagingSize - staged_.size());
      staged_.append(text.substr(0, take));
      text.remove_prefix(take);
      if (staged_.size() == kStagingSize) Flush();
    }
  }
  void Add(char c) { Add(std::string_view(&c, 1)); }
  void Pad(char c, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) Add(c);
  }
  void Flush() {
    if (!staged_.empty()) {
      // The chunk is a view of staged_, which the next line empties: a sink that keeps the text
      // must copy it.
      sink_.Put(staged_);
      staged_.clear();
    }
  }

 private:
  Sink& sink_;
  std::string staged_;
};

// A width or precision of -1 means none was given; a negative width taken from '*' likewise pads
// nothing.
struct Directive {
  bool minus = false, plus = false, space = false, alt = false, zero = false;
  std::int64_t width = -1;
  std::int64_t precision = -1;
};

class ArgCursor {
 public:
  explicit ArgCursor(std::span<const FmtArg> args) : args_(args) {}
  const FmtArg& Next(FmtArg::Kind want, char conversion) {
    if (next_ >= args_.size()) {
      throw FormatMismatch(std::string("missing argument for %") + conversion);
    }
    const FmtArg& a = args_[next_++];
    // Kinds are not converted: an unsigned argument fails %d even if its value would fit.
    if (a.kind() != want) throw FormatMismatch(std::string("wrong argument for %") + conversion);
    return a;
  }
  std::int64_t NextCount() { return Next(FmtArg::Kind::kSigned, '*').signed_value(); }

 private:
  std::span<const FmtArg> args_;
  std::size_t next_ = 0;
};

std::string Digits(std::uint64_t v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // The loop runs at least once, so 0 gives "0"; digits come lowest first and are reversed
  // afterwards.
  do {
    out.push_back(digits[v % base]);
    v /= base;
  } while (v != 0);
  std::reverse(out.begin(), out.end());
  return out;
}

void EmitField(Stager& st, const Directive& dir, std::string_view prefix, std::string_view body,
               std::int64_t zeros) {
  std::int64_t len = static_cast<std::int64_t>(prefix.size() + body.size()) + zeros;
  std::int64_t pad = dir.width > len ? dir.width - len : 0;
  if (!dir.minus) st.Pad(' ', pad);
  st.Add(prefix);
  st.Pad('0', zeros);
  st.Add(body);
  if (dir.minus) st.Pad(' ', pad);
}

void EmitNumber(Stager& st, const Directive& dir, char conv, ArgCursor& args) {
  std::string prefix;
  std::uint64_t magnitude = 0;
  unsigned base = 10;
  if (conv == 'd' || conv == 'i') {
    std::int64_t v = args.Next(FmtArg::Kind::kSigned, conv).signed_value();
    // Negating as unsigned also works for the lowest value, -2^63, whose magnitude no int64_t can
    // hold.
    magnitude = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (v < 0) {
      prefix = "-";
    } else if (dir.plus) {
      prefix = "+";
    } else if (dir.space) {
      prefix = " ";
    }
  } else {
    magnitude = args.Next(FmtArg::Kind::kUnsigned, conv).unsigned_value();
    base = conv == 'o' ? 8 : (conv == 'u' ? 10 : 16);
  }
  std::string body = Digits(magnitude, base, conv == 'X');
  if (dir.precision == 0 && magnitude == 0) body.clear();
  // The octal "0" is added only where precision zeros will not supply one: 8 gives "010" under
  // "%#o", while under "%#.5o" the three zeros before "10" suffice.
  if (dir.alt && conv == 'o' && (body.empty() || body[0] != '0') &&
      dir.precision <= static_cast<std::int64_t>(body.size())) {
    body.insert(body.begin(), '0');
  }
  if (dir.alt && (conv == 'x' || conv == 'X') && magnitude != 0) prefix = conv == 'x' ? "0x" : "0X";
  std::int64_t zeros = 0;
  std::int64_t digits = static_cast<std::int64_t>(body.size());
  // A precision overrides the zero flag. Without one, "%05d" of -42 has 3 characters used and gets
  // 2 zeros: "-0042".
  if (dir.precision >= 0) {
    zeros = dir.precision > digits ? dir.precision - digits : 0;
  } else if (dir.zero && dir.width >= 0) {
    std::int64_t used = digits + static_cast<std::int64_t>(prefix.size());
    zeros = dir.width > used ? dir.width - used : 0;
  }
  EmitField(st, dir, prefix, body, zeros);
}

}  // namespace

void FormatEngine(std::string_view format, std::span<const FmtArg> args, Sink& sink) {
  Stager st(sink);
  ArgCursor cursor(args);
  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    std::size_t pct = format.find('%', i);
    if (pct == std::string_view::npos) {
      st.Add(format.substr(i));
      break;
    }
    st.Add(format.substr(i, pct - i));
    std::size_t p = pct + 1;
    if (p < n && format[p] == '%') {
      st.Add('%');
      i = p + 1;
      continue;
    }
    Directive dir;
    bool minus_seen = false;
    while (p < n &&
           (format[p] == '-' || format[p] == '+' || format[p] == ' ' || format[p] == '#')) {
      switch (format[p]) {
        case '-':
          dir.minus = minus_seen = true;
          break;
        case '+':
          dir.plus = true;
          break;
        case ' ':
          dir.space = true;
          break;
        default:
          dir.alt = true;
          break;
      }
      ++p;
    }
    if (p < n && format[p] == '0') {
      // A "-" before the "0" cancels zero filling, since the padding then goes on the right.
      dir.zero = !minus_seen;
      ++p;
    }
    if (p < n && format[p] == '*') {
      dir.width = cursor.NextCount();
      ++p;
    } else if (p < n && format[p] >= '1' && format[p] <= '9') {
      dir.width = 0;
      while (p < n && format[p] >= '0' && format[p] <= '9') {
        // The cap of 1 << 20 keeps a long run of digits from overflowing; digits past it are still
        // consumed.
        dir.width = std::min<std::int64_t>(dir.width * 10 + (format[p] - '0'), 1 << 20);
        ++p;
      }
    }
    if (p < n && format[p] == '.') {
      ++p;
      dir.precision = 0;
      if (p < n && format[p] == '*') {
        dir.precision = cursor.NextCount();
        if (dir.precision < 0) dir.precision = -1;
        ++p;
      } else {
        while (p < n && format[p] >= '0' && format[p] <= '9') {
          dir.precision = std::min<std::int64_t>(dir.precision * 10 + (format[p] - '0'), 1 << 20);
          ++p;
        }
      }
    }
    // Size letters change nothing, as an argument carries its full value: %hd does not shorten it.
    while (p < n && (format[p] == 'l' || format[p] == 'h' || format[p] == 'L' || format[p] == 'F' ||
                     format[p] == 'N')) {
      ++p;
    }
    // A format that ends inside a directive gets '\0' here and so falls to the default case.
    char conv = p < n ? format[p] : '\0';
    switch (conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        EmitNumber(st, dir, conv, cursor);
        break;
      case 'c': {
        char c = cursor.Next(FmtArg::Kind::kChar, conv).char_value();
        EmitField(st, dir, "", std::string_view(&c, 1), 0);
        break;
      }
      case 's': {
        const FmtArg& a = cursor.Next(FmtArg::Kind::kString, conv);
        // The precision cuts "(null)" too: "%.3s" of a null string prints "(nu".
        std::string_view s = a.is_null() ? std::string_view("(null)") : a.string_value();
        if (dir.precision >= 0 && static_cast<std::size_t>(dir.precision) < s.size()) {
          s = s.substr(0, static_cast<std::size_t>(dir.precision));
        }
        EmitField(st, dir, "", s, 0);
        break;
      }
      default:
        // Invalid directive: the "%" and the rest of the format as they stand.
        st.Add('%');
        st.Add(format.substr(pct + 1));
        return;
    }
    i = p + 1;
  }
}

std::string FormatToBufferArgs(std::string_view format, std::span<const FmtArg> args) {
  std::string out;
  BufferSink sink(out);
  FormatEngine(format, args, sink);
  // The text grows in chunks: a long one is given the room it takes, as
  // texts such as listed items are kept by the thousand.
  if (out.capacity() - out.size() > 32) out.shrink_to_fit();
  return out;
}

std::string ToHandleText(std::string_view text) {
  std::string out;
  // Room for one line feed in 16 characters; more of them only make the string grow.
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace vostel

// The formatting engine: printf-style directives over a small, type-checked
// argument list. Every text the program produces passes through it, to a
// sink that either appends to a buffer or writes to a handle.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vostel {

// One argument of a format. Integers keep their full value; a string may be
// null, which prints as "(null)".
class FmtArg {
 public:
  enum class Kind { kSigned, kUnsigned, kChar, kString };

  template <std::signed_integral T>
  requires(!std::same_as<T, char>) FmtArg(T v)
      : s_(v), kind_(Kind::kSigned) {}  // NOLINT(google-explicit-constructor)
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FmtArg(T v)
      : u_(v), kind_(Kind::kUnsigned) {}         // NOLINT(google-explicit-constructor)
  FmtArg(char c) : kind_(Kind::kChar), c_(c) {}  // NOLINT(google-explicit-constructor)
  FmtArg(const char* s)                          // NOLINT(google-explicit-constructor)
      : str_(s ? std::string_view(s) : std::string_view()), kind_(Kind::kString), null_(!s) {}
  FmtArg(std::string_view s) : str_(s), kind_(Kind::kString) {}    // NOLINT
  FmtArg(const std::string& s) : str_(s), kind_(Kind::kString) {}  // NOLINT
  FmtArg(bool) = delete;

  Kind kind() const { return kind_; }
  std::int64_t signed_value() const { return s_; }
  std::uint64_t unsigned_value() const { return u_; }
  char char_value() const { return c_; }
  std::string_view string_value() const { return str_; }
  bool is_null() const { return null_; }

 private:
  std::int64_t s_ = 0;
  std::uint64_t u_ = 0;
  std::string_view str_;
  Kind kind_;
  char c_ = 0;
  bool null_ = false;
};

// A format whose directives do not agree with its arguments: a fault of the
// program, never of its input.
class FormatMismatch : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Receives the formatted text in chunks of at most 80 characters.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Put(std::string_view chunk) = 0;
};

// Appends every chunk to a string.
class BufferSink : public Sink {
 public:
  explicit BufferSink(std::string& out) : out_(out) {}
  void Put(std::string_view chunk) override { out_.append(chunk); }

 private:
  std::string& out_;
};

// Interprets `format` with `args` and hands the text to `sink`. An invalid
// directive puts a "%" and the rest of the format into the text literally and
// ends the formatting. Floating-point conversions are not supported and count
// as invalid directives.
void FormatEngine(std::string_view format, std::span<const FmtArg> args, Sink& sink);

// The text of `format` with `args`, as a string.
std::string FormatToBufferArgs(std::string_view format, std::span<const FmtArg> args);

template <typename... Args>
std::string FormatToBuffer(std::string_view format, const Args&... args) {
  const FmtArg list[] = {FmtArg(args)..., FmtArg("")};
  return FormatToBufferArgs(format, std::span<const FmtArg>(list, sizeof...(Args)));
}

// The bytes a handle receives for `text`: every line feed preceded by a
// carriage return.
std::string ToHandleText(std::string_view text);

}  // namespace vostel

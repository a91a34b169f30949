// The console: notes on standard output and the error message on standard
// error, formatted by the engine and written at once, every line feed as
// CR LF. Nothing is held back between calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "rt/format.h"

namespace vostel {

class Console {
 public:
  static constexpr int kOut = 1;
  static constexpr int kErr = 2;
  virtual ~Console() = default;

  template <typename... Args>
  void Out(std::string_view format, const Args&... args) {
    if (before_note_) before_note_();
    const FmtArg list[] = {FmtArg(args)..., FmtArg("")};
    Print(kOut, format, std::span<const FmtArg>(list, sizeof...(Args)));
  }
  template <typename... Args>
  void Err(std::string_view format, const Args&... args) {
    const FmtArg list[] = {FmtArg(args)..., FmtArg("")};
    Print(kErr, format, std::span<const FmtArg>(list, sizeof...(Args)));
  }
  // Writes `text` to standard output as it stands, without directives,
  // every line feed as CR LF, in one piece: for long texts.
  void OutText(std::string_view text) {
    if (before_note_) before_note_();
    Write(kOut, ToHandleText(text));
  }
  // Writes `text` as OutText does; false when the system did not take all of
  // it (a full disk, a reader that has gone, a closed handle).
  bool OutTextWhole(std::string_view text) {
    if (before_note_) before_note_();
    return WriteWhole(kOut, ToHandleText(text));
  }
  // Writes `bytes` to standard output as they stand, in one piece: for a
  // file's bytes whose lines end as they are to. False as OutTextWhole.
  bool OutBytesWhole(std::string_view bytes) {
    if (before_note_) before_note_();
    return WriteWhole(kOut, bytes);
  }
  // Called before each note on standard output (the driver flushes the
  // output file there, so that its failures are reported in order).
  void set_before_note(std::function<void()> hook) { before_note_ = std::move(hook); }

 protected:
  // Receives the bytes of one chunk, line feeds already turned into CR LF.
  virtual void Write(int handle, std::string_view bytes) = 0;
  // As Write; false when not every byte was taken. A console in memory takes
  // them all.
  virtual bool WriteWhole(int handle, std::string_view bytes) {
    Write(handle, bytes);
    return true;
  }

 private:
  void Print(int handle, std::string_view format, std::span<const FmtArg> args);
  std::function<void()> before_note_;
};

// Writes to the process's standard output and standard error.
class StdConsole : public Console {
 protected:
  void Write(int handle, std::string_view bytes) override;
  bool WriteWhole(int handle, std::string_view bytes) override;
};

// Writes nothing: for the notes of phases whose caller does not show them.
class NullConsole : public Console {
 protected:
  void Write(int /*handle*/, std::string_view /*bytes*/) override {}
};

// Keeps what would have been written, for tests.
class CaptureConsole : public Console {
 public:
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 protected:
  void Write(int handle, std::string_view bytes) override {
    (handle == kErr ? err_ : out_).append(bytes);
  }

 private:
  std::string out_, err_;
};

}  // namespace vostel

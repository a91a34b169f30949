// Output compared with a file's bytes as it is written: while it is the same
// as the file's beginning nothing is kept, and from its first byte that
// differs on, every byte. The output is then the file's first bytes, up to
// that difference, and the bytes kept; it is rebuilt only where asked for.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "rt/line_sink.h"

namespace vostel {

// What a ComparingSink was given: the first `size() - kept().size()` bytes
// of the reference, then `kept()`. Views into the reference, which must
// outlive it.
class ComparedBytes {
 public:
  std::size_t size() const { return size_; }
  // The length of the reference's beginning that the bytes begin with.
  std::size_t same() const { return size_ - kept_.size(); }
  std::string_view kept() const { return kept_; }
  // How long a beginning of `bytes` the bytes are known to begin with:
  // same() where `bytes` is the reference itself (the same view), else 0.
  std::size_t SameBeginningAs(std::string_view bytes) const {
    return bytes.data() == reference_.data() && bytes.size() == reference_.size() ? same() : 0;
  }
  // The bytes are `bytes`, whole.
  bool Is(std::string_view bytes) const;
  std::string Whole() const;
  // The bytes [begin, end): a view where they lie in one part, else the
  // two parts joined in `joined`.
  std::string_view Part(std::size_t begin, std::size_t end, std::string& joined) const;

  friend bool operator==(const ComparedBytes& a, const ComparedBytes& b);

 private:
  friend class ComparingSink;
  std::string_view reference_;
  std::size_t size_ = 0;
  std::string kept_;
};

// A sink whose lines end in CR LF as in a file (a line feed within a line
// becomes CR LF), compared with `reference` as they come.
class ComparingSink : public LineSink {
 public:
  explicit ComparingSink(std::string_view reference) { bytes_.reference_ = reference; }

  void WriteLine(std::string_view line) override;
  char* LineRoom(std::size_t bound) override { return Room(bound + 2); }
  void CommitLine(std::size_t length) override;
  char* BytesRoom(std::size_t bound) override { return Room(bound); }
  void CommitBytes(std::size_t length) override { Put(std::string_view(scratch_.get(), length)); }

  // The bytes written so far.
  std::size_t size() const { return bytes_.size_; }
  const ComparedBytes& bytes() const { return bytes_; }
  ComparedBytes Take() { return std::move(bytes_); }

 private:
  // Room to build up to `bound` bytes in, before they are compared.
  char* Room(std::size_t bound);
  void Put(std::string_view bytes);

  ComparedBytes bytes_;
  std::unique_ptr<char[]> scratch_;
  std::size_t scratch_size_ = 0;
};

}  // namespace vostel

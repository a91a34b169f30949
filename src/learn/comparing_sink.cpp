/*
 * Compares output with a reference while it is written and stores only what follows the first
 * difference. Each write ends in Put, which advances the count of matching bytes or appends to the
 * kept ones; once something is kept, nothing more is compared. Readers put a range together from
 * the reference's beginning and the kept bytes, which meet at same().
 */
#include "learn/comparing_sink.h"

#include <algorithm>
#include <cstring>

namespace vostel {

// The size is tested first, so that `common`, which is at most size_, is a valid position in
// `bytes`.
bool ComparedBytes::Is(std::string_view bytes) const {
  const std::size_t common = same();
  return bytes.size() == size_ && bytes.substr(0, common) == reference_.substr(0, common) &&
         bytes.substr(common) == kept_;
}

std::string ComparedBytes::Whole() const {
  std::string whole;
  whole.reserve(size_);
  whole.append(reference_.substr(0, same())).append(kept_);
  return whole;
}

std::string_view ComparedBytes::Part(std::size_t begin, std::size_t end,
                                     std::string& joined) const {
  const std::size_t common = same();
  if (end <= common) return reference_.substr(begin, end - begin);
  if (begin >= common) return std::string_view(kept_).substr(begin - common, end - begin);
  // With same() at 4, [2, 6) takes two bytes of the reference and the first two kept; the view
  // returned lasts only until `joined` changes.
  joined.assign(reference_.substr(begin, common - begin));
  joined.append(kept_, 0, end - common);
  return joined;
}

bool operator==(const ComparedBytes& a, const ComparedBytes& b) {
  if (a.size_ != b.size_) return false;
  // Against one reference equal outputs split at the same place, so the kept bytes decide; against
  // two they may split differently.
  if (a.reference_.data() == b.reference_.data() && a.reference_.size() == b.reference_.size()) {
    return a.kept_ == b.kept_;
  }
  return a.Is(b.Whole());
}

char* ComparingSink::Room(std::size_t bound) {
  if (!scratch_ || scratch_size_ < bound) {
    // What the old room held is not carried over, so a line must be committed before room is asked
    // for again.
    scratch_size_ = std::max({bound, scratch_size_ * 2, std::size_t{4096}});
    scratch_ = std::make_unique<char[]>(scratch_size_);
  }
  return scratch_.get();
}

void ComparingSink::Put(std::string_view bytes) {
  ComparedBytes& out = bytes_;
  if (out.kept_.empty()) {
    // Still the reference's beginning: compared, and kept from the first
    // byte that differs (or lies past the reference's end) on.
    std::string_view rest = out.reference_.substr(std::min(out.size_, out.reference_.size()));
    std::size_t n = std::min(rest.size(), bytes.size());
    // Most bytes are the same: compared whole first, byte by byte only
    // where they are not.
    if (n == bytes.size() && (n == 0 || std::memcmp(bytes.data(), rest.data(), n) == 0)) {
      out.size_ += n;
      return;
    }
    std::size_t equal = static_cast<std::size_t>(
        std::mismatch(bytes.begin(), bytes.begin() + n, rest.begin()).first - bytes.begin());
    out.size_ += equal;
    bytes.remove_prefix(equal);
  }
  out.kept_.append(bytes);
  out.size_ += bytes.size();
}

void ComparingSink::WriteLine(std::string_view line) {
  PutFileLine(line, [this](std::string_view bytes) { Put(bytes); });
}

void ComparingSink::CommitLine(std::size_t length) {
  char* line = scratch_.get();
  if (std::memchr(line, '\n', length) != nullptr) {
    WriteLine(std::string_view(line, length));
    return;
  }
  // LineRoom asked for two bytes beyond the caller's bound, which hold this CR LF.
  line[length] = '\r';
  line[length + 1] = '\n';
  Put(std::string_view(line, length + 2));
}

}  // namespace vostel

/*
 * Cuts buffered bytes into lines and holds the open files they come from. ReadLine drains the
 * buffer and calls Refill when it is empty, so a line may span blocks and the next call resumes
 * where this one stopped. OpenTextFile builds file, source and reader in one heap record, whose
 * pointer holds until CloseTextFile.
 */
#include "rt/text_file.h"

#include <algorithm>
#include <cstring>

namespace vostel {
namespace {
constexpr char kCtrlZ = 26;
}

bool TextReader::Refill() {
  std::ptrdiff_t got = source_->Read(buffer_.data(), buffer_.size());
  position_ = 0;
  // End of data and a failed read look alike: both leave the buffer empty.
  count_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  return count_ > 0;
}

int TextReader::ReadLine(std::size_t limit, std::string& line) {
  line.clear();
  if (count_ == 0 && !Refill()) return -1;
  for (;;) {
    // Bytes that are neither a line feed nor an end-of-file mark, short of
    // the one that reaches the limit, go in at once; the others one by one.
    const std::size_t room = line.size() < limit ? limit - line.size() - 1 : 0;
    const char* const run = buffer_.data() + position_;
    const std::size_t most = std::min(count_, room);
    std::size_t plain = most;
    if (const void* lf = std::memchr(run, '\n', plain)) {
      plain = static_cast<std::size_t>(static_cast<const char*>(lf) - run);
    }
    // Searches only before the line feed found, so `plain` stops at whichever comes first.
    if (const void* mark = std::memchr(run, kCtrlZ, plain)) {
      plain = static_cast<std::size_t>(static_cast<const char*>(mark) - run);
    }
    if (plain != 0) {
      line.append(run, plain);
      position_ += plain;
      count_ -= plain;
      if (count_ == 0 && !Refill()) break;
      continue;
    }
    char c = buffer_[position_++];
    --count_;
    if (c != kCtrlZ) {
      // The CR is sought in `line`, so one from the previous block, or before a dropped Ctrl-Z,
      // still counts; a lone line feed stays in the line.
      if (c == '\n' && !line.empty() && line.back() == '\r') {
        line.pop_back();
        break;
      }
      line.push_back(c);
      if (line.size() >= limit) break;
    }
    if (count_ == 0 && !Refill()) break;
  }
  return static_cast<int>(line.size());
}

TextFile* TextFileTable::OpenTextFile(const std::string& path) {
  for (auto& slot : slots_) {
    if (slot) continue;
    std::optional<File> file = File::OpenRead(path);
    if (!file) return nullptr;
    auto record = std::make_unique<TextFile>();
    record->file = std::move(*file);
    record->id = record->file.Id();
    record->source = std::make_unique<FileSource>(record->file);
    record->reader = std::make_unique<TextReader>(*record->source);
    slot = std::move(record);
    return slot.get();
  }
  return nullptr;
}

// A null or unknown pointer changes nothing.
void TextFileTable::CloseTextFile(TextFile* file) {
  for (auto& slot : slots_) {
    if (slot.get() == file) slot.reset();
  }
}

}  // namespace vostel

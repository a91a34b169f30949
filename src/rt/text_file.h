// The line reader for text files with CR LF line ends: a table of 16 open
// files, each read in blocks of 2048 bytes. A line ends only at CR LF, a
// Ctrl-Z byte vanishes wherever it stands, and a line is cut at the limit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "rt/byte_source.h"
#include "rt/file.h"

namespace vostel {

constexpr std::size_t kTextBlockSize = 2048;
constexpr std::size_t kTextFileSlots = 16;

// The reading state of one text, over any byte source.
class TextReader {
 public:
  explicit TextReader(ByteSource& source) : source_(&source) {}
  // Stores the next line (without its CR LF) in `line` and returns its length,
  // at most `limit`; -1 when the text is exhausted.
  int ReadLine(std::size_t limit, std::string& line);

 private:
  bool Refill();
  ByteSource* source_;
  std::array<char, kTextBlockSize> buffer_{};
  std::size_t position_ = 0;
  std::size_t count_ = 0;
};

// One open text file of the table.
struct TextFile {
  File file;
  std::unique_ptr<FileSource> source;
  std::unique_ptr<TextReader> reader;
  std::optional<FileId> id;
};

// The table of open text files.
class TextFileTable {
 public:
  // Opens an existing file for reading; none when all 16 records are in use or
  // the file does not open.
  TextFile* OpenTextFile(const std::string& path);
  void CloseTextFile(TextFile* file);

 private:
  std::array<std::unique_ptr<TextFile>, kTextFileSlots> slots_;
};

inline int ReadTextLine(TextFile& file, std::size_t limit, std::string& line) {
  return file.reader->ReadLine(limit, line);
}

}  // namespace vostel

// Fuzzes the control-file reader and the checks of a control file by itself:
// the input is the control file's bytes. Traps when what the reader gives
// does not hold together: the lines and their ends give back the bytes, every
// line has its pieces in order within it, and every message and block points
// at a piece that is there.
#include <cstdint>
#include <string>
#include <string_view>

#include "explain/maximus_checks.h"
#include "maximus/control_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  vostel::ControlFile file(bytes);
  std::string again;
  for (std::size_t l = 0; l < file.lines().size(); ++l) {
    const vostel::ControlLine& line = file.lines()[l];
    Check(line.offset == again.size() && line.number == l + 1);
    again += line.text;
    if (line.end == vostel::LineEnd::kCrLf) again += "\r\n";
    if (line.end == vostel::LineEnd::kLf) again += "\n";
    Check(file.piece_count(l) >= 1);
    std::size_t next = 0;
    for (std::size_t p = file.first_piece(l); p < file.first_piece(l) + file.piece_count(l); ++p) {
      const vostel::ControlPiece& piece = file.pieces()[p];
      Check(piece.line == l && piece.begin == next);
      Check(piece.text.data() == line.text.data() + piece.begin);
      next = piece.begin + piece.text.size();
      Check(!piece.block || *piece.block < file.blocks().size());
      Check(piece.first_message + piece.message_count <= file.messages().size());
    }
    Check(next == line.text.size());
  }
  Check(again == bytes);
  for (std::size_t m = 0; m < file.messages().size(); ++m) {
    Check(file.messages()[m].piece < file.pieces().size());
    Check(m == 0 || file.messages()[m - 1].piece <= file.messages()[m].piece);
  }
  for (const vostel::MsgAreaBlock& block : file.blocks()) {
    Check(block.msgarea_piece <= block.last_piece && block.last_piece < file.pieces().size());
    Check(!block.end_piece || *block.end_piece == block.last_piece);
  }
  std::uint64_t last = 0;
  for (const vostel::FileWarning& w : vostel::CheckControlFile(file)) {
    Check(w.warning.line >= last && w.warning.line <= file.lines().size() + 1);
    last = w.warning.line;
  }
  return 0;
}

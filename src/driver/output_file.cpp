#include "driver/output_file.h"

#include "driver/fatal.h"
#include "rt/format.h"

namespace vostel {

void OutputFile::Adopt(File file, std::string path) {
  file_ = std::move(file);
  path_ = std::move(path);
  id_ = file_.Id();
  regular_ = file_.IsRegular();
  created_ = true;
  buffer_.reserve(kBufferSize + 1024);
}

void OutputFile::WriteLine(std::string_view line) {
  for (std::size_t lf; (lf = line.find('\n')) != std::string_view::npos;) {
    buffer_.append(line.substr(0, lf));
    buffer_ += "\r\n";
    line.remove_prefix(lf + 1);
  }
  buffer_.append(line);
  buffer_ += "\r\n";
  if (buffer_.size() >= kBufferSize) Flush();
}

void OutputFile::Flush() {
  if (buffer_.empty() || failed_) return;
  bool ok = file_.WriteAll(buffer_);
  buffer_.clear();
  if (!ok) {
    failed_ = true;
    FatalError("cannot write output file (%s)", path_);
  }
}

void OutputFile::Close() {
  Flush();
  if (!file_.Close()) {
    failed_ = true;
    FatalError("cannot write output file (%s)", path_);
  }
}

void OutputFile::Abandon(bool kill) {
  if (!created_) return;
  if (file_.is_open() && !failed_ && !buffer_.empty()) file_.WriteAll(buffer_);
  buffer_.clear();
  file_.Close();
  // Only the plain file that this run created is deleted: never a device, and
  // never a file that has taken its name meanwhile.
  if (kill && regular_ && id_ && File::IdOfPath(path_) == id_) File::Delete(path_);
}

}  // namespace vostel

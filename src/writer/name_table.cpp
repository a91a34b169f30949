#include "writer/name_table.h"

#include "setup/keyword.h"

namespace vostel {
namespace {

std::string Upper(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

std::uint64_t Hash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace

NameTable::NameTable(std::size_t expected) {
  std::size_t size = 16;
  while (size < expected * 2) size *= 2;
  slots_.resize(size);
}

std::size_t NameTable::SlotOf(std::string_view upper) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(Hash(upper)) & mask;
  while (slots_[i].used && slots_[i].key != upper) i = (i + 1) & mask;
  return i;
}

std::optional<std::size_t> NameTable::Find(std::string_view name) const {
  const Entry& e = slots_[SlotOf(Upper(name))];
  if (!e.used) return std::nullopt;
  return e.area;
}

void NameTable::Insert(std::string_view name, std::size_t area) {
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  std::string upper = Upper(name);
  Entry& e = slots_[SlotOf(upper)];
  e.key = std::move(upper);
  e.area = area;
  e.used = true;
  ++count_;
}

void NameTable::Grow() {
  std::vector<Entry> old = std::move(slots_);
  slots_.clear();
  slots_.resize(old.size() * 2);
  for (Entry& e : old) {
    if (!e.used) continue;
    Entry& to = slots_[SlotOf(e.key)];
    to = std::move(e);
  }
}

}  // namespace vostel

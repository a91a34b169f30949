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
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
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
  while (slots_[i].length != 0 &&
         std::string_view(slots_[i].key.data(), slots_[i].length) != upper) {
    i = (i + 1) & mask;
  }
  return i;
}

std::optional<std::size_t> NameTable::Find(std::string_view name) const {
  if (name.empty() || name.size() > kKeyRoom) {
    std::string upper = Upper(name);
    for (const auto& [held, area] : long_names_) {
      if (held == upper) return area;
    }
    return std::nullopt;
  }
  std::array<char, kKeyRoom> key;
  for (std::size_t i = 0; i < name.size(); ++i) key[i] = AsciiUpper(name[i]);
  const Entry& e = slots_[SlotOf(std::string_view(key.data(), name.size()))];
  if (e.length == 0) return std::nullopt;
  return e.area;
}

void NameTable::Insert(std::string_view name, std::size_t area) {
  if (name.empty() || name.size() > kKeyRoom) {
    long_names_.emplace_back(Upper(name), area);
    return;
  }
  if ((count_ + 1) * 2 > slots_.size()) Grow();
  std::array<char, kKeyRoom> key;
  for (std::size_t i = 0; i < name.size(); ++i) key[i] = AsciiUpper(name[i]);
  Entry& e = slots_[SlotOf(std::string_view(key.data(), name.size()))];
  e.key = key;
  e.length = static_cast<std::uint8_t>(name.size());
  e.area = static_cast<std::uint32_t>(area);
  ++count_;
}

void NameTable::Grow() {
  auto old = std::move(slots_);
  slots_.assign(old.size() * 2, Entry{});
  for (const Entry& e : old) {
    if (e.length != 0) slots_[SlotOf(std::string_view(e.key.data(), e.length))] = e;
  }
}

}  // namespace vostel

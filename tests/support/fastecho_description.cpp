// The text description of a FastEcho file, one statement per line:
//   revision N | nodes COUNT SIZE | arearecord SIZE | areacount N
//   extension ID LENGTH | extensionsize N | patch OFFSET HEXBYTES | cut LENGTH
//   area TAG GROUP STORAGE TYPE RENMAX RENDAYS PATH [DESCRIPTION...]
// GROUP is a group letter or digit ("A" to "Z", "1" to "6") or "#N"; STORAGE
// is msg, squish, passthru or a number; TYPE echomail, netmail, matrix or a
// number; PATH "-" for an empty path. "#" starts a comment line.
#include <sstream>
#include <stdexcept>

#include "fastecho_builder.h"

namespace fetest {
namespace {

// Base 0 lets the prefix choose the radix: "0x10" is 16 and "010" is 8. The `used` check rejects
// trailing characters such as "12x"; its exception is caught just below, so each kind of failure
// ends in the same message with the line number.
unsigned long Number(const std::string& word, int line) {
  try {
    std::size_t used = 0;
    unsigned long v = std::stoul(word, &used, 0);
    if (used != word.size()) throw std::invalid_argument(word);
    return v;
  } catch (const std::exception&) {
    throw std::runtime_error("line " + std::to_string(line) + ": bad number '" + word + "'");
  }
}

// "#5" gives the raw value 5, "c" and "C" give 2, and "1" to "6" give 26 to 31. A lone "#" or a
// digit outside that range is an error.
std::uint8_t GroupOf(const std::string& w, int line) {
  if (w.size() > 1 && w[0] == '#') return static_cast<std::uint8_t>(Number(w.substr(1), line));
  if (w.size() == 1) {
    char c = w[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(c - 'A');
    if (c >= '1' && c <= '6') return static_cast<std::uint8_t>(26 + c - '1');
  }
  throw std::runtime_error("line " + std::to_string(line) + ": bad group '" + w + "'");
}

std::uint8_t StorageOf(const std::string& w, int line) {
  if (w == "msg") return 1;
  if (w == "squish") return 2;
  if (w == "passthru") return 7;
  return static_cast<std::uint8_t>(Number(w, line));
}

std::uint8_t TypeOf(const std::string& w, int line) {
  if (w == "echomail") return 0;
  if (w == "netmail") return 1;
  if (w == "matrix") return 2;
  return static_cast<std::uint8_t>(Number(w, line));
}

std::string HexBytes(const std::string& hex, int line) {
  if (hex.size() % 2 != 0) throw std::runtime_error("line " + std::to_string(line) + ": odd hex");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // The added prefix makes Number read the pair as hexadecimal, so "1F" becomes one byte, 0x1F.
    // A pair such as "G1" stops parsing after the "0" and is rejected.
    out.push_back(static_cast<char>(Number("0x" + hex.substr(i, 2), line)));
  }
  return out;
}

}  // namespace

// Fields without a statement keep the defaults of FastEchoPlan. A repeated single-value statement
// replaces the earlier value, while extensions, patches and areas are appended in text order, the
// order in which BuildFastEcho handles them.
FastEchoPlan ParseFastEchoDescription(const std::string& text) {
  FastEchoPlan plan;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // Word extraction skips a CR as white space, but the description is taken as the raw rest of
    // the line and would keep it.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::istringstream words(raw);
    std::string op;
    // Blank and comment lines are skipped after being counted, so error messages match the line
    // numbers of the text.
    if (!(words >> op) || op[0] == '#') continue;
    // Each call consumes one word, so the calls below must stay in the order of the fields.
    auto next = [&]() {
      std::string w;
      if (!(words >> w)) {
        throw std::runtime_error("line " + std::to_string(line) + ": missing field after " + op);
      }
      return w;
    };
    if (op == "revision") {
      plan.revision = static_cast<std::uint16_t>(Number(next(), line));
    } else if (op == "nodes") {
      plan.node_count = static_cast<std::uint16_t>(Number(next(), line));
      plan.node_size = static_cast<std::uint16_t>(Number(next(), line));
    } else if (op == "arearecord") {
      plan.area_record_size = static_cast<std::uint16_t>(Number(next(), line));
    } else if (op == "areacount") {
      plan.area_count = static_cast<std::uint16_t>(Number(next(), line));
    } else if (op == "extension") {
      ExtensionBlock e;
      e.id = static_cast<std::uint16_t>(Number(next(), line));
      e.length = static_cast<std::uint32_t>(Number(next(), line));
      plan.extensions.push_back(e);
    } else if (op == "extensionsize") {
      plan.extension_size = static_cast<std::uint32_t>(Number(next(), line));
    } else if (op == "patch") {
      Patch p;
      p.offset = Number(next(), line);
      p.bytes = HexBytes(next(), line);
      plan.patches.push_back(p);
    } else if (op == "cut") {
      plan.cut = Number(next(), line);
    } else if (op == "area") {
      Area a;
      a.tag = next();
      a.group = GroupOf(next(), line);
      a.storage = StorageOf(next(), line);
      a.type = TypeOf(next(), line);
      a.renmax = static_cast<std::uint16_t>(Number(next(), line));
      a.rendays = static_cast<std::uint16_t>(Number(next(), line));
      a.path = next();
      // Fields are split at white space, so an empty path needs a visible placeholder.
      if (a.path == "-") a.path.clear();
      std::string rest;
      std::getline(words, rest);
      // The rest still begins with the blank after the path. Inner spaces are kept, and a missing
      // or all-blank description becomes empty, since substr would throw on npos.
      std::size_t start = rest.find_first_not_of(" \t");
      a.desc = start == std::string::npos ? std::string() : rest.substr(start);
      plan.areas.push_back(a);
    } else {
      throw std::runtime_error("line " + std::to_string(line) + ": unknown statement '" + op + "'");
    }
  }
  return plan;
}

}  // namespace fetest

// bench_generate: writes the setup file and the FastEcho file of a named
// benchmark workload, deterministically from a seed.
//   bench_generate WORKLOAD DIR [SEED]
// Workloads: typical, large, stacked, stars, exceptions, sysops, manystars
// (10,000 exception blocks), manystars100k (100,000) and dotted (tags of
// several dotted words under an order list of every kind).
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/limits.h"
#include "fastecho_builder.h"

namespace {

const char* kPrefixes[] = {"FIDO", "RU",   "SU",    "R50",   "LOC",   "NET",   "ZONE2",  "ADULT",
                           "TECH", "GAME", "NEWS",  "LINUX", "OS2",   "DOS",   "HAM",    "SCI",
                           "BBS",  "ART",  "MUSIC", "BOOK",  "CAR",   "FOOD",  "HEALTH", "JOB",
                           "KIDS", "LAW",  "MOVIE", "PETS",  "SPORT", "TRAVEL"};
const char* kWords[] = {"TALK", "CHAT",     "SYSOP",  "TEST", "FILES",
                        "HELP", "ANNOUNCE", "DEBATE", "SALE", "FAQ"};

struct Workload {
  std::vector<fetest::Area> areas;
  std::string setup;  // line feeds, written as CR LF
};

std::string Templates(int group_templates) {
  std::string s =
      "#template\nMsgArea %areanum%\n    ACS %access%\n    Desc %desc%\n"
      "    Style %storage% Pub Echo\n    Path %path%\n    Tag %tag%\n    Renum Max %renmax%\n"
      "    Renum Days %rendays%\n#end\n#tail\nEnd MsgArea\n\n#end\n";
  const char* styles[] = {"Pub Loc", "Pvt Net", "Pub Echo ReadOnly", "Pub Echo HiBit"};
  for (int g = 0; g < group_templates; ++g) {
    s += "#template " + std::string(1, static_cast<char>('B' + g)) +
         "\nMsgArea %areanum%\n"
         "    ACS %access%\n    Desc %desc%\n    Style %storage% " +
         styles[g % 4] + "\n    Path %path%\n    Tag %tag%\n#end\n";
  }
  return s + "#groups ABCDEF\n#access * Normal\n#access C Worthy\n";
}

fetest::Area MakeArea(std::string tag, std::mt19937& rng) {
  fetest::Area a;
  a.tag = std::move(tag);
  a.group = static_cast<std::uint8_t>(rng() % 6);
  a.storage = rng() % 5 == 0 ? 1 : 2;
  a.type = rng() % 20 == 0 ? 2 : 0;
  a.renmax = static_cast<std::uint16_t>(rng() % 3 == 0 ? 65535 : rng() % 1000);
  a.rendays = static_cast<std::uint16_t>(rng() % 90);
  a.path = "C:\\MAX\\MSG\\A" + std::to_string(rng() % 100000);
  a.desc = "Area " + a.tag.substr(0, 40);
  return a;
}

// An exception mask of the kinds of the large workloads: PREFIX.*, *.WORD or a
// literal tag.
std::string SimpleMask(int b, const std::vector<fetest::Area>& areas, std::mt19937& rng) {
  return b % 3 == 0   ? std::string(kPrefixes[b % 30]) + ".*"
         : b % 3 == 1 ? std::string("*.") + kWords[b % 10]
                      : areas[rng() % areas.size()].tag;
}

// A digit as a character.
char Digit(std::mt19937& rng) { return static_cast<char>('0' + rng() % 10); }

// An exception mask of one of the kinds that a setup file with many blocks
// holds: literal tags, PREFIX.* with a few digits, *WORD* with a piece of a
// word and maybe digits, *.WORD and *N.WORD, and masks with "?" for digits.
std::string VariedMask(int b, const std::vector<fetest::Area>& areas, std::mt19937& rng) {
  const std::string prefix = kPrefixes[rng() % 30];
  const std::string word = kWords[rng() % 10];
  switch (b % 8) {
    case 0:
    case 1:
      return areas[rng() % areas.size()].tag;  // PREFIX.NNNNN.WORD
    case 2: {
      std::string mask = prefix + ".";  // FIDO.* or FIDO.01*
      for (unsigned d = rng() % 3; d > 0; --d) mask += Digit(rng);
      return mask + "*";
    }
    case 3: {
      // Appended piece by piece: GCC 12 sees an overlap that is not there in
      // a concatenation that starts with a literal.
      std::string mask = "*";  // *TAL* or *TAL*12
      mask.append(word, 0, 2 + rng() % 2).push_back('*');
      if (rng() % 2 == 0) mask = mask + Digit(rng) + Digit(rng);
      return mask;
    }
    case 4: {
      std::string mask = "*";  // *.TALK or *1.TALK
      if (rng() % 2 != 0) mask.push_back(Digit(rng));
      return mask.append(".").append(word);
    }
    case 5: {
      std::string mask = prefix + ".0??";  // FIDO.0??12.TALK
      mask = mask + Digit(rng) + Digit(rng);
      return mask + "." + (rng() % 2 == 0 ? word : "*");
    }
    case 6:
      return "??*." + word.substr(0, 3) + "?";  // ??*.TAL?
    default:
      return prefix + ".*." + word;  // FIDO.*.TALK
  }
}

// An exception mask of the kinds sysops write most, for tags of which half
// end in their digits: literal tags, PREFIX.NN*, *WORD*N (a word, then a last
// digit), *.WORD, and a head with one "?" and a star (FI?O.01*, RU?01*).
std::string SysopMask(int b, const std::vector<fetest::Area>& areas, std::mt19937& rng) {
  const std::string prefix = kPrefixes[rng() % 30];
  const std::string word = kWords[rng() % 10];
  std::string two_digits;
  two_digits.push_back(Digit(rng));
  two_digits.push_back(Digit(rng));
  switch (b % 5) {
    case 0:
      return areas[rng() % areas.size()].tag;  // FIDO.00123.TALK or FIDO.TALK.00123
    case 1:
      return prefix + "." + two_digits + "*";  // FIDO.01*
    case 2: {
      std::string mask = "*";  // *TALK*7
      return mask.append(word).append("*").append(1, Digit(rng));
    }
    case 3:
      return "*." + word;  // *.TALK
    default: {
      std::string mask = prefix + "." + two_digits;  // FI?O.01*
      mask[2] = '?';
      return mask + "*";
    }
  }
}

// A mask of eight letters of a tag in the order they stand there, with a star
// before, between and after them: *H*A*M*.*E*C*H*O*. Most tags that hold
// those letters in that order match it.
std::string ManyStarsMask(int, const std::vector<fetest::Area>& areas, std::mt19937& rng) {
  const std::string& tag = areas[rng() % areas.size()].tag;
  constexpr std::size_t kLetters = 8;
  std::vector<std::size_t> at(tag.size());
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = i;
  // The first places of a shuffle made with rng() alone, the same bytes with
  // every standard library.
  const std::size_t letters = std::min(kLetters, at.size());
  for (std::size_t k = 0; k < letters; ++k) std::swap(at[k], at[k + rng() % (at.size() - k)]);
  at.resize(letters);
  std::sort(at.begin(), at.end());
  std::string mask = "*";
  for (std::size_t i : at) mask.append(1, tag[i]).push_back('*');
  return mask;
}

// Tags PREFIX.NNNN.WORD (with `digits_last`, every second one
// PREFIX.WORD.NNNNN), with order lines of every kind and exception blocks
// whose masks `mask` makes. Literal order lines are left out from the last
// on as far as the order list would not fit in its pool otherwise.
template <typename MaskFn>
Workload Mixed(int areas, int literal_lines, int blocks, std::mt19937& rng, MaskFn mask_of,
               bool digits_last = false) {
  Workload w;
  for (int i = 0; i < areas; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%05d", i);
    // The word is drawn first: g++ drew it first from the one expression
    // that made these tags before, and the workloads keep their bytes.
    std::string word = kWords[rng() % 10];
    std::string prefix = kPrefixes[rng() % 30];
    w.areas.push_back(MakeArea(digits_last && i % 2 == 1 ? prefix + "." + word + "." + num
                                                         : prefix + "." + num + "." + word,
                               rng));
  }
  int named = 0;
  auto name = [&](int k) { return " P" + std::to_string(k) + "A1"; };
  std::vector<std::string> literals;
  literals.reserve(static_cast<std::size_t>(literal_lines));
  for (int i = 0; i < literal_lines; ++i) {
    literals.push_back(w.areas[rng() % w.areas.size()].tag + (i % 7 == 0 ? name(named++) : "") +
                       "\n");
  }
  std::string order = "@" + w.areas[rng() % w.areas.size()].tag + " OA\n";
  for (int i = 0; i < 30 && i < literal_lines; ++i) {
    order += std::string(kPrefixes[i]) + ".*" + (i % 5 == 0 ? name(named++) : "") + "\n";
  }
  for (int i = 0; i < 10; ++i) order += std::string("*.") + kWords[i] + "\n";
  for (int i = 0; i < 10 && i < literal_lines; ++i) {
    order += std::string(kPrefixes[i]) + ".0" + std::to_string(i) + "???.*\n";
  }
  order += "@" + std::string(kPrefixes[3]) + ".*.SYSOP OB\n*\n";
  // The pool holds every line with one byte more, as the line feed here.
  std::size_t bytes = order.size();
  for (const std::string& line : literals) bytes += line.size();
  while (bytes > vostel::kOrderListCapacity) {
    bytes -= literals.back().size();
    literals.pop_back();
  }
  std::string lines = "#order\n";
  for (const std::string& line : literals) lines += line;
  order = lines + order + "#end\n";
  std::string exc = "#exceptions\n";
  for (int b = 0; b < blocks; ++b) {
    std::string mask = mask_of(b, w.areas, rng);
    exc += mask + " -[Renum Days] *[    ACS |Worthy] $[Desc|    Desc %tag% (" + std::to_string(b) +
           ")] +[    Override MESSAGE Msg_Kill Sysop]\n";
  }
  w.setup = Templates(4) + order + exc + "#end\n";
  return w;
}

Workload Stacked(std::mt19937& rng) {
  Workload w;
  for (int i = 0; i < 65535; ++i) w.areas.push_back(MakeArea("STACK.A" + std::to_string(i), rng));
  std::string order = "#order\n";
  for (int i = 0; i < 900; ++i) order += "*\n";
  order += "STACK.*\n#end\n";
  w.setup = Templates(4) + order;
  return w;
}

Workload Stars(std::mt19937& rng) {
  Workload w;
  const char alphabet[] = "ABCD.";
  for (int i = 0; i < 3000; ++i) {
    std::string tag;
    std::size_t len = 40 + rng() % 21;
    while (tag.size() < len) tag += alphabet[rng() % 5];
    w.areas.push_back(MakeArea(tag, rng));
  }
  // Masks of 8 to 12 stars with short literals between them: most tags match.
  auto star_mask = [&]() {
    int stars = 8 + static_cast<int>(rng() % 5);
    std::string mask = "*";
    for (int s = 1; s < stars; ++s) {
      mask += alphabet[rng() % 4];
      if (rng() % 3 == 0) mask += alphabet[rng() % 4];
      mask += "*";
    }
    return mask;
  };
  std::string order = "#order\n";
  for (int i = 0; i < 20; ++i) order += star_mask() + "\n";
  order += "*\n#end\n#exceptions\n";
  for (int i = 0; i < 20; ++i)
    order += star_mask() + " -[Renum] +[    Override MESSAGE Msg_Kill Sysop]\n";
  w.setup = Templates(4) + order + "#end\n";
  return w;
}

// Tags of several dotted words (PREFIX.REGION.NNNNN.WORD, PREFIX.NNNNN.WORD
// and PREFIX.REGION.WORD.NNNNN), under an order list of every kind that fills
// its pool: masks by their common beginning at each dot (FIDO.*, FIDO.EU.*),
// by their end (*.TALK, *.EU.*), by both (FIDO.*.TALK), with "?" columns
// (FIDO.EU.01???.*), literal tags, name-only lines, explicit names here and
// there, and a final "*". Literal lines are added as long as the list has
// fewer than `line_target` lines and fits.
Workload Dotted(int areas, std::size_t line_target, std::mt19937& rng) {
  const char* regions[] = {"EU", "US", "ASIA", "INTL", "LOCAL", "ADMIN", "FUN", "TECH"};
  Workload w;
  for (int i = 0; i < areas; ++i) {
    char num[16];
    std::snprintf(num, sizeof num, "%05d", i);
    const std::string prefix = kPrefixes[rng() % 30];
    const std::string region = regions[rng() % 8];
    const std::string word = kWords[rng() % 10];
    const unsigned form = rng() % 6;
    std::string tag = form < 3   ? prefix + "." + region + "." + num + "." + word
                      : form < 5 ? prefix + "." + num + "." + word
                                 : prefix + "." + region + "." + word + "." + num;
    w.areas.push_back(MakeArea(std::move(tag), rng));
  }
  int named = 0;
  auto maybe_name = [&](bool give) { return give ? " D" + std::to_string(++named) + "X1" : ""; };
  std::vector<std::string> lines;
  for (int i = 0; i < 26; ++i)
    lines.push_back(std::string(kPrefixes[rng() % 30]) + ".*" + maybe_name(i % 4 == 0));
  for (int i = 0; i < 30; ++i) {
    lines.push_back(std::string(kPrefixes[rng() % 30]) + "." + regions[rng() % 8] + ".*" +
                    maybe_name(i % 6 == 0));
  }
  for (int i = 0; i < 10; ++i) lines.push_back(std::string("*.") + kWords[rng() % 10]);
  for (int i = 0; i < 5; ++i) lines.push_back(std::string("*.") + regions[rng() % 8] + ".*");
  for (int i = 0; i < 12; ++i) {
    lines.push_back(std::string(kPrefixes[rng() % 30]) + ".*." + kWords[rng() % 10] +
                    maybe_name(i % 6 == 0));
  }
  for (int i = 0; i < 10; ++i) {
    lines.push_back(std::string(kPrefixes[rng() % 30]) + "." + regions[rng() % 8] + ".0" +
                    std::to_string(i % 7) + "???.*" + maybe_name(i % 2 == 0));
  }
  lines.push_back("@" + std::string(kPrefixes[rng() % 30]) + "." + regions[rng() % 8] + ".* DA");
  lines.push_back("@" + w.areas[rng() % w.areas.size()].tag + " DB");
  lines.push_back("@*." + std::string(kWords[rng() % 10]) + " DC");
  // The pool holds every line with its NUL; "*" closes the list.
  std::size_t bytes = 2;
  for (const std::string& line : lines) bytes += line.size() + 1;
  for (;;) {
    std::string literal = w.areas[rng() % w.areas.size()].tag + maybe_name(rng() % 8 == 0);
    if (lines.size() + 1 >= line_target || bytes + literal.size() + 1 > vostel::kOrderListCapacity)
      break;
    bytes += literal.size() + 1;
    lines.push_back(std::move(literal));
  }
  // The kinds of lines mixed, then the closing line.
  for (std::size_t i = lines.size(); i > 1; --i) std::swap(lines[i - 1], lines[rng() % i]);
  std::string order = "#order\n";
  for (const std::string& line : lines) order += line + "\n";
  order += "*\n#end\n";
  w.setup = Templates(4) + order;
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_generate "
                 "typical|large|stacked|stars|exceptions|sysops|manystars|manystars100k|dotted "
                 "DIR [SEED]\n";
    return 2;
  }
  std::string name = argv[1], dir = argv[2];
  std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1u);
  Workload w;
  if (name == "typical") {
    w = Mixed(3000, 10, 20, rng, SimpleMask);
  } else if (name == "large") {
    w = Mixed(65535, 90, 100, rng, SimpleMask);
  } else if (name == "exceptions") {
    w = Mixed(65535, 90, 10000, rng, VariedMask);
  } else if (name == "sysops") {
    w = Mixed(65535, 90, 10000, rng, SysopMask, true);
  } else if (name == "manystars") {
    w = Mixed(65535, 90, 10000, rng, ManyStarsMask);
  } else if (name == "manystars100k") {
    w = Mixed(65535, 90, 100000, rng, ManyStarsMask);
  } else if (name == "dotted") {
    w = Dotted(65535, 145, rng);
  } else if (name == "stacked") {
    w = Stacked(rng);
  } else if (name == "stars") {
    w = Stars(rng);
  } else {
    std::cerr << "bench_generate: unknown workload " << name << "\n";
    return 2;
  }
  fetest::FastEchoPlan plan;
  plan.revision = 6;
  plan.node_count = 20;
  plan.node_size = 256;
  plan.area_record_size = 190;
  plan.areas = w.areas;
  std::string fe = fetest::BuildFastEcho(plan);
  std::string setup;
  for (char c : w.setup) {
    if (c == '\n') setup += '\r';
    setup += c;
  }
  std::ofstream(dir + "/fastecho.cfg", std::ios::binary) << fe;
  std::ofstream(dir + "/vostel.cfg", std::ios::binary) << setup;
  std::size_t order_lines = 0;
  bool in_order = false;
  for (std::size_t at = 0, next; at < w.setup.size(); at = next + 1) {
    next = w.setup.find('\n', at);
    std::string line = w.setup.substr(at, next - at);
    if (line == "#end") in_order = false;
    if (in_order) ++order_lines;
    if (line == "#order") in_order = true;
  }
  std::cout << w.areas.size() << " " << order_lines << "\n";
  return 0;
}

// Test helper: a FastEcho file of tags of several dotted words
// (FIDO.EU.0012.TALK, RU.0013.SYSOP, GAME.US.FAQ.0014) and an order list of
// every kind over them that fits its pool: masks by a common beginning at a
// dot, by a common end, by both, by a dotted word inside, with "?" columns,
// literal tags, name-only lines, explicit names, sometimes a closing "*".
#pragma once

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fastecho_builder.h"

namespace mixed_order {

struct MixedOrder {
  fetest::FastEchoPlan fastecho;
  std::vector<std::string> lines;  // the order list

  // A setup file (line feeds) with the order list, keeping every group, of
  // one template and tail.
  std::string Setup(const std::string& template_lines = "MsgArea %areanum% %tag%\n",
                    const std::string& tail_lines = "") const {
    std::string setup =
        "#groups *\n#template\n" + template_lines + "#end\n#tail\n" + tail_lines + "#end\n#order\n";
    for (const std::string& line : lines) setup += line + "\n";
    return setup + "#end\n";
  }
};

// With `fill` bytes, literal tags are added for as long as the list with
// its closing "*" takes no more than that (the pool's count: each line and
// its NUL).
inline MixedOrder MakeMixedOrder(std::mt19937& rng, std::size_t area_count, std::size_t fill = 0) {
  const char* heads[] = {"FIDO", "RU", "LOC", "ZONE2", "TECH", "GAME", "NEWS", "ART"};
  const char* regions[] = {"EU", "US", "ASIA", "LOCAL"};
  const char* words[] = {"TALK", "CHAT", "SYSOP", "FAQ", "FILES", "ANNOUNCE"};
  MixedOrder w;
  auto pick = [&](const auto& list) { return std::string(list[rng() % std::size(list)]); };
  for (std::size_t i = 0; i < area_count; ++i) {
    char num[24];
    std::snprintf(num, sizeof num, "%04zu", i);
    fetest::Area a;
    const unsigned form = rng() % 3;
    a.tag = form == 0   ? pick(heads) + "." + pick(regions) + "." + num + "." + pick(words)
            : form == 1 ? pick(heads) + "." + num + "." + pick(words)
                        : pick(heads) + "." + pick(regions) + "." + pick(words) + "." + num;
    a.path = "/msg/" + std::string(num);
    w.fastecho.areas.push_back(a);
  }
  int named = 0;
  auto name = [&](bool give) { return give ? " N" + std::to_string(++named) + "X1" : ""; };
  auto any_tag = [&] { return w.fastecho.areas[rng() % area_count].tag; };
  std::vector<std::string>& lines = w.lines;
  for (int i = 0; i < 6; ++i) lines.push_back(pick(heads) + ".*" + name(i % 3 == 0));
  for (int i = 0; i < 8; ++i)
    lines.push_back(pick(heads) + "." + pick(regions) + ".*" + name(i % 4 == 0));
  for (int i = 0; i < 4; ++i) lines.push_back("*." + pick(words));
  lines.push_back("*." + pick(regions) + ".*");
  for (int i = 0; i < 4; ++i) lines.push_back(pick(heads) + ".*." + pick(words) + name(i == 0));
  for (int i = 0; i < 4; ++i) {
    lines.push_back(pick(heads) + "." + pick(regions) + ".0" + std::to_string(i % 3) + "??.*" +
                    name(i % 2 == 0));
  }
  for (int i = 0; i < 12; ++i) lines.push_back(any_tag() + name(rng() % 4 == 0));
  lines.push_back("@" + pick(heads) + "." + pick(regions) + ".* NA");
  lines.push_back("@" + any_tag() + " NB");
  if (fill > 0) {
    std::size_t bytes = 2;
    for (const std::string& line : lines) bytes += line.size() + 1;
    for (;;) {
      std::string line = any_tag() + name(rng() % 8 == 0);
      if (bytes + line.size() + 1 > fill) break;
      bytes += line.size() + 1;
      lines.push_back(std::move(line));
    }
  }
  std::shuffle(lines.begin(), lines.end(), rng);
  if (fill > 0 || rng() % 2 == 0) lines.push_back("*");
  return w;
}

}  // namespace mixed_order

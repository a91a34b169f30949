// make_fastecho: builds a FastEcho configuration file from its text
// description, so that example and benchmark inputs can be read and reviewed.
//   make_fastecho description.txt output.cfg
#include <fstream>
#include <iostream>
#include <sstream>

#include "fastecho_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_fastecho description.txt output.cfg\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_fastecho: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    std::string bytes = fetest::BuildFastEcho(fetest::ParseFastEchoDescription(text.str()));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "make_fastecho: cannot write " << argv[2] << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "make_fastecho: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

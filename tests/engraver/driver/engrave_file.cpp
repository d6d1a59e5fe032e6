// Reads an ABC file and engraves it: engrave_file in.abc out.ps
// The exit status is the engraver's result (4 when the input cannot be read).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engraver/engrave.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: engrave_file in.abc out.ps\n");
    return 4;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "engrave_file: cannot read %s\n", argv[1]);
    return 4;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return engrave_abc(text.str().c_str(), argv[2]);
}

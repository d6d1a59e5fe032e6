// Test helper: a grey page image as Ghostscript's pgmraw device writes it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

struct Gray {
  int w = 0, h = 0;
  std::string px;  // rows from the top, one byte a pixel
  bool dark(int c, int r) const { return static_cast<unsigned char>(px[static_cast<size_t>(r * w + c)]) < 128; }
};

// Reads a binary PGM; its header may hold comment lines. Empty when it is not one.
inline Gray read_pgm(const std::string& path) {
  Gray g;
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string data = s.str();
  size_t pos = 0;
  auto token = [&]() {
    for (;;) {
      while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
      if (pos < data.size() && data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
        continue;
      }
      break;
    }
    size_t b = pos;
    while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(b, pos - b);
  };
  if (token() != "P5") return g;
  g.w = std::atoi(token().c_str());
  g.h = std::atoi(token().c_str());
  token();  // maxval
  ++pos;
  if (g.w <= 0 || g.h <= 0 || data.size() < pos + static_cast<size_t>(g.w) * g.h) return Gray{};
  g.px = data.substr(pos);
  return g;
}

// Test helper: where Ghostscript's text extraction finds the text of a file.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engraver/output/out_fixture.h"

inline bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

struct Span {
  std::string text;
  double x0, y, x1;  // page points, y from the top
};

// The text runs Ghostscript finds, in order.
inline std::vector<Span> spans_of(const std::string& ps, TempFiles& temp) {
  std::string xml = temp("spans.xml");
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 -o '" +
                    xml + "' '" + ps + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string s = read_file(xml);
  std::vector<Span> out;
  for (size_t p = s.find("<span bbox=\""); p != std::string::npos;
       p = s.find("<span bbox=\"", p + 1)) {
    Span sp{};
    double y1 = 0;
    std::sscanf(s.c_str() + p + 12, "%lf %lf %lf %lf", &sp.x0, &sp.y, &sp.x1, &y1);
    size_t end = s.find("</span>", p);
    for (size_t c = s.find(" c=\"", p); c < end; c = s.find(" c=\"", c + 1)) {
      size_t q = s.find('"', c + 4);
      std::string ch = s.substr(c + 4, q - c - 4);
      if (ch == "&quot;") ch = "\"";
      else if (ch == "&amp;") ch = "&";
      else if (ch == "&lt;") ch = "<";
      else if (ch == "&gt;") ch = ">";
      sp.text += ch;
    }
    out.push_back(sp);
  }
  return out;
}

inline const Span* find_span(const std::vector<Span>& spans, const std::string& start) {
  for (const Span& s : spans)
    if (s.text.rfind(start, 0) == 0) return &s;
  return nullptr;
}


// Ghostscript runs the file with exit 0 and no message at all.
inline void expect_clean_render(const std::string& ps, TempFiles& temp) {
  if (!have_gs()) return;
  std::string err = temp("gs.err");
  std::string cmd =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + ps + "' >'" + err + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(err), "");
}

// The y (page points from the top) of each horizontal rule on the first page
// that crosses more than a quarter of the band from x0 to x1 (fractions of
// the page width): staff lines, not text.
inline std::vector<double> long_rules_of(const std::string& ps, TempFiles& temp, double x0 = 0,
                                         double x1 = 1) {
  std::string pgm = temp("page.pgm");
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=pgmraw -r72 -o '" +
                    pgm + "' '" + ps + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string d = read_file(pgm);
  // Header: P5, width, height, maxval, with '#' comment lines between.
  size_t pos = 0;
  auto number = [&]() {
    for (;;) {
      while (pos < d.size() && std::isspace(static_cast<unsigned char>(d[pos]))) ++pos;
      if (pos >= d.size() || d[pos] != '#') break;
      while (pos < d.size() && d[pos] != '\n') ++pos;
    }
    int v = 0;
    while (pos < d.size() && std::isdigit(static_cast<unsigned char>(d[pos]))) v = v * 10 + (d[pos++] - '0');
    return v;
  };
  if (d.rfind("P5", 0) != 0) return {};
  pos = 2;
  int w = number(), h = number();
  number();  // maxval
  ++pos;
  if (w <= 0 || h <= 0 || d.size() < pos + static_cast<size_t>(w) * static_cast<size_t>(h)) return {};
  const unsigned char* px = reinterpret_cast<const unsigned char*>(d.data()) + pos;
  std::vector<double> rules;
  bool in_rule = false;
  int c0 = static_cast<int>(x0 * w), c1 = static_cast<int>(x1 * w);
  for (int r = 0; r < h; ++r) {
    int dark = 0;
    for (int c = c0; c < c1; ++c) dark += px[static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(c)] < 128;
    bool rule = 4 * dark > c1 - c0;
    if (rule && !in_rule) rules.push_back(r + 0.5);
    in_rule = rule;
  }
  return rules;
}

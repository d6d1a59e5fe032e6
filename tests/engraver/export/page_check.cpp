/*
 * Checks a PostScript sheet twice over: by scanning its text, and by running Ghostscript on it
 * when that is installed. check_pages first takes the structure problems and the staff count of
 * each page from the text, then renders PNGs, measures the ink and looks for leftover operands in
 * separate Ghostscript runs. It only gathers facts in a SheetPages; page_faults turns them into
 * messages, with the pages found in the text as the expected count. Without Ghostscript only the
 * text findings are judged.
 */
#include "tests/engraver/export/page_check.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/engraver/render/dsc_check.h"
#include "tests/support/capture.h"

namespace {

namespace fs = std::filesystem;

// The default format's page and margins; ink may pass a margin by the few
// units of a glyph's overhang or a ledger line.
constexpr double page_w = 612, page_h = 792;
constexpr double left_margin = 28.35, right_margin = 36.855, top_margin = 14.175, bot_margin = 14.175;
// Ink may thus start at x 28.35 - 10 = 18.35 and end at 612 - 36.855 + 10 = 585.145.
constexpr double overhang = 10;

// A command ended by a signal has no exit status and gives -1.
int sh(const std::string& cmd) {
  int st = std::system(cmd.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string q(const std::string& s) { return "'" + s + "'"; }

// Letter is 612 by 792 points, matching page_w and page_h; the trailing space lets callers append
// options directly.
const char* gs_args = "gs -q -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter ";

}  // namespace

SheetPages check_pages(const std::string& ps, const std::string& png_dir, const std::string& stem) {
  SheetPages p;
  std::string text = read_file(ps);
  p.structure = dsc_problems(text);
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    // The colon keeps "%%Pages:" from counting as a page; staff lines before the first page are
    // ignored.
    if (l.rfind("%%Page: ", 0) == 0) p.staves.push_back(0);
    else if (!p.staves.empty() && l.size() > 6 && l.compare(l.size() - 6, 6, " staff") == 0) ++p.staves.back();
  }
  p.gs = sh("gs --version >/dev/null 2>&1") == 0;
  if (!p.gs) return p;
  fs::create_directories(png_dir);
  // The pages of an earlier run go: stem-<n>.png only.
  std::vector<fs::path> old;
  for (const auto& f : fs::directory_iterator(png_dir)) {
    std::string name = f.path().filename().string();
    size_t n = stem.size() + 1;
    // With stem "song", n is 5: "song-12.png" matches because its first non-digit after the dash
    // is at 7 = 11 - 4.
    if (name.size() > n + 4 && name.rfind(stem + "-", 0) == 0 && name.compare(name.size() - 4, 4, ".png") == 0 &&
        name.find_first_not_of("0123456789", n) == name.size() - 4)
      old.push_back(f.path());
  }
  // Removed after the scan, since deleting while iterating may disturb the iterator. A leftover
  // page would be counted below as a new one.
  for (const fs::path& f : old) fs::remove(f);
  std::string err = png_dir + "/" + stem + ".gs-err";
  p.png_status = sh(gs_args + std::string("-sDEVICE=png16m -r100 -o ") + q(png_dir + "/" + stem + "-%d.png") +
                    " " + q(ps) + " >/dev/null 2>" + q(err));
  p.png_err = read_file(err);
  std::remove(err.c_str());
  for (size_t i = 1; fs::exists(png_dir + "/" + stem + "-" + std::to_string(i) + ".png"); ++i)
    p.pngs.push_back(png_dir + "/" + stem + "-" + std::to_string(i) + ".png");

  std::string boxes = png_dir + "/" + stem + ".bbox";
  // The bbox device reports on stderr, so both streams go to the file.
  sh(gs_args + std::string("-sDEVICE=bbox ") + q(ps) + " >" + q(boxes) + " 2>&1");
  std::istringstream bin(read_file(boxes));
  std::remove(boxes.c_str());
  for (std::string l; std::getline(bin, l);) {
    InkBox b;
    if (std::sscanf(l.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.x0, &b.y0, &b.x1, &b.y1) == 4)
      p.ink.push_back(b);
  }
  // showpage reports the page's number when operands are left.
  std::string stack = png_dir + "/" + stem + ".stack";
  // The wrapped showpage counts pages, prints "STACK <page>" if operands remain, then calls the
  // real one.
  sh(gs_args + std::string("-sDEVICE=nullpage -c \"/lirnpage 0 def /showpage{/lirnpage lirnpage 1 add def "
                           "count 0 ne{(STACK )print lirnpage =}if systemdict/showpage get exec}bind def\" -f ") +
     q(ps) + " >" + q(stack) + " 2>&1");
  std::istringstream sin(read_file(stack));
  std::remove(stack.c_str());
  for (std::string w; sin >> w;)
    if (w == "STACK") {
      int n = 0;
      sin >> n;
      p.stack_left.push_back(n);
    }
  return p;
}

std::vector<std::string> page_faults(const SheetPages& p) {
  std::vector<std::string> bad = p.structure;
  if (!p.gs) return bad;
  if (p.png_status != 0) bad.push_back("gs exit status " + std::to_string(p.png_status));
  if (!p.png_err.empty()) bad.push_back("gs stderr: " + p.png_err.substr(0, 300));
  if (p.pngs.size() != p.staves.size())
    bad.push_back(std::to_string(p.pngs.size()) + " PNG pages of " + std::to_string(p.staves.size()));
  if (p.ink.size() != p.staves.size()) bad.push_back("the bbox device saw " + std::to_string(p.ink.size()) + " pages");
  for (size_t i = 0; i < p.ink.size(); ++i) {
    const InkBox& b = p.ink[i];
    bool blank = b.x0 == 0 && b.y0 == 0 && b.x1 == 0 && b.y1 == 0;
    if (blank || b.x0 < left_margin - overhang || b.x1 > page_w - right_margin + overhang ||
        b.y0 < bot_margin - overhang || b.y1 > page_h - top_margin + overhang) {
      char line[160];
      std::snprintf(line, sizeof line, "page %zu: ink %.1f %.1f %.1f %.1f", i + 1, b.x0, b.y0, b.x1, b.y1);
      bad.push_back(line);
    }
  }
  for (int n : p.stack_left) bad.push_back("page " + std::to_string(n) + " leaves operands on the stack");
  return bad;
}

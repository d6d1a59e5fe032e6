/*
 * Runs the engrave_file program on an ABC file and judges the PostScript first as text, then by
 * two Ghostscript passes, one for errors and one for the extent of the ink. engrave_text puts a
 * string through the same checks by writing it to the fixture's folder first. Each run overwrites
 * out.ps there, so its text must be read before the next run.
 */
#include "tests/engraver/render/music_files.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"

namespace fs = std::filesystem;

namespace {
struct Box {
  double x0, y0, x1, y1;
};
}  // namespace

void MusicFiles::SetUp() { fs::create_directories(dir); }

void MusicFiles::TearDown() {
  if (!std::getenv("LIRN_KEEP_PAGES")) fs::remove_all(dir);
}

// Returns the raw wait status, so compare it with 0 or unpack it with WEXITSTATUS.
int MusicFiles::run(const std::string& cmd) { return std::system(cmd.c_str()); }

int MusicFiles::check_document(const std::string& abc) {
  std::string ps = (dir / "out.ps").string();
  int st = run("'" + std::string(LIRN_BIN_DIR) + "/engrave_file' '" + abc + "' '" + ps +
               "' >/dev/null 2>&1");
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << abc;
  std::string text = read_file(ps);
  auto problems = dsc_problems(text);
  EXPECT_TRUE(problems.empty()) << problems.front();
  // These are plain substring searches: a word such as "info" anywhere in the file would fail too.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  // Without Ghostscript the text checks still count, but the page count is 0.
  if (run("gs --version >/dev/null 2>&1") != 0) return 0;
  std::string err = (dir / "gs.err").string();
  st = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -o '" + (dir / "p%d.png").string() +
           "' '" + ps + "' >'" + err + "' 2>&1");
  EXPECT_EQ(st, 0);
  EXPECT_EQ(read_file(err), "");
  EXPECT_TRUE(fs::exists(dir / "p1.png"));
  // The ink of every page lies inside the side margins (28.35 and 36.855 of
  // 612), give or take the few units a glyph reaches past its nominal width.
  std::string boxes = (dir / "bbox.txt").string();
  // The bbox device reports on stderr, hence the redirection into the file.
  st = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' >'" + boxes + "' 2>&1");
  EXPECT_EQ(st, 0);
  std::istringstream in(read_file(boxes));
  std::string line;
  int pages = 0;
  while (std::getline(in, line)) {
    Box b;
    // Four percent signs match two. Other lines, such as the whole-number BoundingBox, are passed
    // over, so each page counts once.
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.x0, &b.y0, &b.x1,
                    &b.y1) != 4)
      continue;
    ++pages;
    EXPECT_GE(b.x0, 28.35 - 10) << line;
    EXPECT_LE(b.x1, 612 - 36.855 + 10) << line;
    EXPECT_GE(b.y0, 0) << line;
    EXPECT_LE(b.y1, 842) << line;
  }
  return pages;
}

std::string engrave_text(MusicFiles& f, const std::string& abc, const char* name) {
  std::string path = (f.dir / name).string();
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return "";
  std::fputs(abc.c_str(), out);
  std::fclose(out);
  // The page count is dropped; failed checks report themselves.
  f.check_document(path);
  return read_file((f.dir / "out.ps").string());
}

std::vector<std::string> split_at(const std::string& text, const std::string& mark) {
  std::vector<std::string> parts;
  // Text before the first mark is left out, and each piece keeps its mark: "a|b|c" cut at "|"
  // gives "|b" and "|c".
  for (size_t at = text.find(mark); at != std::string::npos;) {
    size_t next = text.find(mark, at + 1);
    parts.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return parts;
}

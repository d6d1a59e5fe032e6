// Music documents through the driver: Ghostscript renders them cleanly and
// keeps the ink inside the margins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"

namespace {

namespace fs = std::filesystem;

const std::string fixtures = std::string(LIRN_SOURCE_DIR) + "/tests/engraver/fixtures/";

struct Box {
  double x0, y0, x1, y1;
};

struct MusicFiles : ::testing::Test {
  fs::path dir = fs::path(::testing::TempDir()) / ("music_render_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (!std::getenv("LIRN_KEEP_PAGES")) fs::remove_all(dir);
  }
  int run(const std::string& cmd) { return std::system(cmd.c_str()); }
  int check_document(const std::string& abc);
};

struct MusicRender : MusicFiles, ::testing::WithParamInterface<const char*> {};

// Engraves abc and checks the file and its rendering; returns the count of pages.
int MusicFiles::check_document(const std::string& abc) {
  std::string ps = (dir / "out.ps").string();
  int st = run("'" + std::string(LIRN_BIN_DIR) + "/engrave_file' '" + abc + "' '" + ps +
               "' >/dev/null 2>&1");
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << abc;
  std::string text = read_file(ps);
  auto problems = dsc_problems(text);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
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
  st = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' >'" + boxes + "' 2>&1");
  EXPECT_EQ(st, 0);
  std::istringstream in(read_file(boxes));
  std::string line;
  int pages = 0;
  while (std::getline(in, line)) {
    Box b;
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

TEST_P(MusicRender, RendersCleanlyInsideTheMargins) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  EXPECT_GE(check_document(fixtures + GetParam()), 1);
}

TEST_F(MusicFiles, ALongTuneFillsSeveralPages) {
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  static const char* measures[] = {"cdef gabc|", "(3cde fg a4|", "[CEG]2 [DF]-[DF] G>A B2|",
                                   "A,B,CD E2-E2|", "(c8|c8)|"};
  std::string abc = "X:1\nT:Long\nM:4/4\nL:1/8\nK:A\n";
  for (int v = 1; v <= 2; ++v) {
    abc += "V:" + std::to_string(v) + "\n";
    for (int m = 0; m < 160; ++m) abc += std::string(measures[(m * 7 + v) % 5]) + (m % 4 == 3 ? "\n" : " ");
  }
  std::string path = (dir / "long.abc").string();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(abc.c_str(), f);
  std::fclose(f);
  EXPECT_GE(check_document(path), 2);
}

// Every music line opens with its clef and key signature before its first
// bar; the time signature is drawn once, on the first line only.
struct LineStartCase {
  const char* header;  // the meter and key fields
  const char* clef;    // the clef procedure
  const char* sign;    // of the key signature
  int signs;
  const char* meter;   // the time signature's text
};

struct LineStart : MusicFiles, ::testing::WithParamInterface<LineStartCase> {};

TEST_P(LineStart, EachLineStartsWithClefAndKey) {
  const LineStartCase& c = GetParam();
  std::string abc = std::string("X:1\nT:Start\nL:1/8\n") + c.header;
  for (int m = 0; m < 40; ++m) abc += std::string(m % 2 ? "gfed B2|" : "GABc d2|") + (m % 4 == 3 ? "\n" : " ");
  std::string path = (dir / "start.abc").string();
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(abc.c_str(), f);
  std::fclose(f);
  check_document(path);
  std::string text = read_file((dir / "out.ps").string());
  std::vector<std::string> lines;
  for (size_t at = text.find(" staff\n"); at != std::string::npos;) {
    size_t next = text.find(" staff\n", at + 1);
    lines.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    size_t bar = l.find(" bar ");
    ASSERT_NE(bar, std::string::npos) << i;
    size_t clef = l.find(c.clef);
    EXPECT_LT(clef, bar) << "line " << i;
    size_t sign = clef;
    for (int k = 0; k < c.signs; ++k) {
      sign = l.find(c.sign, sign + 1);
      EXPECT_LT(sign, bar) << "line " << i << " sign " << k;
    }
    EXPECT_GE(l.find(c.sign, sign + 1), bar) << "line " << i;
    size_t meter = l.find(c.meter);
    if (i == 0) {
      EXPECT_LT(meter, bar);
      EXPECT_GT(meter, sign);
    } else {
      EXPECT_EQ(meter, std::string::npos) << "line " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, LineStart,
                         ::testing::Values(LineStartCase{"M:3/4\nK:G\n", " tclef\n", " sh0 ", 1, "(3) (4) "},
                                           LineStartCase{"M:C\nK:Eb clef=bass\n", " bclef\n", " ft0 ", 3,
                                                         " csig\n"}));

INSTANTIATE_TEST_SUITE_P(Documents, MusicRender,
                         ::testing::Values("music_phrases.abc", "layout_hostile.abc"));

}  // namespace

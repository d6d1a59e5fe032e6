// Music documents through the driver: Ghostscript renders them cleanly and
// keeps the ink inside the margins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"

namespace {

namespace fs = std::filesystem;

const std::string fixtures = std::string(LIRN_SOURCE_DIR) + "/tests/engraver/fixtures/";

struct Box {
  double x0, y0, x1, y1;
};

struct MusicRender : ::testing::TestWithParam<const char*> {
  fs::path dir = fs::path(::testing::TempDir()) / ("music_render_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    if (!std::getenv("LIRN_KEEP_PAGES")) fs::remove_all(dir);
  }
  int run(const std::string& cmd) { return std::system(cmd.c_str()); }
};

TEST_P(MusicRender, RendersCleanlyInsideTheMargins) {
  std::string ps = (dir / "out.ps").string();
  int st = run("'" + std::string(LIRN_BIN_DIR) + "/engrave_file' '" + fixtures + GetParam() +
               "' '" + ps + "' >/dev/null 2>&1");
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  std::string text = read_file(ps);
  auto problems = dsc_problems(text);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  if (run("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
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
  EXPECT_GE(pages, 1);
}

INSTANTIATE_TEST_SUITE_P(Documents, MusicRender,
                         ::testing::Values("music_phrases.abc", "layout_hostile.abc"));

}  // namespace

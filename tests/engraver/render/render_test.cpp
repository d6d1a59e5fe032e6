// Whole documents through the test driver, checked by the structure checker
// and rendered by Ghostscript.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"

namespace {

namespace fs = std::filesystem;

// The paths come from build macros, so the tests run the built driver binary through the shell
// rather than linking its code.
const std::string driver = std::string(LIRN_BIN_DIR) + "/engrave_file";
const std::string fixtures = std::string(LIRN_SOURCE_DIR) + "/tests/engraver/fixtures/";

// The shell returns a nonzero status when it finds no gs, so a missing program and a failing one
// both give false.
bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

struct Rendered {
  // This is the raw value of std::system, not an exit code; it is compared only with 0, which
  // means a normal exit with code 0.
  int status = -1;
  std::string err;
  std::string out;
};

// Renders every page of ps to PNG files in dir.
Rendered render(const std::string& ps, const fs::path& dir) {
  fs::create_directories(dir);
  std::string err = (dir / "gs.err").string();
  std::string out = (dir / "gs.out").string();
  // Paths go inside single quotes, so they must not contain one. Ghostscript replaces %d with the
  // page number, counting from 1, hence p1.png.
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r50 -o '" +
                    (dir / "p%d.png").string() + "' '" + ps + "' >'" + out + "' 2>'" + err + "'";
  Rendered r;
  r.status = std::system(cmd.c_str());
  r.err = read_file(err);
  r.out = read_file(out);
  return r;
}

// Runs ps with a showpage that reports what is left on the operand stack.
std::string stack_left(const std::string& ps, const fs::path& dir) {
  std::string out = (dir / "stack.out").string();
  // The new showpage is defined before the file runs. Two forgotten operands would print "STACK
  // 2"; then the real showpage from systemdict still emits the page. Errors go to the same file,
  // so an empty result means neither.
  std::string cmd =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "
      "-c \"/showpage{count 0 ne{(STACK )print count =}if systemdict/showpage get exec}bind def\" "
      "-f '" + ps + "' >'" + out + "' 2>&1";
  std::system(cmd.c_str());
  return read_file(out);
}

struct Render : ::testing::Test {
  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path dir = fs::path(::testing::TempDir()) / ("engrave_render_" + std::to_string(::getpid()));
  void TearDown() override { fs::remove_all(dir); }
  std::string engrave(const std::string& abc_file, int expect_status = 0) {
    fs::create_directories(dir);
    std::string ps = (dir / "out.ps").string();
    std::string cmd = "'" + driver + "' '" + abc_file + "' '" + ps + "' >/dev/null 2>&1";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st));
    // If the shell outlives a crashed driver it exits with 128 plus the signal number, so a crash
    // fails here even when WIFEXITED holds.
    EXPECT_EQ(WEXITSTATUS(st), expect_status);
    return ps;
  }
};

TEST_F(Render, TwoTunesWithTitlesHeadersAndUserPostScript) {
  std::string ps = engrave(fixtures + "two_tunes.abc");
  std::string text = read_file(ps);
  auto problems = dsc_problems(text);
  // The streamed part is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_NE(text.find("/ringbox {dup 0 exch rlineto 0 rlineto} def\n%%EndSetup"), std::string::npos);
  EXPECT_NE(text.find("% --- 1 (First tune (with parentheses)) ---"), std::string::npos);
  EXPECT_NE(text.find("% --- 2 (Second \\\\ tune) ---"), std::string::npos);
  EXPECT_NE(text.find("(First tune \\(with parentheses\\))"), std::string::npos);  // $T
  // The text checks come first so that they run without Ghostscript as well.
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  Rendered r = render(ps, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir / "p1.png"));
  EXPECT_EQ(stack_left(ps, dir), "");
}

TEST_F(Render, HostileTextStillGivesAWellFormedFile) {
  fs::create_directories(dir);
  std::string abc = (dir / "bad.abc").string();
  {
    std::string doc = "%%header \"(((\\\\$F$\x01\"\n%%footer \")\\\\\\\\n$P$\"\n";
    doc += "%%postscript /x 1 def \x01\x02\n%%titlefont \"A B\" 12\n%%textfont Bad{Name 9\n";
    doc += "%%scale nan\n%%pagewidth 1e30\n%%leftmargin -1e30\n%%encoding 3\n\n";
    doc += "X:1\nT:" + std::string(1000, '(') + "\x01\nM:3/0\nL:1/0\nQ:1/0\n";
    doc += "K:C clef=f,,,,,,,,,\nV:A\n%%staves (A B C D E F G H I J K L M N O P Q R)\n\n";
    // The second title is a lone backslash, which would escape the closing parenthesis of a
    // PostScript string if written as it is.
    doc += "X:2\nT:\\\nK:Zz\n";
    std::FILE* f = std::fopen(abc.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(doc.data(), 1, doc.size(), f);
    std::fclose(f);
  }
  std::string ps = engrave(abc);
  auto problems = dsc_problems(read_file(ps));
  EXPECT_TRUE(problems.empty()) << problems.front();
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  Rendered r = render(ps, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(stack_left(ps, dir), "");
}

TEST_F(Render, DriverReportsAFileThatCannotBeCreated) {
  fs::create_directories(dir);
  // The folder "missing" is never created, so the output file cannot be opened.
  std::string cmd = "'" + driver + "' '" + fixtures + "two_tunes.abc' '" +
                    (dir / "missing" / "out.ps").string() + "' >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  EXPECT_EQ(WEXITSTATUS(st), 1);
}

}  // namespace

// Whole documents whose music is set in sections: before a %%staves line of
// the body, and with copy voices of a staves list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engraver/engrave.h"
#include "engraver/render_lines.h"
#include "engraver/run_state.h"
#include "tests/engraver/msg_capture.h"
#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"
#include "tests/engraver/text/spans.h"

namespace {

struct Sections : ::testing::Test {
  MsgCapture cap;
  EngraverRun run;
  TempFiles temp;
  std::string ps = temp("sections.ps");
  std::string dump;

  Sections() { set_layout_dump_target(&dump); }
  ~Sections() override { set_layout_dump_target(nullptr); }

  // Engraves abc; Ghostscript must render it with no message.
  std::string engrave(const std::string& abc) {
    EXPECT_EQ(engrave_abc_in(run, abc.c_str(), ps.c_str()), engrave_ok);
    std::string text = read_file(ps);
    auto problems = dsc_problems(text);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(text.find("nan"), std::string::npos);
    expect_clean_render(ps, temp);
    return text;
  }
  // The staff count of each line the layout set, in order.
  std::vector<int> staves_per_line() const {
    std::vector<int> out;
    for (size_t p = dump.find("line "); p != std::string::npos; p = dump.find("\nline ", p + 1)) {
      size_t colon = dump.find(':', p);
      size_t staff = dump.find(" staff", p);
      int n = 0;
      if (staff < colon)
        for (size_t q = staff + 6; q < colon && dump[q] != ';'; ++q) n += dump[q] == ' ';
      out.push_back(n);
    }
    return out;
  }
};

TEST_F(Sections, StavesListWithACopyVoiceRenders) {
  engrave("X:1\nL:1/8\n%%staves [1 2 1]\nK:G\nV:1\nGABc d2e2|g4 d4|\nV:2 clef=bass\nG,2B,2 D2G,2|D8|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  EXPECT_EQ(staves_per_line(), std::vector<int>{3});
  EXPECT_NE(dump.find(" 31:1@"), std::string::npos) << dump;  // the copy voice's notes
}

// A body title keeps the staves and their copy voice.
TEST_F(Sections, CopyVoiceStaysAfterABodyTitle) {
  engrave("X:1\nL:1/8\n%%staves [1 2 1]\nK:C\nV:1\ncdef gabc'|\nV:2\nC8|\nT:Two\nV:1\nc'bag fedc|\nV:2\nC8|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  EXPECT_EQ(staves_per_line(), (std::vector<int>{3, 3}));
}

// The music before a %%staves line of the body keeps the staves it was read with.
TEST_F(Sections, BodyStavesLineSetsTheMusicBeforeIt) {
  engrave("X:1\nL:1/8\nK:C\nV:1\ncdef gabc'|\n%%staves [1 2]\nV:1\nc'bag fedc|\nV:2\nC8|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  EXPECT_EQ(staves_per_line(), (std::vector<int>{1, 2}));
}

// A margin line of the body sets the music before it at the old width.
TEST_F(Sections, BodyMarginLineSetsTheMusicBeforeIt) {
  std::string music;
  for (int i = 0; i < 6; ++i) music += "cdef gabc'|c'bag fedc|";
  engrave("X:1\nL:1/8\nK:C\n" + music + "\n%%leftmargin 8cm\n" + music + "\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  // The first line of each section is justified to the width of its time.
  std::vector<double> widths;
  for (size_t p = dump.find("line 1 "); p != std::string::npos; p = dump.find("\nline 1 ", p + 1))
    widths.push_back(std::atof(dump.c_str() + dump.find(" width ", p) + 7));
  ASSERT_EQ(widths.size(), 2u) << dump;
  EXPECT_GT(widths[0], widths[1] + 150);
}

// Each page holds the music written before and after its break.
TEST_F(Sections, BodyNewPageSetsTheMusicBeforeIt) {
  std::string text = engrave("X:1\nL:1/8\nK:C\ncdef gabc'|\n%%newpage\nc'bag fedc|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  size_t page2 = text.find("%%Page: 2 2");
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(text.find(" staff\n"), page2);
  EXPECT_NE(text.find(" staff\n", page2), std::string::npos);
}

// A %%postscript line of the body goes into the music where it stands.
TEST_F(Sections, BodyPostScriptLineIsAFormatChangeInTheMusic) {
  engrave("X:1\nL:1/8\nK:C\ncdef gabc'|\n%%postscript /lirn_mark 1 def\nc'bag fedc|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  size_t bar = dump.find(" 0:3@"), format = dump.find(" 0:13@"), next_note = dump.find(" 0:1@", format);
  ASSERT_NE(format, std::string::npos) << dump;
  EXPECT_LT(bar, format);
  EXPECT_NE(next_note, std::string::npos);
  EXPECT_EQ(staves_per_line().size(), 1u);
}

}  // namespace

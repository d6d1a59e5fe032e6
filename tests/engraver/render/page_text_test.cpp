// Texts Ghostscript finds on engraved pages: measure numbers over the
// sections of a tune, voice names, the rhythm of a bagpipe tune, converted
// headers and footers; and a page whose margins stay on the paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/engraver/msg_capture.h"
#include "tests/engraver/render/engrave_check.h"

namespace {

struct PageText : ::testing::Test {
  MsgCapture cap;
  TempFiles temp;
  std::string ps = temp("page_text.ps");
  std::vector<Span> spans;

  // Engraves abc, which Ghostscript must render without a word, and reads
  // the texts of its pages.
  void engrave(const std::string& abc) {
    cap.clear();
    engrave_checked(abc, ps, temp);
    spans = have_gs() ? spans_of(ps, temp) : std::vector<Span>{};
  }
  // The numbers on the pages in their order (the meters are drawn as C).
  std::vector<int> numbers() const {
    std::vector<int> v;
    for (const Span& s : spans) {
      bool digits = !s.text.empty();
      for (char c : s.text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
      if (digits) v.push_back(std::stoi(s.text));
    }
    return v;
  }
  std::string texts() const {
    std::string all;
    for (const Span& s : spans) all += "[" + s.text + "]";
    return all;
  }
};

std::string measures(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "cdef gabc|";
  return s + "\n";
}

// Whatever sets the music between them, a tune's measures are numbered from
// its first to its last: the second half's lines go on from 17.
TEST_F(PageText, MeasureNumbersRunOnOverEverySection) {
  std::string eps = temp("box.eps");
  {
    FILE* f = std::fopen(eps.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n0 0 moveto 20 20 lineto stroke\n", f);
    std::fclose(f);
  }
  const std::string breaks[] = {
      "%%text Between",      "T:Second part", "%%center Between", "%%sep",
      "%%vskip 1cm",         "%%newpage",     "%%multicol start\n%%multicol end",
      "%%staves 1",          "%%leftmargin 3cm", "%%EPS " + eps,
  };
  for (const std::string& b : breaks) {
    SCOPED_TRACE(b);
    engrave("X:1\nT:Numbers\nM:C\nL:1/8\nK:C\n" + measures(16) + b + "\n" + measures(16));
    EXPECT_TRUE(cap.all().empty()) << cap.all().front();
    if (spans.empty()) continue;
    std::vector<int> n = numbers();
    ASSERT_GE(n.size(), 2u) << texts();
    for (size_t i = 1; i < n.size(); ++i) EXPECT_GT(n[i], n[i - 1]) << texts();
    EXPECT_NE(std::find(n.begin(), n.end(), 17), n.end()) << texts();
    EXPECT_LE(n.back(), 32) << texts();
  }
}

// The first measure takes the format's number; a set number holds for the
// measure after its bar.
TEST_F(PageText, MeasureNumbersFromTheFormatAndFromSetNumbers) {
  engrave("X:1\nT:Numbers\nM:C\nL:1/8\n%%measurefirst 17\nK:C\n" + measures(2) + "%%setbarnb 50\n" +
          measures(1) + "%%text Fifty\n" + measures(1));
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  if (spans.empty()) return;
  EXPECT_EQ(numbers(), (std::vector<int>{17, 50})) << texts();
}

// Each staff shows the names of all its voices, one under the other, eight
// lines at most, centred left of the staves.
TEST_F(PageText, EveryVoiceOfAStaffIsNamed) {
  engrave("X:1\nT:Choir\nM:C\nL:1/4\n%%staves (S A) (T B)\nK:C\n"
          "V:S name=\"Soprano\"\nV:A name=\"Alto\\nsecond\"\n"
          "V:T name=\"Tenor\" clef=bass\nV:B name=\"Aa\\nBb\\nCc\\nDd\\nEe\\nFf\\nGg\\nHh\" clef=bass\n"
          "V:S\nc d e f|\nV:A\nG A B c|\nV:T\nC D E F|\nV:B\nC, D, E, F,|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  if (spans.empty()) return;
  const Span* soprano = find_span(spans, "Soprano");
  const Span* alto = find_span(spans, "Alto");
  const Span* second = find_span(spans, "second");
  const Span* tenor = find_span(spans, "Tenor");
  ASSERT_TRUE(soprano && alto && second && tenor) << texts();
  EXPECT_LT(soprano->y, alto->y);
  EXPECT_LT(alto->y, second->y);
  EXPECT_NEAR((alto->x0 + alto->x1) / 2, (soprano->x0 + soprano->x1) / 2, 1.5);
  // Tenor and the first seven lines of the bass's name: eight lines.
  const Span* above = tenor;
  for (const char* line : {"Aa", "Bb", "Cc", "Dd", "Ee", "Ff", "Gg"}) {
    const Span* s = find_span(spans, line);
    ASSERT_TRUE(s) << line << texts();
    EXPECT_LT(above->y, s->y) << line;
    above = s;
  }
  EXPECT_FALSE(find_span(spans, "Hh")) << texts();
}

// A bagpipe tune shows its rhythm at the left under the title, unless the
// info line shows it at the right.
TEST_F(PageText, BagpipeTunesShowTheirRhythmAtTheLeft) {
  struct Case {
    const char* format;
    const char* key;
    int where;  // 0 none, 1 left, 2 right
  } cases[] = {{"", "HP", 1}, {"", "Hp", 1}, {"", "D", 0}, {"%%infoline 1\n", "HP", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    engrave(std::string("X:1\nT:Pipes\nR:Reel\nM:C\nL:1/8\n") + c.format + "K:" + c.key + "\n{g}A2B2 c2d2|\n");
    EXPECT_TRUE(cap.all().empty()) << cap.all().front();
    if (spans.empty()) continue;
    const Span* title = find_span(spans, "Pipes");
    const Span* rhythm = find_span(spans, "Reel");
    ASSERT_TRUE(title) << texts();
    if (c.where == 0) {
      EXPECT_FALSE(rhythm) << texts();
      continue;
    }
    ASSERT_TRUE(rhythm) << texts();
    EXPECT_GT(rhythm->y, title->y);
    if (c.where == 1) EXPECT_LT(rhythm->x0, 60) << texts();
    else EXPECT_GT(rhythm->x1, 500) << texts();
  }
}

// Accents and escapes of header, footer and the tune title in them come out
// as in titles.
TEST_F(PageText, HeadersAndFootersAreConvertedAsTitles) {
  engrave("%%header \"Caf\\'e\t$T\t\\(x\\)\"\n%%footer \"r\\^ole \\\\ $P\"\n\n"
          "X:1\nT:Cr\\`eme\nK:C\ncdef|\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  if (spans.empty()) return;
  for (const char* t : {"Caf&#xe9;", "Cr&#xe8;me", "(x)", "r&#xf4;le \\ 1"})
    EXPECT_TRUE(find_span(spans, t)) << t << texts();
  // The header's $T and the title itself.
  int cremes = 0;
  for (const Span& s : spans) cremes += s.text == "Cr&#xe8;me";
  EXPECT_EQ(cremes, 2) << texts();
}

// Margins below 0 are refused: the music stays inside the default margins.
TEST_F(PageText, NegativeMarginsAreRefused) {
  engrave("X:1\nT:Margins\n%%leftmargin -1000\n%%rightmargin -3cm\nM:C\nL:1/8\nK:C\n" + measures(12));
  EXPECT_TRUE(cap.has("Bad value for 'leftmargin'"));
  EXPECT_TRUE(cap.has("Bad value for 'rightmargin'"));
  if (!have_gs()) return;
  std::string box = temp("box.txt");
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' 2>'" + box + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string b = read_file(box);
  size_t at = b.find("%%HiResBoundingBox:");
  ASSERT_NE(at, std::string::npos) << b;
  ASSERT_EQ(std::sscanf(b.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  EXPECT_GE(x0, 28.35 - 2);
  EXPECT_LE(x1, 612 - 36.855 + 2);
}

}  // namespace

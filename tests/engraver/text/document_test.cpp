// Whole ABC documents of text: headings, text blocks, words, history and
// EPS files, engraved and rendered by Ghostscript.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "engraver/engrave.h"
#include "engraver/run_state.h"
#include "tests/engraver/msg_capture.h"
#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"
#include "tests/engraver/text/spans.h"

namespace {

// Engraves complete ABC documents and checks the order and place of their texts, music, EPS files
// and pages. Every test goes through engrave, which demands success, a sound document structure
// and a silent Ghostscript run before it returns the PostScript. Tests then search that text, the
// captured messages, or the positions found by Ghostscript. The run state and output path are
// shared by all engravings of one test, so each one overwrites the file of the one before.
struct TextDocument : ::testing::Test {
  MsgCapture cap;
  EngraverRun run;
  TempFiles temp;
  std::string ps = temp("doc.ps");

  // Engraves abc; checks that Ghostscript renders the file with no message.
  std::string engrave(const std::string& abc) {
    EXPECT_EQ(engrave_abc_in(run, abc.c_str(), ps.c_str()), engrave_ok);
    std::string text = read_file(ps);
    EXPECT_EQ(text.find('\x01'), std::string::npos);
    auto problems = dsc_problems(text);
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    expect_clean_render(ps, temp);
    return text;
  }
};

TEST_F(TextDocument, TitlesTextsWordsAndHistoryLandInOrder) {
  std::string eps = temp("box.eps");
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before engraving reads it.
  std::ofstream(eps) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n"
                        "%%Page: 1 1\n"
                        "10 20 moveto 100 0 rlineto 0 50 rlineto -100 0 rlineto closepath stroke\n"
                        "gsave showpage\n%%EOF\n";
  std::string abc =
      "%%writehistory 1\n"
      "%%text before the tune\n\n"
      "X:1\nT:Main title\nT:Second title\nC:Someone\nO:Somewhere\nB:A book\n"
      "H:First history line\nsecond history line\nN:A note\nM:4/4\nK:C\n"
      "%%center centred words\n"
      "%%begintext justify\n%%one two three four five six seven eight nine ten eleven twelve\n"
      "%%endtext\n"
      "%%sep\n%%vskip 20\n"
      "%%EPS " + eps + "\n"
      "%%EPS /no/such/file.eps\n"
      "T:Part two\n"
      "W:1. first verse\nW:\nW:2. second verse\n\n";
  std::string text = engrave(abc);
  EXPECT_TRUE(cap.has("No such file: /no/such/file.eps (line 22)"));
  EXPECT_NE(text.find("%start EPS file '" + eps + "'"), std::string::npos);
  // The lower left corner of the bounding box, 10 20, is moved to the origin.
  EXPECT_NE(text.find("-10.00 -20.00 T\n"), std::string::npos);
  EXPECT_NE(text.find("sep0\n"), std::string::npos);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  auto spans = spans_of(ps, temp);
  std::vector<std::string> order = {"before the tune", "Main title", "Second title", "Someone",
                                    "centred words", "one two", "Part two", "first verse",
                                    "Book: A book", "First history line", "second history line"};
  // Starts below any position on the page, so the first text passes. The book and history fields
  // stand in the header but are expected last, after the words.
  double y = -1;
  for (const std::string& o : order) {
    const Span* s = find_span(spans, o);
    ASSERT_TRUE(s) << o;
    EXPECT_GT(s->y, y) << o;  // each lower on the page than the one before
    y = s->y;
  }
  const Span* c = find_span(spans, "Someone");
  EXPECT_NE(c->text.find("(Somewhere)"), std::string::npos);
}

struct BadEps {
  // The message is a printf format whose single %s takes the path, as temporary names are known
  // only at run time.
  const char* what;
  std::string path;
  const char* message;
};

// Each text of the body comes after the music before it in the file: a
// subtitle, then a text line, each with one staff of music above it.
TEST_F(TextDocument, MusicIsSetBetweenTheBodyTextsInFileOrder) {
  std::string abc =
      "X:1\nT:Part one\nM:3/4\nL:1/8\nK:G\n"
      "GABc d2|e2 d2 B2|G6|\n"
      "T:Part two\nK:F\n"
      "FGAB c2|A2 F2 C2|F6|\n"
      "%%text after the music\n";
  std::string text = engrave(abc);
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  // Two sections of music: two systems, each written before the next text.
  size_t title2 = text.find("(Part two)"), after = text.find("(after the music)");
  ASSERT_NE(title2, std::string::npos);
  ASSERT_NE(after, std::string::npos);
  // The second search starts at the subtitle and so finds the second staff. A missing staff gives
  // npos, the largest size_t, which fails the comparisons below.
  size_t staff1 = text.find(" staff\n"), staff2 = text.find(" staff\n", title2);
  EXPECT_LT(staff1, title2);
  EXPECT_LT(staff2, after);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  auto spans = spans_of(ps, temp);
  const Span* one = find_span(spans, "Part one");
  const Span* two = find_span(spans, "Part two");
  const Span* last = find_span(spans, "after the music");
  ASSERT_TRUE(one && two && last);
  ASSERT_LT(one->y, two->y);
  ASSERT_LT(two->y, last->y);
  int between[3] = {0, 0, 0};
  // Sorts each long rule by height: above the subtitle, between it and the last text, or below
  // that. One staff is five rules, so 5, 5 and 0 mean one system in each of the first two parts.
  for (double y : long_rules_of(ps, temp)) ++between[y < two->y ? 0 : y < last->y ? 1 : 2];
  EXPECT_EQ(between[0], 5) << "staff lines between the title and the subtitle";
  EXPECT_EQ(between[1], 5) << "staff lines between the subtitle and the text";
  EXPECT_EQ(between[2], 0) << "staff lines after the text";
}

TEST_F(TextDocument, EpsFilesThatCannotBeIncludedAreReported) {
  std::string nobox = temp("nobox.eps");
  std::ofstream(nobox) << "%!PS\n0 0 moveto\n";
  std::string notps = temp("notps.eps");
  // Has a bounding box but no %! line at the start, the reverse of the file above; both get the
  // same message.
  std::ofstream(notps) << "%%BoundingBox: 0 0 10 10\n";
  std::string fifo = temp("fifo.eps");
  ::mkfifo(fifo.c_str(), 0600);
  // Opening a pipe with no writer would block and /dev/zero never ends, so a test that returns at
  // all shows that neither was read through.
  const BadEps cases[] = {
      {"no bounding box", nobox, "No bounding box in '%s' (line 3)"},
      {"not PostScript", notps, "No bounding box in '%s' (line 3)"},
      {"a pipe", fifo, "No such file: %s (line 3)"},
      {"a folder", "/tmp", "No such file: %s (line 3)"},
      {"a device", "/dev/zero", "No such file: %s (line 3)"},
  };
  for (const BadEps& b : cases) {
    // Cleared so that each case is judged by its own messages. The engraving must still succeed,
    // since engrave expects engrave_ok even for these files.
    cap.clear();
    std::string text = engrave("X:1\nK:C\n%%EPS " + b.path + "\n\n");
    char expect[512];
    std::snprintf(expect, sizeof expect, b.message, b.path.c_str());
    EXPECT_TRUE(cap.has(expect)) << b.what;
    EXPECT_EQ(text.find("%start EPS"), std::string::npos) << b.what;
  }
}

TEST_F(TextDocument, BlockMessages) {
  engrave("X:1\nK:C\n%%begintext sideways\n%%a line\n%%endtext\n%%multicol new\n"
          "%%multicol end\n%%multicol sideways\n\n");
  // Each bad line is reported with its own number and the export carries on, so one document
  // yields all four messages.
  EXPECT_TRUE(cap.has("Bad argument for begintext: sideways (line 3)"));
  EXPECT_TRUE(cap.has("%%multicol new without start (line 6)"));
  EXPECT_TRUE(cap.has("%%multicol end without start (line 7)"));
  EXPECT_TRUE(cap.has("Unknown keyword 'sideways' in %%multicol (line 8)"));
}

TEST_F(TextDocument, MultiColumnsShareTheirTop) {
  engrave("X:1\nK:C\n%%multicol start\n%%text left one\n%%text left two\n%%text left three\n"
          "%%multicol new\n%%leftmargin 10cm\n%%text right one\n%%multicol end\n%%text after\n\n");
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  auto spans = spans_of(ps, temp);
  const Span* l1 = find_span(spans, "left one");
  const Span* l3 = find_span(spans, "left three");
  const Span* r1 = find_span(spans, "right one");
  const Span* after = find_span(spans, "after");
  ASSERT_TRUE(l1 && l3 && r1 && after);
  EXPECT_NEAR(r1->y, l1->y, 1);
  // 10 cm is about 283 points, which puts the right column well over 100 points beyond the left
  // one.
  EXPECT_GT(r1->x0, l1->x0 + 100);
  // The text after the columns has to clear the longer one, here the left with its three lines.
  EXPECT_GT(after->y, l3->y);
  EXPECT_NEAR(after->x0, l1->x0, 1);  // margins restored
}

// The music of the first column is set before the second column starts.
TEST_F(TextDocument, MultiColumnsOfMusicStandSideBySide) {
  // The two 11 cm margins add up to 22 cm, more than an A4 or Letter page is wide, so the second
  // column has room only if the first one's right margin is dropped at "new".
  engrave("X:1\nL:1/8\nK:C\n%%multicol start\n%%rightmargin 11cm\ncdef gabc'|\n"
          "%%multicol new\n%%leftmargin 11cm\nc'bag fedc|\n%%multicol end\n%%text after\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  std::vector<double> left = long_rules_of(ps, temp, 0, 0.5), right = long_rules_of(ps, temp, 0.5, 1);
  EXPECT_EQ(left.size(), 5u);
  // Equal lists mean that each staff line has the same height in both halves of the page.
  EXPECT_EQ(left, right);
}

TEST_F(TextDocument, NewPageStartsAPageAndSetsItsNumber) {
  std::string text = engrave("X:1\nK:C\n%%text one\n%%newpage 7\n%%text two\n\n");
  EXPECT_EQ(count_of(text, "%%Page: "), 2);
  EXPECT_EQ(run.page_number, 8);  // page 7 done, the next one is 8
  // The page comment counts pages from 1 in file order, so the second page is 2 there, whatever
  // number %%newpage set.
  EXPECT_GT(text.find("(two)"), text.find("%%Page: 2 2"));
}

}  // namespace

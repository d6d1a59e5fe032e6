// Tune headings, paragraphs, words and history written into a real document,
// rendered by Ghostscript and located with its text extraction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engraver/engraving.h"
#include "engraver/text_blocks.h"
#include "tests/engraver/msg_capture.h"
#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/text/spans.h"

namespace {

// Writes tune headings, paragraphs, words and history straight through the text block functions
// into a PostScript file, without parsing any ABC. A test fills e->info or the text lists, calls
// open, writes its blocks and calls finish, which closes the file and returns its text. Checks on
// that text run everywhere; checks on positions need Ghostscript and are skipped without it.
// Positions are in page points with y growing downwards, so a greater y means lower on the page.
struct Blocks : ::testing::Test {
  MsgCapture cap;
  EngraverRun run;
  Messages msg;
  TempFiles temp;
  // Members are initialised in the order they are declared, so temp has to stand before path.
  // Destruction runs the other way, so e goes before the run it was made from.
  std::string path = temp("blocks.ps");
  std::unique_ptr<Engraving> e;

  Blocks() {
    // The defaults come first because apply_fixed_options then changes values in the same format.
    default_format(run.format, run.fonts, msg);
    apply_fixed_options(run.format);
    run.started = true;
    e = std::make_unique<Engraving>(run);
  }
  // ASSERT_TRUE needs a function returning void, and a failure leaves just this function: the
  // calling test goes on.
  void open() { ASSERT_TRUE(e->out.open(path.c_str())); }
  // Ends the document; checks that Ghostscript renders it cleanly.
  std::string finish() {
    // The file is read back after flush and close, so that buffered output is in it.
    e->out.flush();
    EXPECT_TRUE(e->out.close());
    std::string ps = read_file(path);
    expect_clean_render(path, temp);
    return ps;
  }
  // Writes the W: lines as a words block; the text runs Ghostscript finds.
  std::vector<Span> words_block(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) add_text_line(*e, l, list_words);
    open();
    write_words(*e);
    finish();
    // Without Ghostscript the list is empty, so a caller has to skip before it asserts that a span
    // exists.
    return have_gs() ? spans_of(path, temp) : std::vector<Span>{};
  }
  const FormatParams& f() const { return run.format; }
  double left() const { return f().leftmargin; }
  double right() const { return f().page_width() - f().rightmargin; }
};

TEST_F(Blocks, HeadingCentresTheTitleAndAlignsComposersRight) {
  e->info.reference = "7";
  e->info.titles = {"Morning (in G)", "a subtitle"};
  e->info.composers = {"First Composer", "Second Composer"};
  e->info.origin = "Here";
  run.format.withxrefs = 1;
  run.format.titlecaps = 1;
  open();
  write_tune_heading(*e);
  std::string ps = finish();
  // The number comes from withxrefs and the capitals from titlecaps. Parentheses in the title are
  // escaped, as a bare unbalanced one would break the PostScript string.
  EXPECT_NE(ps.find("(7.  MORNING \\(IN G\\)) "), std::string::npos);
  EXPECT_NE(ps.find("(Second Composer \\(Here\\)) lshow"), std::string::npos);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  auto spans = spans_of(path, temp);
  const Span* t = find_span(spans, "7.");
  ASSERT_TRUE(t);
  // The midpoint of the run is compared, which holds for any title width. The subtitle below
  // starts at the left margin instead.
  EXPECT_NEAR((t->x0 + t->x1) / 2, (left() + right()) / 2, 3);
  const Span* sub = find_span(spans, "A SUBTITLE");
  ASSERT_TRUE(sub);
  EXPECT_NEAR(sub->x0, left(), 2);
  EXPECT_GT(sub->y, t->y);
  const Span* c1 = find_span(spans, "First Composer");
  const Span* c2 = find_span(spans, "Second Composer");
  ASSERT_TRUE(c1 && c2);
  EXPECT_NEAR(c1->x1, right(), 2);
  EXPECT_NEAR(c2->x1, right(), 2);
  EXPECT_GT(c2->y, c1->y);
}

// Words enough for several lines of a paragraph.
std::string words(int n) {
  // One round of the ten words takes 51 bytes with its spaces, so words(100) is 10 * 51 - 1 = 509
  // bytes; no space follows the last word.
  static const char* const w[] = {"lorem", "a", "tune", "of", "the", "morning", "went",
                                  "slowly", "over", "hills"};
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += w[i % 10];
  }
  return s;
}

TEST_F(Blocks, ParagraphsInEveryMode) {
  open();
  add_paragraph_line(*e, words(100), text_justify);
  // No end_paragraph stands between the two calls, so both texts belong to one justified
  // paragraph.
  add_paragraph_line(*e, words(50), text_justify);
  end_paragraph(*e, text_justify, true);
  add_paragraph_line(*e, "ragged " + words(150), text_fill);
  end_paragraph(*e, text_fill, true);
  add_paragraph_line(*e, "centred line", text_center);
  end_paragraph(*e, text_center, true);
  add_paragraph_line(*e, "as written", text_obeylines);
  add_paragraph_line(*e, "second as written", text_obeylines);
  end_paragraph(*e, text_obeylines, true);
  add_paragraph_line(*e, "never shown", text_skip);
  std::string ps = finish();
  EXPECT_EQ(ps.find("never shown"), std::string::npos);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  auto spans = spans_of(path, temp);
  // The justified lines: every one but the last reaches the right edge.
  std::vector<const Span*> just, ragged;
  const Span* centred = find_span(spans, "centred line");
  // find_span matches the start of a run, so this does not pick up "second as written".
  const Span* obey = find_span(spans, "as written");
  const Span* obey2 = find_span(spans, "second as written");
  ASSERT_TRUE(centred && obey && obey2);
  for (const Span& s : spans) {
    // Runs above the centred line count as justified until the one holding "ragged" appears. From
    // then on ragged is no longer empty, and the rest go there.
    if (s.y < centred->y && s.text.find("ragged") == std::string::npos && ragged.empty())
      just.push_back(&s);
    else if (s.y < centred->y)
      ragged.push_back(&s);
  }
  // At least three lines each, so that the loops below have something to check and back() is
  // valid.
  ASSERT_GE(just.size(), 3u);
  ASSERT_GE(ragged.size(), 3u);
  for (size_t i = 0; i + 1 < just.size(); ++i) {
    EXPECT_NEAR(just[i]->x0, left(), 1.5);
    EXPECT_NEAR(just[i]->x1, right(), 3) << just[i]->text;
    if (i) {
      EXPECT_GT(just[i]->y, just[i - 1]->y);
    }
  }
  EXPECT_LT(just.back()->x1, right() - 20);
  bool uneven = false;
  for (const Span* s : ragged) {
    EXPECT_NEAR(s->x0, left(), 1.5);
    EXPECT_LE(s->x1, right() + 1);
    // One line ending more than 8 points short is enough to show that filled text is not stretched
    // to the edge.
    if (s->x1 < right() - 8) uneven = true;
  }
  EXPECT_TRUE(uneven);
  EXPECT_NEAR((centred->x0 + centred->x1) / 2, (left() + right()) / 2, 3);
  EXPECT_NEAR(obey->x0, left(), 1.5);
  EXPECT_GT(obey2->y, obey->y);
}

TEST_F(Blocks, AHundredKilobyteParagraphIsSetInPieces) {
  open();
  // 1600 rounds of 51 bytes less the last space give 81599 bytes, more than the 65535 that a
  // PostScript string can hold, so one string cannot take it.
  std::string w = words(16000);  // about 100 KB
  // Fed as 408 pieces of up to 200 bytes, cut without regard to word ends.
  for (size_t p = 0; p < w.size(); p += 200) add_paragraph_line(*e, w.substr(p, 200), text_justify);
  end_paragraph(*e, text_justify, true);
  std::string ps = finish();
  EXPECT_GE(count_of(ps, " P2\n"), 2);
  // No PostScript string of the paragraph passes the limit.
  size_t start = 0;
  while ((start = ps.find("0 0 M (", start)) != std::string::npos) {
    size_t end = ps.find(" P2\n", start);
    if (end == std::string::npos) break;
    // The distance also counts the 7 bytes of "0 0 M (", so the string itself is shorter still.
    // Moving start to end makes each round advance.
    EXPECT_LT(end - start, 65000u);
    start = end;
  }
}

TEST_F(Blocks, ShortWordsGoInTwoColumns) {
  auto spans = words_block({"1. first verse", "goes on", "", "2. second verse", "goes on", "",
                            "3. third verse", "goes on"});
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  // Half the text width in unscaled units. With a width of 500 and a scale of 1, g is 250: the
  // second verse has its number ending at 270 and its text at 275, the third at 170 and 175.
  double g = (right() - left()) / f().scale / 2;
  const Span* v1 = find_span(spans, "first verse");
  const Span* v2 = find_span(spans, "second verse");
  const Span* v3 = find_span(spans, "third verse");
  const Span* n3 = find_span(spans, "3.");
  ASSERT_TRUE(v1 && v2 && v3 && n3);
  // Two separators: the left column takes one verse, the right the others;
  // past its last separator the right column moves in to 0.6 of the half width.
  const Span* n2 = find_span(spans, "2.");
  ASSERT_TRUE(n2);
  EXPECT_NEAR(v1->x0, left() + (45 + 5) * f().scale, 2);
  EXPECT_NEAR(v2->x0, left() + (g + 20 + 5) * f().scale, 2);
  EXPECT_NEAR(n2->x1, left() + (g + 20) * f().scale, 2);
  EXPECT_NEAR(v2->y, v1->y, 1);  // the right column shares the left one's baselines
  EXPECT_NEAR(v3->x0, left() + (0.6 * g + 20 + 5) * f().scale, 2);
  EXPECT_NEAR(n3->x1, left() + (0.6 * g + 20) * f().scale, 2);
  EXPECT_GT(v3->y, v2->y);
}

TEST_F(Blocks, LongWordsStayInOneColumn) {
  auto spans = words_block({"1. " + words(30), "", "2. second"});
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  const Span* v2 = find_span(spans, "second");
  ASSERT_TRUE(v2);
  // The same 45 + 5 offset as a left column verse; in a right column the text would start at g +
  // 25.
  EXPECT_NEAR(v2->x0, left() + 50 * f().scale, 2);
}

TEST_F(Blocks, HistoryListsItsFieldsInOrder) {
  run.format.writehistory = 1;
  e->info.book = "The Book";
  e->info.source = "Src";
  add_text_line(*e, "disc one", list_discography);
  add_text_line(*e, "a note", list_notes);
  add_text_line(*e, "second note", list_notes);
  add_text_line(*e, "by hand", list_transcription);
  add_text_line(*e, "old story", list_history);
  open();
  write_history(*e);
  std::string ps = finish();
  std::vector<std::string> order = {"(Book: The Book)", "(Source: Src)", "(Discography:  disc one)",
                                    "(Notes:  a note)", "20 0 M (second note)",
                                    "(Transcription:  by hand)", "(old story)"};
  size_t at = 0;
  for (const std::string& s : order) {
    size_t p = ps.find(s, at);
    EXPECT_NE(p, std::string::npos) << s;
    // A missing entry leaves the position alone, so the entries after it are still checked in
    // order.
    if (p != std::string::npos) at = p;
  }
}

}  // namespace

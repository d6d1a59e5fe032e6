// Tunes with lyrics engraved whole: Ghostscript renders them cleanly, its
// text extraction finds the syllables under their notes and in order, and a
// two-staff system makes room for the lyrics between its staves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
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

struct Engraved {
  MsgCapture cap;
  TempFiles temp;
  std::string path = temp("lyrics.ps");
  std::string dump;  // the layout dump of every line
  std::string ps;

  explicit Engraved(const std::string& abc) {
    EngraverRun run;
    set_layout_dump_target(&dump);
    EXPECT_EQ(engrave_abc_in(run, abc.c_str(), path.c_str()), 0);
    set_layout_dump_target(nullptr);
    ps = read_file(path);
    auto problems = dsc_problems(ps);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ps.find("nan"), std::string::npos);
    expect_clean_render(path, temp);
  }
  // x of the notes (type 1) of voice v in the dump's first line.
  std::vector<float> note_x(int v) const {
    std::vector<float> xs;
    std::istringstream in(dump.substr(dump.find(':', dump.find("staff")) + 1));
    std::string item;
    while (in >> item && item != "line") {
      int voice = -1, type = -1;
      float x = 0;
      if (std::sscanf(item.c_str(), "%d:%d@%f", &voice, &type, &x) == 3 && voice == v && type == 1)
        xs.push_back(x);
    }
    return xs;
  }
  // The staves' y of the first line.
  std::vector<float> staff_y() const {
    std::vector<float> ys;
    std::istringstream in(dump.substr(dump.find("staff") + 5));
    float y;
    while (in >> y) ys.push_back(y);
    return ys;
  }
};

const char* two_verses =
    "X:1\nT:Evening\nM:3/4\nL:1/8\nK:G\n"
    "G2 AB c2|d4 B2|c2 A2 F2|G4 z2|\n"
    "w:Eve-ning falls a-cross the hill, rest_ now,\n"
    "w:Stars a-wake a-bove | the wood, \\\n"
    "w:the night\n";

const char* verse1[] = {"Eve", "ning", "falls", "a", "cross", "the", "hill,", "rest", "now,"};
const char* verse2[] = {"Stars", "a", "wake", "a", "bove", "the", "wood,", "the", "night"};
// The note each syllable of verse 2 sits on ('|' skips the rest of bar 2).
const int verse2_notes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};

}  // namespace

TEST(LyricsRender, TwoVersesSitUnderTheirNotesInOrder) {
  Engraved e(two_verses);
  EXPECT_TRUE(e.cap.all().empty()) << e.cap.all().front();
  EXPECT_NE(e.ps.find(" whf "), std::string::npos);
  EXPECT_NE(e.ps.find(" wln"), std::string::npos);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  std::vector<Span> spans = spans_of(e.path, e.temp);
  std::vector<float> notes = e.note_x(0);
  ASSERT_EQ(notes.size(), 10u);
  // Page x of a note from its syllable: the syllable hangs left of the note
  // by 0.4 of its width and two spaces (at most 20), in music units.
  size_t at = e.ps.find(" dup scale\n", e.ps.find("%%Page:"));
  ASSERT_NE(at, std::string::npos);
  const float scale = std::stof(e.ps.substr(e.ps.rfind('\n', at) + 1)), space = 0.25f * 13 * 1.05f;
  auto note_of = [&](const Span& s) {
    float w = static_cast<float>(s.x1 - s.x0) / scale;
    return static_cast<float>(s.x0) + scale * std::min(0.4f * (w + 2 * space), 20.0f);
  };
  auto check_verse = [&](const char* const* syllables, size_t n, const int* on_note) -> double {
    std::vector<const Span*> found;
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
      const Span* hit = nullptr;
      for (size_t k = from; k < spans.size() && !hit; ++k)
        if (spans[k].text == syllables[i]) {
          hit = &spans[k];
          from = k + 1;
        }
      EXPECT_TRUE(hit) << syllables[i];
      if (!hit) return 0;
      found.push_back(hit);
    }
    for (size_t i = 1; i < n; ++i) {
      EXPECT_NEAR(found[i]->y, found[0]->y, 0.5) << syllables[i];
      EXPECT_GT(found[i]->x0, found[i - 1]->x0) << syllables[i];
      float want = scale * (notes[static_cast<size_t>(on_note[i])] - notes[static_cast<size_t>(on_note[0])]);
      EXPECT_NEAR(note_of(*found[i]) - note_of(*found[0]), want, 1.5) << syllables[i];
    }
    return found[0]->y;
  };
  const int verse1_notes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
  double y1 = check_verse(verse1, std::size(verse1), verse1_notes);
  double y2 = check_verse(verse2, std::size(verse2), verse2_notes);
  // The second verse 1.1 x the vocal font size lower.
  EXPECT_NEAR(y2 - y1, scale * 1.1 * 13, 0.5);
}

TEST(LyricsRender, TheStavesOfASystemMoveApartForLyrics) {
  const std::string head = "X:1\nT:Duet\nM:4/4\nL:1/4\n%%staves [1 2]\nK:C\n";
  const std::string music = "V:1\ncdef|gabc'|\n";
  const std::string words = "w:one two three four five six se-ven\nw:a b c d e f g h\n";
  const std::string lower = "V:2 clef=bass\nC,D,E,F,|G,A,B,C|\n";
  Engraved plain(head + music + lower);
  Engraved sung(head + music + words + lower);
  ASSERT_EQ(plain.staff_y().size(), 2u);
  ASSERT_EQ(sung.staff_y().size(), 2u);
  float gap_plain = plain.staff_y()[0] - plain.staff_y()[1];
  float gap_sung = sung.staff_y()[0] - sung.staff_y()[1];
  EXPECT_GT(gap_sung, gap_plain + 1.1f * 13);
  EXPECT_FLOAT_EQ(sung.staff_y()[0], plain.staff_y()[0]);
  if (!have_gs()) GTEST_SKIP() << "gs not installed";
  // Both verses between the staves, the second under the first.
  std::vector<Span> spans = spans_of(sung.path, sung.temp);
  const Span* one = find_span(spans, "one");
  const Span* a = find_span(spans, "a");
  ASSERT_TRUE(one && a);
  EXPECT_GT(a->y, one->y + 5);
}

TEST(LyricsRender, HostileLyricsStayInsideTheirBounds) {
  std::string abc = "X:1\nT:t\nL:1/8\nK:C\nab|cd\n";
  for (int i = 0; i < 20; ++i) abc += "w:" + std::string(300, 'm') + " (x)\\\\ \\ \\\\\\~ ~~ | | ** __ --\n";
  abc += "w:\\\nw:\\\nw:" + std::string(5000, '-') + "\n";
  Engraved e(abc);
  EXPECT_FALSE(e.cap.all().empty());
}

TEST(LyricsRender, SyllablesUseTheVocalFont) {
  Engraved e("%%vocalfont Times-Italic 11\nX:1\nT:t\nL:1/4\nK:C\ncd\nw:la-la\n");
  size_t at = e.ps.find("(la) show");
  ASSERT_NE(at, std::string::npos);
  size_t line = e.ps.rfind('\n', at) + 1;
  int font = -1;
  ASSERT_EQ(std::sscanf(e.ps.c_str() + line, "11.0 F%d ", &font), 1) << e.ps.substr(line, 40);
  std::string def = "/F" + std::to_string(font) + "{";
  size_t d = e.ps.find(def);
  ASSERT_NE(d, std::string::npos);
  EXPECT_NE(e.ps.substr(d, e.ps.find('\n', d) - d).find("/Times-Italic-"), std::string::npos);
}

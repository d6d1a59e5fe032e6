// The near-symbol pass of a line: tuplet numbers on beams or over brackets.
#include <gtest/gtest.h>

#include <string>

#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/render_lines.h"
#include "tests/engraver/layout/symbols_fixture.h"

namespace {

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
  return n;
}

// Three notes of a triplet; beamed when flags > 0 and one word.
void triplet(HandTune& t, int flags, bool one_word) {
  for (int i = 0; i < 3; ++i) {
    LayoutSymbol& n = t.note(0, 20.0f + 25.0f * static_cast<float>(i), 128 * i, {20 + i}, 1, flags);
    n.note->tuplet_p = 3;
    if (i < 2) n.layout_flags |= lf_tuplet_more;
    if (i > 0) n.layout_flags |= lf_tuplet_cont;
    if (i == 0 || !one_word) n.layout_flags |= lf_word_start;
    if (i == 2 || !one_word) n.note->flags |= note_word_end;
  }
  t.link();
}

TEST(SystemExtras, TupletNumbersGoOnTheBeamOrOverABracket) {
  struct Case {
    int flags;
    bool one_word;
    int beams, brackets;
  } cases[] = {{1, true, 1, 0}, {0, false, 0, 2}, {1, false, 0, 2}};
  for (const Case& c : cases) {
    HandTune t;
    triplet(t, c.flags, c.one_word);
    Messages msg;
    OutBuffer out;
    LayoutSymbol* first[] = {&t.store.front()};
    draw_system_extras(out, msg, first, 200, 1);
    EXPECT_EQ(count(out.text(), " bm\n"), c.beams) << c.flags << c.one_word;
    EXPECT_EQ(count(out.text(), " hbr "), c.brackets);
    EXPECT_EQ(count(out.text(), "(3) "), 1);
    // The number clears the notes it stands over.
    for (const LayoutSymbol& s : t.store) EXPECT_GT(s.extent_top, s.high_head_y + 4);
  }
}

TEST(SystemExtras, TupletCutByTheLineEndStillGetsItsNumber) {
  HandTune t;
  triplet(t, 0, false);
  t.store.back().layout_flags &= static_cast<uint8_t>(~lf_tuplet_cont);
  t.store[1].voice_next = nullptr;  // the line ends inside the tuplet
  Messages msg;
  OutBuffer out;
  LayoutSymbol* first[] = {&t.store.front()};
  draw_system_extras(out, msg, first, 60, 1);
  EXPECT_EQ(count(out.text(), "(3) "), 1);
  EXPECT_EQ(out.text().find("nan"), std::string::npos);
}

}  // namespace

// Seeded random gestures with every tool on two views: the selection and the
// cells' marks stay in step and nothing runs out of bounds.
#include <random>

#include "tests/app/views/views_fixture.h"

namespace {
using RandomGestureTest = ViewsTest;

// Empty string when the selection agrees with the marks of every score.
std::string check(Score* a, Score* b) {
  // With no view there is no owner, so a non-empty list fails at once and neither score may hold a
  // mark.
  Score* owner = selection.view ? selection.view->score : nullptr;
  for (size_t i = 0; i < selection.list.size(); ++i) {
    const NotePos& p = selection.list[i];
    if (!owner) return "nodes without a score";
    if (p.col >= owner->len || p.line >= sclin_max) return "node out of bounds";
    const Section& q = *owner->get_section(p.line, p.col);
    if (!q.is_note() || !q.selected()) return "node on an unselected cell";
    if (i > 0) {
      const NotePos& o = selection.list[i - 1];
      // Order is by column, then by line: 44:0 before 2:3 gives asc true, which is right for a
      // forward list. When asc equals reversed, the pair stands the wrong way round.
      bool asc = o.col != p.col ? o.col < p.col : o.line < p.line;
      if (o.col == p.col && o.line == p.line) return "node twice";
      if (asc == selection.reversed) return "list out of order";
    }
  }
  for (Score* s : {a, b}) {
    int marks = 0;
    for (int l = 0; l < sclin_max; ++l)
      for (int c = 0; c < s->len; ++c) marks += s->get_section(l, c)->selected();
    // The loop above has shown that the nodes are distinct and stand on marked cells, so equal
    // counts mean that no mark lacks a node. A score that does not own the selection must have no
    // marks.
    size_t want = s == owner ? selection.list.size() : 0;
    if (static_cast<size_t>(marks) != want)
      return "marks " + std::to_string(marks) + " != nodes " + std::to_string(want);
  }
  return "";
}

TEST_F(RandomGestureTest, SelectionStaysInStep) {
  Score* other = new Score("u", tune_len0, kind_tune);
  scores.add(other);
  // Repeats weight the draw: of the 18 entries three are 0, two are 's' and two are 'm'.
  const int actions[] = {0, 0, 0, 's', 's', 'a', act_all_colour, act_sel_colour, 'u', 'c', 'm', 'm',
                         'n', 'p', act_sharp, act_flat, act_natural, 'i'};
  const int tags[] = {'uns', 'del ', 'rcol', 'shcu', 'shcd', 'shmu', 'shmd'};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    selection.view = nullptr;
    selection.drop();
    sc->reset(false);
    other->reset(false);
    // Odd seeds give the two views different scores; even seeds show sc in both, since v0 has held
    // it from SetUp.
    v1.set_score(seed % 2 ? other : sc, false);
    for (Score* s : {sc, other})
      for (int n = 0; n < 150; ++n) note_in(s, pick(13, 32), pick(0, 20), pick(1, 3), pick(0, 5), pick(0, 2));
    if (seed == 6) fill_pool(6);  // the last round runs with the pool nearly full
    for (int step = 0; step < 400; ++step) {
      ScoreView& v = pick(0, 1) ? v0 : v1;
      a.cur_colour = pick(0, 5);
      a.sampled_notes = pick(0, 9) == 0;
      if (pick(0, 12) == 0) {
        v.display_cmd(pick(0, 3));
        v.zoom_cmd(pick(0, 4) == 0);
      }
      if (pick(0, 15) == 0 && selection.view) {
        selection.view->selection_cmd(tags[pick(0, 6)], pick(1, 12));
      } else {
        a.edit_action = actions[pick(0, sizeof actions / sizeof *actions - 1)];
        held_key_for_tests = pick(0, 20) == 0 ? 'k' : 0;
        bool wide = pick(0, 9) == 0;  // mostly where the notes are
        int x = wide ? pick(-20, 300) : pick(0, 130), y = wide ? pick(-10, 190) : pick(53, 130);
        v.mouse_down(x, y, pick(1, 3));
        for (int m = pick(0, 4); m > 0; --m) v.mouse_moved(x + pick(-30, 40), y + pick(-12, 12));
        v.mouse_up(x + pick(-40, 60), y + pick(-20, 20));
        held_key_for_tests = 0;
      }
      // Checking after each step makes the failure name the first step that broke the agreement.
      std::string bad = check(sc, other);
      ASSERT_EQ(bad, "") << "seed " << seed << " step " << step;
      v0.dl.clear_all();
      v1.dl.clear_all();
    }
  }
  // The message shows that the pool really ran short during the gestures.
  EXPECT_TRUE(msgs.has("> 8192 multi notes"));
}
}  // namespace

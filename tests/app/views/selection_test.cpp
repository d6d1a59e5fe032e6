// The selection list and the commands on the selected notes.
#include "app/views/view_colors.h"
#include "tests/app/views/views_fixture.h"

namespace {
using SelectionTest = ViewsTest;

// The order is column first, then line, so 2:3 comes before 5:3, and the second insert of {2, 3}
// adds nothing. After reverse the list runs the other way, and a later insert must respect that:
// 7:3 goes in front of 5:3.
TEST_F(SelectionTest, ListStaysSortedAndUnique) {
  selection.view = &v0;
  const int cells[][2] = {{5, 3}, {2, 3}, {40, 1}, {2, 3}, {0, 9}, {44, 0}};
  for (auto& c : cells) selection.insert(c[0], c[1], 0);
  EXPECT_EQ(sel(), "44:0 40:1 2:3 5:3 0:9 ");
  selection.reverse();
  selection.insert(7, 3, 0);
  EXPECT_EQ(sel(), "0:9 7:3 5:3 2:3 40:1 44:0 ");
  selection.remove(5, 3);
  EXPECT_FALSE(selection.contains(5, 3));
  selection.remove(5, 3);
  EXPECT_TRUE(msgs.has("SLL: remove: elm not found"));
  EXPECT_EQ(selection.list.size(), 5u);
}

// A selection is kept twice, as a node in the list and as a mark in the cell; the tests compare
// the two because commands must keep them in step.
TEST_F(SelectionTest, SelectColumnTwiceAddsNoSecondNode) {
  note(3, 4, 1);
  note(9, 4, 1);
  v0.select_col(4);
  v0.select_col(4);
  EXPECT_EQ(sel(), "3:4 9:4 ");
  EXPECT_EQ(count_selected_marks(), 2);
}

TEST_F(SelectionTest, SelectFromStopsAtEndAndLength) {
  for (int c = 0; c < sc->len; ++c) note(20, c, 1);
  // end = 10 stops the selection before column 10, while end = 0 means no end is set and the
  // tune's length of 40 columns limits it.
  sc->end = 10;
  v0.select_from(7);
  EXPECT_EQ(sel(), "20:7 20:8 20:9 ");
  selection.reset();
  sc->end = 0;
  v0.select_from(37);
  EXPECT_EQ(sel(), "20:37 20:38 20:39 ");
  selection.reset();
  v0.select_from(-5);  // far left: from column 0
  EXPECT_EQ(selection.list.size(), static_cast<size_t>(sc->len));
}

TEST_F(SelectionTest, SelectByColourMakesTheFoundNoteTheHead) {
  note(20, 4, 1, 0);
  Section t;
  t.set_cat(cat_note);
  t.set_colour(note_colour::green);
  Section* p = cell(20, 4).find_or_add(nullptr, kind_tune);
  *p = t;
  // The selected2 mark covers just the head of a chain, so the green note has to change places
  // with the black one to be selected alone.
  v0.select_col_color(4, note_colour::green, false);
  EXPECT_EQ(cell(20, 4).colour(), 3u);
  EXPECT_TRUE(cell(20, 4).selected2());
  ASSERT_NE(cell(20, 4).next(), nullptr);
  EXPECT_EQ(cell(20, 4).next()->colour(), 0u);
  // Deleting the head-only selected head keeps the rest of the chain.
  v0.selection_cmd('del ', 0);
  EXPECT_TRUE(cell(20, 4).is_note());
  EXPECT_EQ(cell(20, 4).colour(), 0u);
  EXPECT_FALSE(cell(20, 4).selected());
  EXPECT_TRUE(selection.empty());
}

TEST_F(SelectionTest, RecolourTable) {
  note(20, 9, 1, 0);
  note(21, 9, 1, 0);
  cell(21, 9).find_or_add(nullptr, kind_tune)->set_cat(cat_note);  // a chain
  a.cur_colour = note_colour::brown;
  v0.select_col(9);
  v0.selection_cmd('rcol', 0);
  EXPECT_EQ(cell(20, 9).colour(), 5u);
  EXPECT_EQ(cell(21, 9).colour(), 0u);
  EXPECT_TRUE(msgs.has("trying to re-color multiple note in measure 1"));
  EXPECT_EQ(selection.list.size(), 2u);  // kept
}

TEST_F(SelectionTest, ShiftEAndFUpASemitoneKeepsBoth) {
  // Line 11 is E6, line 10 F6.
  note(11, 3, 1, 0);
  note(10, 3, 1, 0);
  sc->signs_mode = signs_sharps;
  v0.select_col(3);
  v0.selection_cmd('shmu', 1);
  const Section& f = cell(10, 3);
  ASSERT_TRUE(f.is_note());
  ASSERT_NE(f.next(), nullptr);
  std::vector<unsigned> signs{f.sign(), f.next()->sign()};
  std::sort(signs.begin(), signs.end());
  EXPECT_EQ(signs, (std::vector<unsigned>{0, 1}));
  EXPECT_FALSE(cell(11, 3).is_note());
  EXPECT_EQ(sel(), "10:3 ");
  EXPECT_EQ(count_selected_marks(), 1);
}

TEST_F(SelectionTest, ShiftDownAnOctaveDropsTheLowestNote) {
  note(44, 2, 1);  // G1
  note(30, 2, 1);
  v0.select_col(2);
  // Line numbers grow downwards, so 30 + 7 = 37 fits, while 44 + 7 = 51 is off the staff and that
  // note stays, unselected.
  v0.selection_cmd('shmd', 12);
  EXPECT_TRUE(msgs.has("warning: some notes not shifted"));
  EXPECT_TRUE(cell(44, 2).is_note());
  EXPECT_FALSE(cell(44, 2).selected());
  EXPECT_TRUE(cell(37, 2).is_note());  // 7 lines per octave
  EXPECT_FALSE(cell(30, 2).is_note());
  EXPECT_EQ(sel(), "37:2 ");
}

TEST_F(SelectionTest, ShiftCopyUsesTheHeadsSign) {
  note(12, 5, 1, 0, 1);  // D#: the node's sign goes stale below
  v0.select_col(5);
  cell(12, 5).set_sign(0);
  v0.selection_cmd('shcu', 2);  // D + 2 = E
  EXPECT_TRUE(cell(12, 5).is_note());
  EXPECT_FALSE(cell(12, 5).selected());
  EXPECT_TRUE(cell(11, 5).is_note());
  EXPECT_EQ(cell(11, 5).sign(), 0u);
  EXPECT_EQ(sel(), "11:5 ");
}

TEST_F(SelectionTest, PoolFullDuringShiftLosesNothing) {
  // Every target cell holds a note, so every shift needs a pool cell.
  for (int c = 0; c < 8; ++c) {
    note(20, c, 1, 0);
    note(19, c, 1, 2);
  }
  for (int c = 0; c < 8; ++c) {
    cell(20, c).set_selected(true);
    selection.view = &v0;
    selection.insert(20, c, 0);
  }
  // Three cells stay free for eight shifts, so some must fail; a failed one has to keep its note
  // and its selection.
  fill_pool(3);
  v0.selection_cmd('shmu', 2);  // line 20 (A4) + 2 = B4, line 19
  int notes = 0;
  for (int c = 0; c < 8; ++c)
    for (int l : {19, 20})
      for (const Section* p = &cell(l, c); p; p = p->next()) notes += p->is_note();
  EXPECT_EQ(notes, 16);
  EXPECT_TRUE(msgs.has("> 8192 multi notes"));
  EXPECT_EQ(selection.list.size(), 8u);
  EXPECT_EQ(count_selected_marks(), 8);
  for (const NotePos& p : selection.list) EXPECT_TRUE(cell(p.line, p.col).selected());
}

TEST_F(SelectionTest, DeleteAndUnselectEmptyTheList) {
  note(20, 3, 4);
  note(25, 3, 1);
  cell(25, 3).set_porta_delta(2);
  cell(25, 3).set_porta_dist(1);
  v0.select_from(0);
  v0.selection_cmd('uns', 0);
  EXPECT_TRUE(selection.empty());
  EXPECT_EQ(count_selected_marks(), 0);
  v0.select_col(3);
  v0.selection_cmd('del ', 0);
  // The long note covers columns 3 to 6; deleting column 3 leaves 4 to 6, read here from column 2
  // to 7.
  EXPECT_EQ(row(20, 2, 8), "..000.");
  EXPECT_FALSE(cell(25, 3).is_note());
  EXPECT_FALSE(selection.reversed);
}

TEST_F(SelectionTest, ResetAfterTheScoreIsReplacedOrShrunk) {
  note(20, 30, 5);
  selection.take_for(&v0);
  v0.select_from(0);
  Score* small = new Score("s", 10, kind_tune);
  scores.add(small);
  v0.set_score(small, true);
  EXPECT_TRUE(selection.empty());
  // Counted in sc, which is still the old tune: its marks must go although the view now shows
  // another.
  EXPECT_EQ(count_selected_marks(), 0);
  // A stale node past the length is passed over by every command.
  selection.view = &v0;
  selection.insert(20, 35, 0);
  v0.selection_cmd('shmu', 1);
  v0.selection_cmd('del ', 0);
  EXPECT_TRUE(selection.empty());
}
}  // namespace

namespace {
TEST_F(SelectionTest, ShiftCopyWithinOneCellKeepsTheCopySelected) {
  // F natural copied a semitone up lands on the F line as F sharp.
  note(10, 3, 1, 0, 0);
  sc->signs_mode = signs_sharps;
  v0.select_col(3);
  v0.selection_cmd('shcu', 1);
  const Section& f = cell(10, 3);
  ASSERT_NE(f.next(), nullptr);
  EXPECT_TRUE(f.selected());
  EXPECT_EQ(f.sign(), 1u);
  EXPECT_EQ(f.next()->sign(), 0u);
  EXPECT_FALSE(f.next()->selected());
  EXPECT_EQ(sel(), "10:3 ");
}
}  // namespace

namespace {
// The notes of a cell as colour/sign pairs, head first; '*' marks a selected head.
std::string chain_text(const Section& head) {
  std::string r = head.selected() ? "*" : "";
  for (const Section* p = &head; p; p = p->next())
    if (p->is_note()) r += std::to_string(p->colour()) + "/" + std::to_string(p->sign()) + " ";
  return r;
}

TEST_F(SelectionTest, ShiftingAChainMovesEachNoteByItsOwnPitch) {
  struct K {
    int tag;
    bool pool_full;
    const char* line9;   // G6
    const char* line10;  // F6
  } ks[] = {
      {'shmu', false, "*1/0 ", "*0/1 "},
      {'shcu', false, "*1/0 ", "*0/1 0/0 1/1 "},
      {'shmu', true, "", "*0/0 1/1 "},
  };
  for (const K& k : ks) {
    SCOPED_TRACE(k.tag);
    SetUp();
    sc->signs_mode = signs_sharps;
    // Black F and red F sharp in one cell, wholly selected.
    note(10, 3, 1, note_colour::black, 0);
    Section* p = cell(10, 3).find_or_add(nullptr, kind_tune);
    *p = Section();
    p->set_cat(cat_note);
    p->set_colour(note_colour::red);
    p->set_sign(1);
    v0.select_col(3);
    // Filled this late because building the chain above needs a pool cell itself.
    if (k.pool_full) fill_pool(0);
    v0.selection_cmd(k.tag, 1);
    EXPECT_EQ(chain_text(cell(9, 3)), k.line9);
    EXPECT_EQ(chain_text(cell(10, 3)), k.line10);
    EXPECT_EQ(count_selected_marks(), static_cast<int>(selection.list.size()));
    TearDown();
  }
}
}  // namespace

namespace {
// Every cell with its notes, marks of the selection left out.
std::string notes_of(Score* sc) {
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < sc->len; ++c)
      for (Section* p = sc->get_section(l, c); p; p = p->next()) {
        // The marks are cleared in the tune itself, not in a copy, so before the shifts this has
        // to run ahead of select_from.
        p->set_selected(false);
        p->set_selected2(false);
      }
  return cell_dump(sc);
}

// Two notes of one kind sound the same pitch in a column: a shift spells them
// alike, and they become one.
bool has_unison(Score* sc) {
  for (int c = 0; c < sc->len; ++c) {
    std::vector<std::pair<int, unsigned>> seen;
    for (int l = 0; l < sclin_max; ++l)
      for (Section* p = sc->get_section(l, c); p; p = p->next()) {
        if (!p->holds_note()) continue;
        std::pair<int, unsigned> k{lnr_to_midinr(l, static_cast<int>(p->sign())),
                                   p->colour() | p->group() << 4 | p->sampled() << 6};
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) return true;
        seen.push_back(k);
      }
  }
  return false;
}

TEST_F(SelectionTest, ShiftUpAndDownGivesBackTheNotes) {
  int tried = 0;
  for (unsigned seed = 1; seed <= 40; ++seed)
    for (int semis : {1, 2, 5, 7, 12}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(semis) + " semitones");
      TearDown();
      SetUp();
      scores.clear();
      GenOptions opt;
      opt.tunes = 1;
      opt.notes = 40;
      opt.max_col = 60;
      gen_tunes(seed, opt);
      sc = scores.items[0];
      // Notes from line 12 to 32 stay on the lines for an octave up and down.
      for (int l = 0; l < sclin_max; ++l)
        if (l < 12 || l > 32)
          for (int c = 0; c < sc->len; ++c) sc->get_section(l, c)->reset();
      // Merged notes could not be told apart again by the shift down, so such tunes are skipped.
      if (has_unison(sc)) continue;
      ++tried;
      sc->signs_mode = static_cast<int>(seed % 3);
      v0.set_score(sc, false);
      const std::string before = notes_of(sc);
      v0.select_from(0);
      v0.selection_cmd('shmu', semis);
      // Works on the selection the first shift left behind, so a note lost from the list would
      // stay in its raised place and show in the dump.
      v0.selection_cmd('shmd', semis);
      EXPECT_EQ(notes_of(sc), before);
    }
  // Of 40 * 5 = 200 combinations more than half must have been run, or the skipping would hollow
  // out the test.
  EXPECT_GT(tried, 100);
}
}  // namespace

namespace {
TEST_F(SelectionTest, ShiftedLinksFollowTheirTargets) {
  // E (line 11) over columns 0-1 glides to G (line 9) at columns 3-4.
  struct K {
    bool target_selected;
    int semis, delta_up;
  } ks[] = {{true, 1, -1}, {true, 2, -2}, {false, 1, -1}, {false, 2, -1}};
  for (const K& k : ks) {
    SCOPED_TRACE(std::to_string(k.semis) + (k.target_selected ? " with the target" : " alone"));
    TearDown();
    SetUp();
    sc->signs_mode = signs_sharps;
    note(11, 0, 2, note_colour::blue);
    cell(11, 1).set_porta_delta(-2);
    cell(11, 1).set_porta_dist(1);
    note(9, 3, 2, note_colour::blue);
    v0.select_col(0);
    v0.select_col(1);
    if (k.target_selected) v0.select_from(3);
    const int l2 = 10;  // F, or F sharp
    v0.selection_cmd('shmu', k.semis);
    ASSERT_TRUE(cell(l2, 1).is_note());
    EXPECT_EQ(cell(l2, 1).porta_delta(), k.delta_up);
    EXPECT_EQ(cell(l2, 1).porta_dist(), 1u);
    v0.selection_cmd('shmd', k.semis);
    EXPECT_EQ(cell(11, 1).porta_delta(), -2);
    EXPECT_EQ(cell(11, 0).porta_delta(), 0);
  }
}

TEST_F(SelectionTest, LinksAreRedrawnAtTheirNewPlaceAndColour) {
  note(11, 0, 2, note_colour::blue);
  cell(11, 1).set_porta_delta(-2);
  cell(11, 1).set_porta_dist(1);
  note(9, 3, 2, note_colour::blue);
  sc->signs_mode = signs_sharps;
  v0.select_from(0);
  struct K {
    int tag;
    DPoint from, to;  // the link's new line
  } ks[] = {
      {'shmu', {12, 42}, {18, 38}},  // from F (line 10) to G sharp (line 9)
      {'rcol', {12, 42}, {18, 38}},  // re-coloured red
  };
  a.cur_colour = note_colour::red;
  // The rows build on each other: re-colouring acts on the link the shift has already moved, hence
  // the same end points.
  for (const K& k : ks) {
    SCOPED_TRACE(k.tag);
    v0.dl.clear_all();
    v0.selection_cmd(k.tag, 1);
    auto clear_at = std::find_if(v0.dl.steps.begin(), v0.dl.steps.end(), [](const DrawStep& s) {
      return s.kind == Step::clear && s.surf == Surface::notes;
    });
    ASSERT_NE(clear_at, v0.dl.steps.end()) << "the old link stays on the screen";
    const DrawStep* link = nullptr;
    // Starts at the clear, because a line drawn before it would be wiped again.
    for (auto it = clear_at; it != v0.dl.steps.end(); ++it)
      if (it->kind == Step::line && it->width == 1 && it->a0 == k.from && it->a1 == k.to) link = &*it;
    ASSERT_NE(link, nullptr);
    uint32_t want = k.tag == 'rcol' ? note_rgb(note_colour::red) : note_rgb(note_colour::blue);
    EXPECT_EQ(link->rgb, want);
  }
}
}  // namespace

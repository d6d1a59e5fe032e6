// Mouse editing driven headless through the views' gesture machine.
#include "tests/app/views/views_fixture.h"

namespace {
using EditorTest = ViewsTest;

// In the row strings a dot is an empty cell and a digit is the colour of a note.
struct DrawCase {
  const char* name;
  const char* before;  // line 20, columns 0..9
  int from, to, button;
  const char* after;
};

// The cell under the first press decides the gesture: an empty one starts drawing, a note starts
// erasing. Drawing stops before the next note and erasing stops at the first gap, so a drag from 2
// to 9 over '..000.00..' removes columns 2 to 4 and leaves 6 and 7.
TEST_F(EditorTest, DrawAndEraseDragsTable) {
  const DrawCase cases[] = {
      {"draw drag", "..........", 2, 5, 1, "..0000...."},
      {"draw stops at a note", ".....1....", 2, 8, 1, "..0001...."},
      {"drag to the left draws one cell", "..........", 5, 1, 1, ".....0...."},
      {"erase drag to the note's end", "..00000...", 3, 9, 1, "..0......."},
      {"erase stops at an empty cell", "..000.00..", 2, 9, 1, "......00.."},
      {"draw drag beyond the score", "..........", 37, 900, 1, ".........."},
  };
  for (const DrawCase& k : cases) {
    SCOPED_TRACE(k.name);
    sc->reset(false);
    for (int c = 0; c < 10; ++c)
      if (k.before[c] != '.') {
        Section& q = cell(20, c);
        q.set_cat(cat_note);
        q.set_colour(static_cast<unsigned>(k.before[c] - '0'));
      }
    drag(v0, 20, k.from, k.to, k.button);
    EXPECT_EQ(row(20, 0, 10), k.after);
  }
  // The last case drew from 37 to the score's end.
  EXPECT_EQ(row(20, 36, 40), ".000");
  EXPECT_EQ(sc->len, tune_len0);
}

TEST_F(EditorTest, EraseDragStopsAfterStaccatoCell) {
  // The arguments are line, column, length, colour, sign and staccato. The two notes touch, cells
  // 2 to 4 and 5 to 7, and just the staccato end at 4 separates them.
  note(20, 2, 3, 0, 0, true);  // staccato last cell at 4
  note(20, 5, 3);
  drag(v0, 20, 2, 9);
  EXPECT_EQ(row(20, 0, 9), ".....000.");
}

TEST_F(EditorTest, NewNoteTakesColourGroupSignAndStaccato) {
  a.cur_colour = note_colour::blue;
  sc->group = 2;
  sc->set_key(2);  // D major: F and C sharp
  int fline = 3;   // F7
  // The middle button draws a staccato note. Its sign comes from the key, which makes the F line
  // sharp, and its group from the score.
  click(v0, fline, 4, 2);
  const Section& q = cell(fline, 4);
  EXPECT_TRUE(q.is_note());
  EXPECT_EQ(q.colour(), 2u);
  EXPECT_EQ(q.group(), 2u);
  EXPECT_EQ(q.sign(), 1u);
  EXPECT_TRUE(q.stacc());
  // The middle button on it toggles staccato instead of erasing.
  click(v0, fline, 4, 2);
  EXPECT_TRUE(cell(fline, 4).is_note());
  EXPECT_FALSE(cell(fline, 4).stacc());
}

TEST_F(EditorTest, SampledNotesBoxMakesOneCellWithoutDrag) {
  a.sampled_notes = true;
  drag(v0, 10, 3, 8);
  // The drag reaches column 8, but a sampled note stays one cell long.
  EXPECT_EQ(row(10, 0, 10), "...0......");
  EXPECT_TRUE(cell(10, 3).sampled());
}

TEST_F(EditorTest, RightClickSetsEndAndGrows) {
  click(v0, 20, 12, 3);
  EXPECT_EQ(sc->end, 12);
  EXPECT_EQ(sc->len, tune_len0);
  // Column 100 lies past the tune's length, so the score must grow to at least 101 columns to
  // contain it.
  click(v0, 20, 100, 3);
  EXPECT_EQ(sc->end, 100);
  EXPECT_GE(sc->len, 101);
  // Far beyond the longest score: nothing changes and the growth is refused.
  v0.mouse_down(40000000, cy(20), 3);
  EXPECT_EQ(sc->end, 100);
  EXPECT_LE(sc->len, max_score_len);
}

TEST_F(EditorTest, ClicksFarOffTheAreaDoNothing) {
  const int pts[][2] = {{-5000, 50}, {50, -5000}, {50, 5000}, {30000, 50}, {-1, 2}, {1, 0}};
  for (auto& p : pts) {
    v0.mouse_down(p[0], p[1], 1);
    v0.mouse_moved(p[0] * 2, p[1] * 2);
    v0.mouse_up(p[0], p[1]);
  }
  EXPECT_EQ(count_selected_marks(), 0);
  int notes = 0;
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < sc->len; ++c) notes += cell(l, c).is_note();
  EXPECT_EQ(notes, 0);
}

TEST_F(EditorTest, ModeDFarOffPointerAndRightClickBeyondLen) {
  // In this mode y counts semitones, 3 pixels each down from MIDI 107, instead of lines of 4
  // pixels.
  v0.display_cmd(3);
  for (int y : {-30000, -200, 1000, 30000}) v0.mouse_down(20, y, 1);
  v0.mouse_up(0, 0);
  EXPECT_EQ(row(20, 0, 10), "..........");
  // A right click beyond the length in mode D sets the end there.
  int y = 3 * (107 - 71) + v0.key_y_off;  // B4
  v0.mouse_down(v0.col_width * 60 + 1, y, 3);
  EXPECT_EQ(sc->end, 60);
  EXPECT_GE(sc->len, 61);
}

TEST_F(EditorTest, ModeDNeighbourRuleOnlyInsideTheScore) {
  // F5 natural on line 17; E#5 (line 18, sharp) sounds the same.
  note(17, 39, 1);
  v0.display_cmd(3);
  int line = -1, sign = -1;
  int y = 3 * (107 - lnr_to_midinr(17, 0)) + v0.key_y_off;
  ASSERT_TRUE(v0.y_to_line(y, 39, line, sign));
  EXPECT_EQ(line, 17);
  // At the length and beyond no cell is read.
  ASSERT_TRUE(v0.y_to_line(y, sc->len, line, sign));
  ASSERT_TRUE(v0.y_to_line(y, -1, line, sign));
}

TEST_F(EditorTest, MultinoteAddsToTheChain) {
  note(20, 4, 1);
  a.cur_colour = note_colour::red;
  // A plain click on a note would erase it; with this key held the click adds a second note to the
  // same cell.
  held_key_for_tests = 'n';
  click(v0, 20, 4);
  held_key_for_tests = 0;
  // The chain length does not count the cell itself, just the notes linked behind it.
  EXPECT_EQ(chain_len(&cell(20, 4)), 1);
  EXPECT_EQ(cell(20, 4).next()->colour(), 1u);
  EXPECT_EQ(a.edit_action, 0);  // the key became the action, the done state switched it off
}

struct PortaCase {
  const char* name;
  int note_from, note_len;  // anchor note on line 20
  int click_col;            // where the drag starts
  int target_line, target_col;
  const char* msg;          // expected message, "" for success
  int dist;                 // stored porta_dist on success
};

// The distance counts the columns between the note's last cell and the target: a note on 8 to 10
// with target 13 stores 13 - 10 - 1 = 2. In the 'too far' row the target 42 is also past the 40
// columns of the score, so the distance is checked before the length.
TEST_F(EditorTest, PortandoTable) {
  const PortaCase cases[] = {
      {"next column", 10, 1, 10, 24, 11, "", 0},
      {"from a middle cell, stored on the last cell", 8, 3, 8, 24, 13, "", 2},
      {"too far", 10, 1, 10, 24, 42, "portando notes distance >= 32", 0},
      {"backwards", 10, 1, 10, 24, 5, "portando notes distance < 0", 0},
      {"same note", 10, 1, 10, 20, 10, "portando: same note", 0},
      {"same line", 10, 1, 10, 20, 14, "portando: target on the same line", 0},
      {"beyond the score", 30, 1, 30, 24, 45, "portando: target beyond the score", 0},
      {"no note there", 10, 1, 10, 26, 12, "portando note mismatch", 0},
  };
  for (const PortaCase& k : cases) {
    SCOPED_TRACE(k.name);
    sc->reset(false);
    // Messages pile up, and one left by an earlier row could satisfy the check of a later one.
    MsgCapture::lines().clear();
    note(20, k.note_from, k.note_len);
    if (k.target_col < sc->len) note(24, k.target_col, 1);
    if (std::string(k.name) == "no note there") cell(26, 12).reset();
    a.edit_action = 'p';
    v0.mouse_down(cx(v0, k.click_col), cy(20), 1);
    v0.mouse_moved(cx(v0, k.target_col), cy(k.target_line));
    v0.mouse_up(cx(v0, k.target_col), cy(k.target_line));
    EXPECT_EQ(a.edit_action, 0);
    // The link belongs to the last cell of the note, even when the drag started on an earlier one.
    const Section& last = cell(20, k.note_from + k.note_len - 1);
    if (*k.msg) {
      EXPECT_TRUE(msgs.has(k.msg)) << (MsgCapture::lines().empty() ? "" : MsgCapture::lines().back());
      EXPECT_EQ(last.porta_delta(), 0);
    } else {
      EXPECT_EQ(last.porta_delta(), k.target_line - 20);
      EXPECT_EQ(static_cast<int>(last.porta_dist()), k.dist);
    }
  }
}

// Press and release on the same cell are an error for an unlinked note, as the table above shows.
// On a linked one they clear both the line and the column distance.
TEST_F(EditorTest, PortandoOnALinkedNoteRemovesTheLink) {
  note(20, 10, 1);
  cell(20, 10).set_porta_delta(3);
  cell(20, 10).set_porta_dist(4);
  a.edit_action = 'p';
  click(v0, 20, 10);
  EXPECT_EQ(cell(20, 10).porta_delta(), 0);
  EXPECT_EQ(cell(20, 10).porta_dist(), 0u);
}

TEST_F(EditorTest, SharpOnELineMovesToFReplacingAndKeepsNodesUnique) {
  // Line 11 is E6, line 10 F6.
  note(11, 4, 2);
  note(10, 4, 2, 1);
  a.edit_action = 's';
  click(v0, 10, 4);  // selects the red F
  click(v0, 11, 4);  // and the black E
  // Two cells of each note are selected, which makes four nodes at four different positions.
  ASSERT_EQ(selection.list.size(), 4u);
  a.edit_action = act_sharp;
  // E sharp is the same key as F, so the black note moves to the F line as a natural and replaces
  // the red one. The red nodes had the same positions as the new ones, so two nodes must remain,
  // not four.
  click(v0, 11, 4);
  EXPECT_EQ(row(11, 3, 7), "....");
  EXPECT_EQ(row(10, 3, 7), ".SS.");
  EXPECT_EQ(cell(10, 4).colour(), 0u);
  EXPECT_EQ(cell(10, 4).sign(), 0u);
  EXPECT_EQ(sel(), "10:4 10:5 ");
  EXPECT_EQ(count_selected_marks(), 2);
}

// A sign is set in place where the line allows it. C flat is B, so that note moves down a line and
// loses its sign, and B7 sharp would lie above the top line, so nothing changes.
TEST_F(EditorTest, SharpAndFlatTable) {
  struct K {
    int key, line, target_line;
    unsigned sign;
  } ks[] = {
      {act_sharp, 12, 12, 1},  // D: sharp in place
      {act_flat, 12, 12, 2},
      {act_flat, 13, 14, 0},   // C moves down to B
      {act_natural, 12, 12, 0},
      {act_sharp, 0, 0, 0},    // B7: nothing
      {act_flat, 44 - 1, 44 - 1, 2},
  };
  for (const K& k : ks) {
    sc->reset(false);
    // The natural case starts with a sharp, as otherwise there would be nothing to take away.
    note(k.line, 2, 1, 0, k.key == act_natural ? 1 : 0);
    held_key_for_tests = k.key;
    click(v0, k.line, 2);
    held_key_for_tests = 0;
    SCOPED_TRACE(k.line);
    ASSERT_TRUE(cell(k.target_line, 2).is_note());
    EXPECT_EQ(cell(k.target_line, 2).sign(), k.sign);
  }
}

TEST_F(EditorTest, MovePendingDecidesDirection) {
  note(20, 4, 1);
  a.edit_action = 's';
  click(v0, 20, 4);
  a.edit_action = 'm';
  int x = cx(v0, 4), y = cy(20);
  v0.mouse_down(x, y, 1);
  EXPECT_EQ(v0.state, ms_move_pending);
  // 3 pixels are less than one line, so the direction stays open.
  v0.mouse_moved(x, y + 3);
  EXPECT_EQ(v0.state, ms_move_pending);
  v0.mouse_moved(x + 6, y + 8);  // c = 2 > 1 column
  EXPECT_EQ(v0.state, ms_move_pitch);
  v0.mouse_up(x + 6, y + 8);
  // The pointer also went one column to the right, but once the direction is pitch just the lines
  // count: the note lands two lines down, still in column 4.
  EXPECT_EQ(row(22, 3, 6), ".S.");
  EXPECT_EQ(row(20, 3, 6), "...");
  EXPECT_EQ(a.edit_action, 0);
}

// The steps are given in columns and pixels; 4 pixels are one line. An S in the row strings is a
// selected note.
struct MoveCase {
  const char* name;
  int dx_cols, dy_px;
  bool copy;
  const char* line20;  // columns 0..9 afterwards
  const char* line21;
  const char* line19;
};

// Source and target cells overlap: cells 2 to 4 go to 3 to 5, so a careless move would overwrite
// notes it has yet to move. After the copy just column 2 still shows an original, because the
// selected copies cover the rest.
TEST_F(EditorTest, MoveAdjacentSelectedCellsTable) {
  const MoveCase cases[] = {
      {"+1 column", 1, 0, false, "...SSS....", "..........", ".........."},
      {"-1 column", -1, 0, false, ".SSS......", "..........", ".........."},
      {"+1 line", 0, 4, false, "..........", "..SSS.....", ".........."},
      {"-1 line", 0, -4, false, "..........", "..........", "..SSS....."},
      {"copy +1 column", 1, 0, true, "..0SSS....", "..........", ".........."},
  };
  for (const MoveCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The selection is emptied before the score, so that no node from the last round remains.
    selection.view = nullptr;
    selection.drop();
    sc->reset(false);
    note(20, 2, 3);
    a.edit_action = 's';
    click(v0, 20, 2);
    ASSERT_EQ(selection.list.size(), 3u);
    a.edit_action = k.copy ? 'c' : 'm';
    int x = cx(v0, 3), y = cy(20);
    v0.mouse_down(x, y, 1);
    v0.mouse_moved(x + k.dx_cols * 6 * 3, y + k.dy_px * 3);  // decide the direction first
    // The result follows the last pointer position, not the way there: after three steps out, just
    // one step counts.
    v0.mouse_moved(x + k.dx_cols * 6, y + k.dy_px);
    v0.mouse_up(x + k.dx_cols * 6, y + k.dy_px);
    EXPECT_EQ(row(20, 0, 10), k.line20);
    EXPECT_EQ(row(21, 0, 10), k.line21);
    EXPECT_EQ(row(19, 0, 10), k.line19);
    EXPECT_EQ(selection.list.size(), 3u);
    EXPECT_EQ(count_selected_marks(), 3);
  }
}

TEST_F(EditorTest, HoldingKCancelsAMove) {
  note(20, 2, 2);
  a.edit_action = 's';
  click(v0, 20, 2);
  a.edit_action = 'm';
  v0.mouse_down(cx(v0, 2), cy(20), 1);
  v0.mouse_moved(cx(v0, 6), cy(20));
  held_key_for_tests = 'k';
  // The key is looked at on release. The notes stay where they were and remain selected, but the
  // tool is switched off.
  v0.mouse_up(cx(v0, 6), cy(20));
  EXPECT_EQ(row(20, 0, 8), "..SS....");
  EXPECT_EQ(a.edit_action, 0);
}

TEST_F(EditorTest, PasteIntoTheOtherViewAndSameScoreRefused) {
  Score* other = new Score("u", tune_len0, kind_tune);
  scores.add(other);
  other->group = 1;
  v1.set_score(other, false);
  note(20, 2, 3);
  a.edit_action = 's';
  click(v0, 20, 2);
  a.edit_action = 'c';
  v1.mouse_down(cx(v1, 30), cy(20), 1);
  // A press in the other view starts a copy in time at once, without waiting for a direction as in
  // a move within one view.
  EXPECT_EQ(v1.state, ms_copy_time);
  v1.mouse_up(cx(v1, 30), cy(20));
  // The first selected column lands on the clicked one, so the notes from 2 to 4 arrive at 30 to
  // 32. They take the group of the score they enter.
  EXPECT_EQ(row(20, 29, 34, other), ".SSS.");
  EXPECT_EQ(other->get_section(20, 30)->group(), 1u);
  EXPECT_EQ(row(20, 0, 6), "..000.");
  // A selection belongs to one view. After the paste it holds the copies, and the originals lose
  // their marks.
  EXPECT_EQ(selection.view, &v1);
  EXPECT_EQ(count_selected_marks(), 0);
  EXPECT_EQ(count_selected_marks(other), 3);

  // Both views on one score: a paste is refused.
  v1.set_score(sc, false);
  a.edit_action = 's';
  click(v0, 20, 2);
  a.edit_action = 'm';
  click(v1, 20, 20);
  EXPECT_TRUE(msgs.has("other score is the same"));
  // The refused paste leaves the notes both in place and selected.
  EXPECT_EQ(row(20, 0, 6), "..SSS.");
}

TEST_F(EditorTest, PoolFullDuringMoveLosesNothing) {
  // Moves onto occupied cells need a pool cell each.
  for (int c = 0; c < 6; ++c) note(20 + (c % 2) * 2, c, 1, c % 2 ? 2 : 0);
  for (int c = 0; c < 6; ++c) note(24, c, 1, 3);
  a.edit_action = 's';
  for (int c = 0; c < 6; ++c) click(v0, 20 + (c % 2) * 2, c);
  ASSERT_EQ(selection.list.size(), 6u);
  fill_pool(2);
  a.edit_action = 'm';
  int x = cx(v0, 2), y = cy(22);
  v0.mouse_down(x, y, 1);
  v0.mouse_moved(x, y + 24);
  v0.mouse_moved(x, y + 8);  // two lines down: 20 -> 22, 22 -> 24
  v0.mouse_up(x, y + 8);
  int notes = 0;
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < 6; ++c)
      for (const Section* p = &cell(l, c); p; p = p->next()) notes += p->is_note();
  EXPECT_EQ(notes, 12);
  EXPECT_TRUE(msgs.has("> 8192 multi notes")) << (MsgCapture::lines().empty() ? "" : MsgCapture::lines()[0]);
  EXPECT_EQ(selection.list.size(), 6u);
  // The list and the marks in the cells describe one selection twice. Equal counts, and a mark at
  // each listed position, show that they still agree when the pool runs out halfway.
  EXPECT_EQ(static_cast<int>(selection.list.size()), count_selected_marks());
  for (const NotePos& p : selection.list) EXPECT_TRUE(cell(p.line, p.col).selected());
}

TEST_F(EditorTest, PoolFullDuringPasteKeepsSelectionInOneScore) {
  Score* other = new Score("u", tune_len0, kind_tune);
  scores.add(other);
  v1.set_score(other, false);
  // The target cells are occupied, so the pasted notes need pool cells. Being staccato, each cell
  // is a note of its own and is selected by its own click.
  for (int c = 0; c < 6; ++c) note_in(other, 20, 10 + c, 1, 3, 0, true);
  for (int c = 0; c < 6; ++c) note(20, c, 1, 0, 0, true);
  a.edit_action = 's';
  for (int c = 0; c < 6; ++c) click(v0, 20, c);
  fill_pool(3);
  a.edit_action = 'c';
  click(v1, 20, 10);
  // Some landed, the rest were dropped and unselected at their source.
  EXPECT_EQ(selection.view, &v1);
  EXPECT_EQ(count_selected_marks(), 0);
  EXPECT_EQ(static_cast<int>(selection.list.size()), count_selected_marks(other));
  EXPECT_LT(selection.list.size(), 6u);
  // A copy must not cost the source any notes, whether or not their copies found room.
  EXPECT_EQ(row(20, 0, 6), "000000");
}

TEST_F(EditorTest, NoteInfoLines) {
  note(20, 3, 1, 4, 1, true);
  a.edit_action = 'i';
  click(v0, 20, 3);
  EXPECT_TRUE(msgs.has("note info:"));
  EXPECT_TRUE(msgs.has("   color=purple #90group=0 #140sign=sharp #210stacc "));
}

TEST_F(EditorTest, SelectDragAddsColumnsBothWays) {
  note(20, 5, 1);
  note(30, 6, 1);
  note(31, 9, 1);
  a.edit_action = 's';
  // The press is on an empty cell, so the drag selects whole columns on all lines. The pointer
  // jumps from 9 back to 4: the columns in between are included, and column 9 stays selected.
  v0.mouse_down(cx(v0, 7), cy(25), 1);
  v0.mouse_moved(cx(v0, 9), cy(25));
  v0.mouse_moved(cx(v0, 4), cy(25));
  v0.mouse_up(cx(v0, 4), cy(25));
  EXPECT_EQ(sel(), "20:5 30:6 31:9 ");
  EXPECT_EQ(a.edit_action, 's');  // the tool stays after a selecting gesture
}

TEST_F(EditorTest, UnshowOfLinkedViewsOnOneTuneEnds) {
  v1.set_score(sc, false);
  // Both views show this tune, so taking it out of one must also empty the other.
  v0.unshow();
  EXPECT_EQ(v0.score, nullptr);
  EXPECT_EQ(v1.score, nullptr);
  v0.mouse_down(10, 10, 1);  // no score: nothing
  v0.mouse_up(10, 10);
}
}  // namespace

namespace {
// Records the cursor changes in order, so a test can compare the whole sequence.
struct CursorHost : ViewHost {
  std::vector<ViewCursor> cursors;
  void set_cursor(ViewCursor c) override { cursors.push_back(c); }
};

// Global because the show_tool lambda captures nothing.
std::vector<int> shown_tools;

TEST_F(EditorTest, PortandoCursorsFollowThePointer) {
  CursorHost h;
  v0.host = &h;
  note(20, 10, 1);
  note(24, 12, 1);
  a.edit_action = 'p';
  v0.mouse_down(cx(v0, 10), cy(20), 1);
  v0.mouse_moved(cx(v0, 12), cy(24));   // over a note
  v0.mouse_moved(cx(v0, 13), cy(24));   // beside it
  v0.mouse_moved(cx(v0, 13), 5000);     // off the lines
  v0.mouse_up(cx(v0, 12), cy(24));
  // h is a local and is gone when the test body ends, while the view belongs to the fixture and
  // lives on.
  v0.host = nullptr;
  // One entry for each of the five mouse calls. A place off the lines counts like a cell without a
  // note.
  EXPECT_EQ(h.cursors, (std::vector<ViewCursor>{ViewCursor::porta_note, ViewCursor::porta_note,
                                                ViewCursor::porta_other, ViewCursor::porta_other,
                                                ViewCursor::normal}));
  // The link goes to the release point, 24 - 20 = 4 lines, although the pointer had left the lines
  // just before.
  EXPECT_EQ(cell(20, 10).porta_delta(), 4);
}

TEST_F(EditorTest, ToolFeedbackAndShiftKeepsTheTool) {
  shown_tools.clear();
  a.edit_hooks.show_tool = [](int action) { shown_tools.push_back(action); };
  note(20, 10, 1);
  held_key_for_tests = 'i';  // a held key chooses the action and is shown
  click(v0, 20, 10);
  held_key_for_tests = 0;
  EXPECT_EQ(shown_tools, (std::vector<int>{'i'}));
  EXPECT_EQ(a.edit_action, 0);
  a.edit_action = 'a';
  held_key_for_tests = act_shift;
  click(v0, 20, 10);
  // Without Shift the tool is dropped after one click, as the later click with no key held shows.
  EXPECT_EQ(a.edit_action, 'a');  // Shift: the tool stays for the next click
  held_key_for_tests = 0xFFE2;    // Shift_R counts as Shift
  click(v0, 20, 10);
  EXPECT_EQ(a.edit_action, 'a');
  held_key_for_tests = 0;
  click(v0, 20, 10);
  EXPECT_EQ(a.edit_action, 0);
  held_key_for_tests = 'q';
  click(v0, 20, 11);
  EXPECT_TRUE(msgs.has("unexpected key pressed"));
}

TEST_F(EditorTest, ZoomedTimingModeStepsOffsets) {
  note(20, 4, 2);
  v0.zoom_cmd(true);
  v0.display_cmd(1);
  // Each left click advances the start offset and wraps after 2, which gives 1, 2, 0, 1.
  for (unsigned want : {1u, 2u, 0u, 1u}) {
    click(v0, 20, 4, 1);
    EXPECT_EQ(cell(20, 4).start_off(), want);
  }
  // The note covers columns 4 and 5, and its end offset is kept in the last cell.
  click(v0, 20, 5, 3);  // right button: the end offset, not the end column
  EXPECT_EQ(cell(20, 5).end_off(), 1u);
  EXPECT_EQ(sc->end, 0);
  click(v0, 20, 7, 1);  // an empty cell stays empty
  EXPECT_FALSE(cell(20, 7).is_note());
  v0.zoom_cmd(false);
  click(v0, 20, 4, 1);  // unzoomed timing mode: nothing
  EXPECT_TRUE(cell(20, 4).is_note());
}
}  // namespace

namespace {
TEST_F(EditorTest, OneColumnTune) {
  Score* one = new Score("one", 1, kind_tune);
  scores.add(one);
  v0.set_score(one, true);
  // The helpers called without a score read sc, so it must name the new tune.
  sc = one;
  drag(v0, 20, 0, 5);  // draws the one cell, the drag stops at the length
  EXPECT_EQ(row(20, 0, 1), "0");
  a.edit_action = 's';
  click(v0, 20, 0);
  EXPECT_EQ(sel(), "20:0 ");
  a.edit_action = 'm';
  int x = cx(v0, 0), y = cy(20);
  v0.mouse_down(x, y, 1);
  // Three columns out settle the direction as time; the return to one column sets the real
  // distance.
  v0.mouse_moved(x + 18, y);
  v0.mouse_moved(x + 6, y);
  v0.mouse_up(x + 6, y);
  // The tune had one column, so the move to column 1 must lengthen it.
  ASSERT_GE(one->len, 2);
  EXPECT_EQ(row(20, 0, 2), ".S");
  EXPECT_EQ(sel(), "20:1 ");
  // The move has switched the tool off, so this is a plain click, which erases the note.
  click(v0, 20, 1);  // erase, and the node leaves the selection
  EXPECT_TRUE(selection.empty());
  click(v0, 20, 0, 3);
  EXPECT_EQ(one->end, 0);  // column 0 as the end means none
}
}  // namespace

namespace {
TEST_F(EditorTest, MoveInTimePastTheEndMovesTheEnd) {
  note(20, 3, 2);
  sc->end = 5;
  a.edit_action = 's';
  click(v0, 20, 3);
  a.edit_action = 'm';
  int x = cx(v0, 3), y = cy(20);
  v0.mouse_down(x, y, 1);
  // 18 pixels are three columns: the note goes from 3 and 4 to 6 and 7, past the end at 5, and the
  // end follows by the same three columns to 8.
  v0.mouse_moved(x + 18, y);
  v0.mouse_up(x + 18, y);
  EXPECT_EQ(row(20, 3, 9), "...SS.");
  EXPECT_EQ(sc->end, 8);
}
}  // namespace

namespace {
TEST_F(EditorTest, MusicViewGivesOnlyNoteInfo) {
  MusicView mv(400, 180);
  int src = tn.add("melody");
  Section& q = *mv.score->get_section(20, 3);
  q.set_cat(cat_note);
  q.set_colour(note_colour::red);
  q.set_src_tune(static_cast<unsigned>(src));
  a.edit_action = 'i';
  mv.mouse_down(3 * 6 + 1, 82, 1);
  mv.mouse_up();
  EXPECT_TRUE(msgs.has("   color=red #90group=0 #140 #250src=melody"));
  EXPECT_EQ(a.edit_action, 0);
  // No tune has this number, so the info line shows a question mark instead of a name.
  q.set_src_tune(127);
  held_key_for_tests = 'i';
  mv.mouse_down(3 * 6 + 1, 82, 1);
  EXPECT_TRUE(msgs.has("   color=red #90group=0 #140 #250src=?"));
  // Selecting is an editing key, which the music view refuses.
  held_key_for_tests = 's';
  mv.mouse_down(3 * 6 + 1, 82, 1);
  EXPECT_TRUE(msgs.has("unexpected key pressed"));
  held_key_for_tests = 0;
  // In this mode the rows are keys, not score lines, so even the note info is refused.
  mv.display_cmd(2);
  EXPECT_EQ(mv.mode, mode_keys);
  a.edit_action = 'i';
  mv.mouse_down(3 * 6 + 1, 82, 1);
  EXPECT_TRUE(msgs.has("note info: not available in 'white keys' mode"));
  for (int y : {-100, 0, 5000}) mv.mouse_down(10, y, 1);  // off the lines: nothing
}
}  // namespace

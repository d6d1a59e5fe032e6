// The score views under Xvfb: pixels at the computed cell places, and
// gestures made with synthetic pointer and key events.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/keysym.h>

#include <cstring>

#include "app/app.h"
#include "app/views/selection.h"
#include "app/views/view_registry.h"
#include "app/views/x_view.h"
#include "score/info_cmd.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/support/tune_gen.h"
#include "tests/support/xserver.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/rbutton.h"
#include "toolkit/loop.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {

struct Views {
  // The music view is kept in a function so that a test can reach it without an instance; it is
  // null until the first Views is built.
  static XMusicView*& music() {
    static XMusicView* m = nullptr;
    return m;
  }
  App a;
  TopWin* top;
  XScoreView* xv;
  Score* sc;
  Views() {
    reset_model();
    // Widgets live for the whole run, as in the program: one view for every test.
    static TopWin* t = nullptr;
    static XScoreView* x = nullptr;
    if (!t) {
      t = create_top_win("views", Rect(300, 100, 450, 420), false, nullptr, col_cream);
      map_top_win();
      x = new XScoreView(t->win, Rect(10, 10, 400, 220), 0);
      music() = new XMusicView(t->win, Rect(10, 240, 400, 170));
    }
    top = t;
    xv = x;
    // The shared view still has the zoom and display mode of the previous test, so these are put
    // back before a new score is made.
    xv->view.zoom_cmd(false);
    xv->view.mode = mode_instr;
    xv->view.prev_mode = 0;
    xv->view.key_y_off = key_y_normal;
    // The held key comes from the toolkit's last_key, so synthetic key events reach the tools as
    // real ones would.
    a.edit_hooks.held_key = [] { return static_cast<int>(last_key); };
    sc = new Score("t", 200, kind_tune);
    scores.add(sc);
    pump();
  }
  ~Views() {
    selection.view = nullptr;
    selection.drop();
    // The view outlives the score, so it must let go of the pointer before the model is reset.
    xv->view.score = nullptr;
    reset_model();
  }
  Window notes() const { return xv->notes->win; }
  ScoreView& v() { return xv->view; }
  void show() {
    v().set_score(sc, true);
    pump();
  }
  // This writes straight into the cells and draws nothing, so notes added this way need a show()
  // before their pixels are read.
  void note(int line, int col, int dur, int colour) {
    for (int c = col; c < col + dur; ++c) {
      Section& q = *sc->get_section(line, c);
      q = Section();
      q.set_cat(cat_note);
      q.set_colour(static_cast<unsigned>(colour));
    }
  }
  unsigned long px_cell(int line, int col) {
    // Three pixels in is the middle of an unzoomed column, which is six pixels wide.
    return pixel_at(dpy, notes(), v().col_x(col) + 3, v().note_y(line, 0));
  }
  void gesture(int line, int c0, int c1) {
    press_button(dpy, notes(), v().col_x(c0) + 2, 4 * line + 2);
    pump();
    // The pointer visits each column from c0 to c1, both included, with a pump after each move so
    // that the steps are handled one by one. The first move repeats the place of the press.
    for (int c = c0; c <= c1; ++c) {
      move_pointer(dpy, notes(), v().col_x(c) + 2, 4 * line + 2);
      pump();
    }
    release_button(dpy);
    pump();
  }
};

TEST(ViewsX, NotesAppearAtTheirCells) {
  Views t;
  t.note(20, 3, 2, note_colour::black);
  t.note(24, 10, 1, note_colour::red);
  t.note(30, 12, 1, note_colour::green);
  t.show();
  EXPECT_EQ(t.px_cell(20, 3), 0x000000u);
  EXPECT_EQ(t.px_cell(20, 4), 0x000000u);
  EXPECT_EQ(t.px_cell(24, 10), 0xFF0000u);
  EXPECT_EQ(t.px_cell(30, 12), 0x00C000u);
  EXPECT_EQ(t.px_cell(20, 6), 0xFFFFFFu);  // even line: no guide line
  EXPECT_EQ(t.px_cell(17, 6), 0x000000u);  // treble staff guide line
  EXPECT_EQ(t.px_cell(31, 6), 0x00F000u);  // bass staff guide line
}

TEST(ViewsX, DragsDrawAndEraseNotes) {
  Views t;
  t.show();
  t.a.cur_colour = note_colour::blue;
  t.gesture(22, 4, 9);
  for (int c = 4; c <= 9; ++c) {
    EXPECT_TRUE(t.sc->get_section(22, c)->is_note()) << c;
    EXPECT_EQ(t.px_cell(22, c), 0x0000FFu) << c;
  }
  EXPECT_FALSE(t.sc->get_section(22, 10)->is_note());
  // This drag begins on a note, so it erases where the first one drew. Columns 7 to 9 turn white
  // again, and column 6, left of the start, keeps its note.
  t.gesture(22, 7, 12);
  for (int c = 7; c <= 9; ++c) {
    EXPECT_FALSE(t.sc->get_section(22, c)->is_note()) << c;
    EXPECT_EQ(t.px_cell(22, c), 0xFFFFFFu) << c;
  }
  EXPECT_EQ(t.px_cell(22, 6), 0x0000FFu);
}

TEST(ViewsX, ShiftDragMovesTheSelection) {
  Views t;
  t.note(20, 3, 3, note_colour::black);
  t.show();
  t.a.edit_action = 's';
  // A click on the first cell with the selection tool takes the whole note, hence three nodes.
  t.gesture(20, 3, 3);
  ASSERT_EQ(selection.list.size(), 3u);
  t.a.edit_action = 'm';
  key_down(dpy, XK_Shift_L);
  pump();
  int x = t.v().col_x(4) + 2, y = 4 * 20 + 2;
  press_button(dpy, t.notes(), x, y);
  pump();
  // The pointer moves one column of six pixels at a time, ending 24 pixels or four columns to the
  // right, so cells 3 to 5 land on 7 to 9.
  for (int dx : {6, 12, 18, 24}) {
    move_pointer(dpy, t.notes(), x + dx, y);
    pump();
  }
  release_button(dpy);
  key_up(dpy, XK_Shift_L);
  pump();
  for (int c = 3; c <= 5; ++c) EXPECT_FALSE(t.sc->get_section(20, c)->is_note()) << c;
  for (int c = 7; c <= 9; ++c) {
    EXPECT_TRUE(t.sc->get_section(20, c)->selected()) << c;
    // The test asks only for something other than white here, so it does not depend on the colour
    // in which selected notes are drawn.
    EXPECT_NE(t.px_cell(20, c), 0xFFFFFFu) << c;
  }
  EXPECT_EQ(t.px_cell(20, 4), 0xFFFFFFu);
}

TEST(ViewsX, SidePanelWidgetsZoomAndChangeTheDisplay) {
  Views t;
  t.note(20, 3, 1, note_colour::red);
  t.show();
  click(dpy, t.xv->zoom->win, 5, 5);
  pump();
  EXPECT_TRUE(t.v().zoomed);
  EXPECT_EQ(pixel_at(dpy, t.notes(), 3 * 18 + 9, 82), 0xFF0000u);
  click(dpy, t.xv->zoom->win, 5, 5);
  pump();
  EXPECT_FALSE(t.v().zoomed);
  // The fourth row of the display radio: the keyboard display, signs column hidden.
  click(dpy, t.xv->display->win, 10, 3 * 14 + 7);
  pump();
  EXPECT_EQ(t.v().mode, mode_keys);
  EXPECT_EQ(pixel_at(dpy, t.notes(), 3 * 6 + 3, t.v().key_row_y(20, 0)), 0xFF0000u);
  XWindowAttributes wa;
  XGetWindowAttributes(dpy, t.xv->signs->win, &wa);
  EXPECT_EQ(wa.map_state, IsUnmapped);
  click(dpy, t.xv->display->win, 10, 7);
  pump();
  EXPECT_EQ(t.v().mode, mode_instr);
  XGetWindowAttributes(dpy, t.xv->signs->win, &wa);
  // A mapped window may be reported as viewable or, under an unmapped parent, as unviewable, so
  // the test rules out only the unmapped state.
  EXPECT_NE(wa.map_state, IsUnmapped);
}

TEST(ViewsX, HeldKeyChoosesPortandoAndTheLinkIsDrawn) {
  Views t;
  t.note(20, 3, 2, note_colour::black);
  t.note(24, 8, 1, note_colour::black);
  t.show();
  move_pointer(dpy, t.notes(), t.v().col_x(3) + 2, 82);
  pump();
  // The key must be down before the button, since the press is what picks the tool. It is released
  // before the drag goes on, so the choice has to last until the button comes up.
  key_down(dpy, XK_p);
  pump();
  press_button(dpy, t.notes(), t.v().col_x(3) + 2, 82);
  pump();
  key_up(dpy, XK_p);
  pump();
  move_pointer(dpy, t.notes(), t.v().col_x(8) + 2, 4 * 24 + 2);
  pump();
  release_button(dpy);
  pump();
  const Section& last = *t.sc->get_section(20, 4);
  // The link is stored in the note's last cell, column 4. Its delta is 24 - 20 = 4 lines, and its
  // distance counts from the column after the note: 8 - 5 = 3.
  EXPECT_EQ(last.porta_delta(), 4);
  EXPECT_EQ(last.porta_dist(), 3u);
  // The held key picks the tool for this one gesture and leaves the chosen action at 0.
  EXPECT_EQ(t.a.edit_action, 0);
  // The link runs from the right end of column 4 to column 8, four lines down.
  int x0 = t.v().col_x(5), x1 = t.v().col_x(8);
  // With unscrolled six-pixel columns the ends are x 30 and 48, so the pixel tested is the
  // midpoint, 39 across and 90 down.
  EXPECT_EQ(pixel_at(dpy, t.notes(), (x0 + x1) / 2, (82 + 98) / 2), 0x000000u);
}

TEST(ViewsX, ViewsFollowZoomScrollAndDisplay) {
  Views t;
  t.note(20, 3, 1, note_colour::red);
  t.note(20, 45, 1, note_colour::red);
  t.show();
  t.v().zoom_cmd(true);
  pump();
  EXPECT_EQ(t.v().col_width, 18);
  EXPECT_EQ(pixel_at(dpy, t.notes(), 3 * 18 + 9, 82), 0xFF0000u);
  t.v().zoom_cmd(false);
  // The scroll position is in pixels, so 6 * 40 puts column 40 at the left edge and column 45
  // appears as the sixth column, at x 33. Zoom is switched off first because the sum counts on
  // six-pixel columns.
  t.v().scroll_cmd(6 * 40, false);
  pump();
  EXPECT_EQ(t.v().first_col, 40);
  EXPECT_EQ(pixel_at(dpy, t.notes(), 5 * 6 + 3, 82), 0xFF0000u);
  // One column further: the area shifts and only the new strip is drawn.
  t.v().scroll_cmd(6 * 41, false);
  pump();
  EXPECT_EQ(pixel_at(dpy, t.notes(), 4 * 6 + 3, 82), 0xFF0000u);
  // The note's former place must be white again; a shift that left old pixels behind would show
  // red here.
  EXPECT_EQ(pixel_at(dpy, t.notes(), 5 * 6 + 3, 82), 0xFFFFFFu);
  t.v().display_cmd(3);
  pump();
  int y = t.v().key_row_y(20, 0);
  EXPECT_EQ(pixel_at(dpy, t.notes(), 4 * 6 + 3, y), 0xFF0000u);
}
// Pixels of the box [x0, x1) x [y0, y1) of win darker than mid grey.
int dark_pixels(Window win, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y) {
      unsigned long p = pixel_at(dpy, win, x, y);
      // The sum of the three channels is compared with 384, and the result counts as 0 or 1. The
      // strip's background F0F0F0 sums to 720 and is not counted.
      n += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) < 3 * 128;
    }
  return n;
}

TEST(ViewsX, InfoStripDrawsTuneNamesAtTheirColumns) {
  Views t;
  XMusicView* mv = Views::music();
  InfoCmd r(info_tune);
  std::strcpy(r.value.name, "WWW");
  ASSERT_TRUE(append_info(mv->view.score, 20, std::move(r)));
  mv->view.first_col = 0;
  // append_info changes the score alone here, so the strip is redrawn before its pixels are read.
  mv->view.redraw(true, 0);
  pump();
  Window info = mv->info->win;
  EXPECT_EQ(pixel_at(dpy, info, 60, 45), 0xF0F0F0u);
  EXPECT_GT(dark_pixels(info, 120, 150, 2, 14), 0);  // column 20 at x 120
  EXPECT_EQ(dark_pixels(info, 0, 110, 2, 14), 0);
  // Scrolled by ten columns the name follows its column.
  mv->view.scroll_cmd(6 * 10, false);
  pump();
  // Ten columns are 60 pixels, so the name moves from x 120 to 60, and its old place must be
  // empty.
  EXPECT_GT(dark_pixels(info, 60, 90, 2, 14), 0);
  EXPECT_EQ(dark_pixels(info, 100, 150, 2, 14), 0);
  // The music view lives on after this test, so the name is taken out of its score again.
  mv->view.score->info[20].clear();
}
}  // namespace

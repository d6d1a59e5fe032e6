/*
 * Builds the chords window and carries its choices into the active score view. The toolkit calls
 * the free callbacks, which find the window through app->chordsw and forward to its methods. Those
 * update the ChordsState st first and then repaint the degrees, the circle or the view from it.
 * Recolouring changes how a view looks, whereas "set key" and "force key" alter the score itself
 * and then run the score_changed and unset_active hooks.
 */
#include "app/window/chords_window.h"

#include <string>

#include "app/app.h"
#include "app/look.h"
#include "app/views/score_view.h"
#include "app/views/view_registry.h"
#include "app/views/x_view.h"
#include "app/window/main_window.h"
#include "score/data_dirs.h"
#include "score/score.h"
#include "toolkit/alert.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/draw.h"
#include "toolkit/edit_win.h"
#include "toolkit/rbutton.h"
#include "toolkit/relaxed.h"
#include "toolkit/scrollbar.h"
#include "toolkit/subwin.h"
#include "toolkit/xpm.h"
#include "toolkit/xwindows.h"

namespace {
constexpr int row_h = 14;

const PixmapMask& sign_picture(int kind) {  // 1 sharp, 2 flat
  static const char* const sharp_xpm[] = {"6 10 2 1", "# c #0000ff", ". c #ffffff",
                                          "...#..", ".#.#..", ".####.", "####..", ".#.#..",
                                          ".#.#..", ".####.", "####..", ".#.#..", ".#...."};
  static const char* const flat_xpm[] = {"6 10 2 1", "# c #0000ff", ". c #ffffff",
                                         ".#....", ".#....", ".#....", ".#....", ".###..",
                                         ".#..#.", ".#..#.", ".#.#..", ".##...", ".#...."};
  // Local statics, so the pictures are converted once, at the first sign drawn, when there is
  // already a window to draw in.
  static PixmapMask s = read_xpm(sharp_xpm), f = read_xpm(flat_xpm);
  return kind == 1 ? s : f;
}

void draw_sign(Window win, int kind, Point at) {
  // Kind 0, the entry for C, has no sign and draws nothing.
  if (kind != 1 && kind != 2) return;
  const PixmapMask& pm = sign_picture(kind);
  if (pm.pm) copy_pixmap_masked(win, at, pm.pm, pm.mask, 6, 10);
}

// Null until chords_window_cmd has stored the finished window, so a callback that fires during the
// constructor does nothing.
ChordsWindow* cw() { return app ? app->chordsw : nullptr; }

void key_row(Window win, XftDraw* xft, Id, int r, int y_off) {
  if (r < 0 || r > 12) return;
  // Rows run from B at the top (r = 0, key 12) down to C (r = 12, key 0). y_off is the distance
  // the list is scrolled.
  const int key = 12 - r, y = row_h * r - y_off;
  xft_draw_string(xft, xft_black, Point(4, y + 10), chord_key_names[key]);
  xft_draw_string(xft, xft_black, Point(34, y + 10), relative_minor_names[key]);
  if (key != 0) {
    xft_draw_string(xft, xft_blue, Point(64, y + 10), std::to_string(key_accidentals[key]).c_str());
    draw_sign(win, key_sign_picture[key], Point(74, y));
  }
}

void close_cmd(int, int) {
  // The window is hidden, not destroyed, so its choices are still there when chords_window_cmd
  // maps it again.
  if (ChordsWindow* c = cw()) c->subw->unmap();
}
void key_cmd(int, int, int nr, int) {
  if (ChordsWindow* c = cw()) c->key_cmd(nr);
}
void choice_cmd(int, int, int nr, int) {
  if (ChordsWindow* c = cw()) c->choice_cmd(nr);
}
void local_cmd(int, int, bool on) {
  if (ChordsWindow* c = cw()) c->local_cmd(on);
}
void button_cmd(int id, int) {
  ChordsWindow* c = cw();
  if (!c) return;
  if (id == 'setk') c->set_key_cmd();
  else if (id == 'frck') c->force_key_cmd();
  else if (id == 'rdsc') c->read_scales_cmd();
}
void scroll_cmd(int, int, int value, int, bool) {
  if (ChordsWindow* c = cw()) c->scales->set_y_off(value);
}
void circle_display(int, int markers) {
  // A markers value of 1 asks for the marker fills alone; other values draw the whole circle.
  if (ChordsWindow* c = cw()) c->draw_circle(markers == 1);
}

// The active view as a score view, or null when the active view is neither 0 nor 1. Callers must
// test the result before each use.
XScoreView* active_xview() {
  if (!app || !main_window || (app->active_view != 0 && app->active_view != 1)) return nullptr;
  return main_window->views[app->active_view];
}

void unset_active() {
  if (app && app->hooks.unset_active) app->hooks.unset_active();
}
void score_changed() {
  if (app && app->hooks.score_changed) app->hooks.score_changed();
}
}  // namespace

ChordsWindow::ChordsWindow(Point pt) {
  subw = new SubWin("keys, chords, scales", Rect(pt.x, pt.y, 300, 430), true, col_bg, nullptr, close_cmd,
                    'chws');
  keys = new RButWin(subw, Rect(0, 14, 86, 182), 0, "keys", false, ::key_cmd, col_bg, 'keys');
  set_key = new Button(subw->win, Rect(2, 212, 48, 0), 0, "set key", button_cmd, 'setk');
  force_key = new Button(subw->win, Rect(52, 212, 58, 0), 0, "force key", button_cmd, 'frck');
  read = new Button(subw->win, Rect(120, 212, 72, 0), 0, "read scales", button_cmd, 'rdsc');
  local = new CheckBox(subw->win, Rect(210, 212, 0, 15), 0, col_bg, "local dep.", ::local_cmd, 'locd');
  degrees = new EditWin(subw->win, Rect(90, 14, 17, 182), 0, false, nullptr, 'degr');
  scales = new RButWin(subw, Rect(120, 14, 164, 190), 0, "scales, chords", false, ::choice_cmd, col_bg, 'scal');
  scroll = new VScrollbar(subw->win, Rect(286, 14, 0, 190), 0, 0, scroll_cmd, 'scsc');
  for (int r = 0; r < 13; ++r) keys->add_rbut(Label(key_row), xft_black);
  // Row 12 is C, which matches the initial chosen_key of 0, so the list, the degrees and the
  // circle agree before the first click.
  keys->set_rbutnr(12, 0, false);
  fill_degrees();
  circle = new BgrWin(subw->win, Rect(50, 235, 190, 190), 0, circle_display, col_bg, 0, Id('circ', 0));
}

// Line r of the text belongs beside row r of the keys list, so both need the same 13 rows in the
// same order.
void ChordsWindow::fill_degrees() {
  degrees->reset();
  for (int r = 0; r < 13; ++r) degrees->insert_line(st.degree_line(r).c_str(), r);
}

void ChordsWindow::draw_circle(bool markers_only) {
  const int chosen_pos = key_circle_pos(st.chosen_key);
  if (markers_only) {
    for (int i = 0; i < 12; ++i) {
      CirclePoint m = circle_marker(i);
      // Radius 4 stays inside the outline of radius 5, so a new key moves the red mark without
      // redrawing outlines or labels.
      fill_circle(circle->win, 0, i == chosen_pos ? col_red : col_bg, Point(m.x, m.y), 4);
    }
    return;
  }
  circle->clear();
  ::draw_circle(circle->win, 2, col_grey, Point(95, 95), 60);
  for (int i = 0; i < 12; ++i) {
    CirclePoint m = circle_marker(i), l = circle_label(i);
    // The discs come after the large circle so that they cover its line where the two meet.
    fill_circle(circle->win, 0, i == chosen_pos ? col_red : col_bg, Point(m.x, m.y), 5);
    ::draw_circle(circle->win, 2, col_grey, Point(m.x, m.y), 5);
    const int key = circle_keys[i];
    xft_draw_string(circle->xft, xft_black, Point(l.x, l.y), chord_key_names[key]);
    // Position 0 is C, which has no accidentals to show.
    if (i > 0) {
      xft_draw_string(circle->xft, xft_blue, Point(l.x, l.y + 12), std::to_string(key_accidentals[key]).c_str());
      draw_sign(circle->win, key_sign_picture[key], Point(l.x + 10, l.y + 2));
    }
  }
}

void ChordsWindow::read_scales_cmd() {
  // Reads into a separate list, so the present entries survive when no file is found. The current
  // directory comes first, then the shared ones in order until a file opens; one with a format
  // error still counts as found.
  std::vector<ScaleEntry> got;
  bool found = ::read_scales(".", got);
  for (size_t i = 0; !found && i < shared_data_dirs().size(); ++i)
    found = ::read_scales(shared_data_dirs()[i].c_str(), got);
  if (!found) {
    alert("file %s not found in . or in %s", chords_file_name, dirs_text(shared_data_dirs()).c_str());
    return;
  }
  scales->empty();
  scroll->set_ypos(0);
  scales->set_y_off(0);
  st.entries = std::move(got);
  st.entries_replaced();
  int last = -1;
  for (const ScaleEntry& e : st.entries) {
    XftColor* col = e.type == scale_type_chord ? xft_blue : e.type == scale_type_scale ? xft_red : xft_black;
    scales->add_rbut(Label(e.name.c_str()), col);
    ++last;
  }
  // With 10 entries last is 9 and the range 14 * 9 + 28 = 154, one row more than the entries fill.
  // An empty list gives 14.
  scroll->set_range(row_h * last + 28);
  scales->draw();
}

void ChordsWindow::key_cmd(int r) {
  // Must come first: the degrees, the view and the circle below all read the new chosen_key.
  st.choose_key_row(r);
  // Set here as well as in recolour_active, which returns early without an active score view or a
  // chosen entry.
  if (app) app->chords_key = key_semitone(st.chosen_key);
  fill_degrees();
  recolour_active();
  draw_circle(true);
}

void ChordsWindow::choice_cmd(int n) {
  // Choosing an entry can change local_dep, so the old value is kept to tell whether the check box
  // has to follow.
  const bool was_local = st.local_dep;
  if (!st.choose(n)) return;
  if (st.local_dep != was_local) local->set_cbval(st.local_dep, 0, true);
  recolour_active();
}

void ChordsWindow::local_cmd(bool on) {
  // Nothing is redrawn here; a view takes the new key source at the next recolour_active.
  st.set_local(on);
}

void ChordsWindow::recolour_active() {
  XScoreView* xv = active_xview();
  uint32_t rows[scale_notes];
  if (!xv || !st.rows(rows)) return;
  ScoreView& v = xv->view;
  // The list's marker for an uncoloured row is translated into the view's own, no_row.
  for (int i = 0; i < scale_notes; ++i) v.row_colours[i] = rows[i] == chord_row_none ? no_row : rows[i];
  v.key_source = st.view_key_source();
  if (app) app->chords_key = key_semitone(st.chosen_key);
  // A view without a score gets the name in key 0, C.
  std::string name = st.name(v.score ? v.score->key : 0);
  xv->chord_mode(name.c_str());
  // The colours are stored in every mode, but a redraw is needed just where they are on display.
  if (v.mode == mode_keys) v.redraw(true, 0);
}

void ChordsWindow::set_key_cmd() {
  XScoreView* xv = active_xview();
  if (!xv || !xv->view.score || xv->view.score->kind != kind_tune) return;
  ScoreView& v = xv->view;
  v.score->set_key(st.chosen_key);
  score_changed();
  // These two modes need the whole view redrawn after a key change; elsewhere new signs at the
  // side are enough.
  if (v.mode == mode_accid || v.mode == mode_keys) v.redraw(true, 0);
  else {
    v.draw_signs();
    v.flush();
  }
  unset_active();
}

void force_key_signs(Score* sc) {
  for (int l = 0; l < sclin_max; ++l) {
    // All notes of a line take that line's sign. is_note is asked of the first section alone; the
    // rest of its chain is set along with it.
    const unsigned sign = sc->lines[l].sign;
    for (int c = 0; c < sc->len; ++c) {
      Section* s = sc->get_section(l, c);
      if (!s->is_note()) continue;
      for (Section* p = s; p; p = p->next()) p->set_sign(sign);
    }
  }
}

void ChordsWindow::force_key_cmd() {
  XScoreView* xv = active_xview();
  // Refused in keys mode, unlike "set key", and for scores that are not tunes.
  if (!xv || xv->view.mode == mode_keys || !xv->view.score || xv->view.score->kind != kind_tune) return;
  force_key_signs(xv->view.score);
  score_changed();
  xv->view.redraw(true, 0);
  unset_active();
}

void chords_window_cmd() {
  if (!app) return;
  // The pointer is stored after the constructor returns, and from then on the same window is
  // reused.
  if (!app->chordsw) app->chordsw = new ChordsWindow(Point(700, 20));
  else app->chordsw->subw->map();
}

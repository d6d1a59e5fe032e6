// Stand-ins for the score views and the music view: each keeps its place in
// the window and the score it shows, and draws the score's name.
#include "app/app.h"
#include "app/look.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/section.h"
#include "toolkit/bgrwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// Null before the main window exists and for a number that is no view, so a caller that passes on
// an arbitrary number has to test the result.
Placeholder* slot(int view) {
  if (!main_window) return nullptr;
  if (view == music_view_nr) return &main_window->music;
  return view == 0 || view == 1 ? &main_window->views[view] : nullptr;
}

// Serves as the windows' display callback, with the view number taken from the second half of the
// window's Id. Clearing comes first, so an old name does not show through, and an empty view is
// left blank.
void view_display(int, int view) {
  Placeholder* p = slot(view);
  if (!p) return;
  p->area->clear();
  if (p->sc) xft_draw_string(p->area->xft, xft_black, Point(4, 14), tune_name(p->sc));
}

void redraw(int view) {
  view_display(0, view);
}

void show_tune(int view, Score* sc) {
  if (Placeholder* p = slot(view)) {
    // The score is stored before the redraw because view_display reads it from the placeholder; a
    // null score thus blanks the view.
    p->sc = sc;
    redraw(view);
  }
}

void empty_views() {
  show_tune(0, nullptr);
  show_tune(1, nullptr);
}

Score* view_score(int view) {
  Placeholder* p = slot(view);
  return p ? p->sc : nullptr;
}

// A negative act_view means no view was chosen. The choice is used up by one tune, so the next
// needs a new one.
void show_in_active(Score* sc) {
  if (app->act_view < 0) return;
  show_tune(app->act_view, sc);
  app->act_view = no_view;
}

// Both views can hold the same score, so the loop does not stop at the first match.
void refreshed(Score* sc) {
  for (int v = 0; v < 2; ++v)
    if (view_score(v) == sc) redraw(v);
}

void drop(Score* sc) {
  for (int v = 0; v < 2; ++v)
    if (view_score(v) == sc) show_tune(v, nullptr);
}

// The placeholder is used untested: build_music_view must have run, as it supplies both the area
// and the score.
void clear_music() {
  Placeholder* p = slot(music_view_nr);
  p->sc->reset(true);
  redraw(music_view_nr);
}
}  // namespace

void build_views(MainWindow& mw) {
  for (int v = 0; v < 2; ++v) {
    Rect r(60, v == 0 ? 0 : 209, 337, 205);
    mw.views[v].area = new BgrWin(top_win->win, r, 2, view_display, col_view_bg, 0, Id('scv', v));
    // With a single tune last is 0, so view 0 gets it and view 1 stays empty.
    if (v <= scores.last) mw.views[v].sc = scores.items[v];
  }
  AppHooks& h = app->hooks;
  h.show_tune = show_tune;
  h.empty_views = empty_views;
  h.view_score = view_score;
  h.show_in_active_view = show_in_active;
  h.tune_refreshed = refreshed;
  h.drop_tune = drop;
  h.unset_active = [] { app->act_view = no_view; };
  h.clear_music = clear_music;
}

void build_music_view(MainWindow& mw) {
  mw.music.area = new BgrWin(top_win->win, Rect(2, 418, 396, 256), 2, view_display, col_view_bg, 0,
                             Id('muv', music_view_nr));
  mw.music.sc = new Score("music", tune_len0, kind_music);
}

// The score views and the music view in the main window, and what the
// model asks of them.
#include <X11/keysym.h>

#include "app/app.h"
#include "app/look.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "app/views/tools.h"
#include "app/views/view_registry.h"
#include "app/views/x_view.h"
#include "score/score.h"
#include "score/scores.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/loop.h"
#include "toolkit/rbutton.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// Connects the two score views and the music view to the model. build_views makes the score views
// with their buttons and fills app->hooks and app->edit_hooks with the local functions;
// build_music_view makes the third view and ties it to app->music. The hooks name a view by
// number: 0 and 1 are score views, music_view_nr is handled apart. This lookup gives null for
// other numbers, so a request for such a view is ignored.
ScoreView* view(int v) { return v == 0 || v == 1 ? score_views[v] : nullptr; }

void show_tune(int v, Score* sc) {
  if (ScoreView* sv = view(v)) {
    if (sc) sv->set_score(sc, true);
    else sv->unshow();
  }
}

void empty_views() {
  for (int v = 0; v < 2; ++v)
    if (ScoreView* sv = view(v)) sv->unshow();
}

// The music view is tested first because view() knows only 0 and 1. Null means either no such view
// or a view without a score.
Score* view_score(int v) {
  if (v == music_view_nr) return the_music_view ? the_music_view->score : nullptr;
  ScoreView* sv = view(v);
  return sv ? sv->score : nullptr;
}

// Holding Shift keeps the view active for further commands.
void unset_active() {
  if (last_key == XK_Shift_L || last_key == XK_Shift_R) return;
  // The button, the view number and the meter display change together; with Shift all three stay
  // as they are.
  if (app->active_buttons) app->active_buttons->reset();
  app->active_view = no_view;
  show_meter(app->meter);
}

// Uses up the active state: after one tune is shown the view is no longer active, unless Shift is
// held. Without an active view nothing happens.
void show_in_active(Score* sc) {
  ScoreView* sv = view(app->active_view);
  if (!sv) return;
  sv->set_score(sc, true);
  unset_active();
}

// The tune got new contents (cleared, copied onto): the views that show it
// start at its first column, and a selection there lost its cells.
void refreshed(Score* sc) {
  for (int v = 0; v < 2; ++v)
    if (ScoreView* sv = view(v); sv && sv->score == sc) {
      if (selection.view == sv) selection.drop();
      if (sv->host) sv->host->set_group(sc->group);
      // The first column is set before scroll_range and redraw, so that both work from the new
      // position.
      sv->first_col = 0;
      sv->scroll_range();
      sv->redraw(true, 0);
    }
}

void drop(Score* sc) {
  ScoreView* sv = nullptr;
  if (find_view(sc, sv)) sv->unshow();
}

// The music view must exist. A selection in it is reset before the music is, while its cells are
// still there; a selection in a score view is kept.
void clear_music() {
  MusicView* mv = the_music_view;
  if (selection.view == mv) selection.reset();
  app->reset_music();  // the score, its pool half and the samples its settings chose
  mv->first_col = 0;
  mv->scroll_range();
  mv->redraw(true, 0);
}

// Leaves from and to untouched when the view is missing, so the caller must give them values
// first. A negative play_stop is passed on as 0: start 16 and stop -1 give 16 and 0.
void play_range(int v, int* from, int* to) {
  ScoreViewBase* sv = v == music_view_nr ? static_cast<ScoreViewBase*>(the_music_view) : view(v);
  if (!sv) return;
  *from = sv->play_start;
  *to = sv->play_stop < 0 ? 0 : sv->play_stop;
}

bool repeat_box(int v) { return main_window->views[v]->repeat->value; }
bool one_colour_box(int v) { return main_window->views[v]->play_1col->value; }

// v is the second half of the button's Id, set in build_views. A press during playing is ignored.
void view_play_cmd(int, int v) {
  if (!app->play.is_playing.load()) app->play_view(v);
}

// Lights the button whose first id equals the action's tag; without a match the panel stays as it
// is. ctrl->last is the last index, hence the <=.
void show_tool(int action) {
  ToolsPanel& t = main_window->tools;
  int tag = tool_tag(action);
  for (int i = 0; i <= t.ctrl->last; ++i)
    if (t.ctrl->buts[i]->id.id1 == tag) t.ctrl->set_rbut(t.ctrl->buts[i], 0);
}

void selection_shown(bool some) {
  Button* b = main_window->tools.unselect;
  // The colour is only stored here; the draw that follows makes it visible.
  b->text_col = some ? xft_red : xft_black;
  b->draw();
}
}  // namespace

// app->active_buttons must exist before this runs, since each view adds its "active" button to
// that one group.
void build_views(MainWindow& mw) {
  Window top = top_win->win;
  for (int v = 0; v < 2; ++v) {
    // Each view is 205 high: view 0 takes 0 to 205 and view 1 starts at 209, which leaves a gap of
    // 4.
    mw.views[v] = new XScoreView(top, Rect(60, v == 0 ? 0 : 209, 337, 205), v);
    Window side = mw.views[v]->side->win;
    mw.view_buttons[v].play = new Button(side, Rect(2, 187, 33, 0), 0, "play", view_play_cmd, Id(0, v));
    mw.view_buttons[v].active =
        app->active_buttons->add_extbut(side, Rect(38, 174, 42, 0), 0, "active", Id(0, v));
    RButWin* gr = new RButWin(mw.views[v]->side, Rect(58, 32, 18, 42), 0, "gr#", false, rbutwin_cmd,
                              col_white, Id('grnr', v));
    for (const char* g : {"0", "1", "2"}) gr->add_rbut(Label(g), xft_black);
    mw.views[v]->host.group_radio = gr;  // "gr#", made here with the main window's dispatcher
    XViewHost& host = mw.views[v]->host;
    host.normal_cursor = cursor_up_arrow;
    host.note_cursor = cursor_square;
    host.other_cursor = cursor_cross;
    set_cursor(mw.views[v]->notes->win, cursor_up_arrow);
    set_cursor(mw.views[v]->measure->win, cursor_text);
    // The first tunes go into the views in order. With a single tune (last = 0) view 0 gets it and
    // view 1 gets none.
    if (v <= scores.last) mw.views[v]->view.set_score(scores.items[v], false);
  }
  AppHooks& h = app->hooks;
  h.show_tune = show_tune;
  h.empty_views = empty_views;
  h.view_score = view_score;
  h.show_in_active_view = show_in_active;
  h.tune_refreshed = refreshed;
  h.drop_tune = drop;
  h.unset_active = unset_active;
  h.clear_music = clear_music;
  h.clear_selection = clear_selection;
  h.play_range = play_range;
  h.view_repeat = repeat_box;
  h.view_one_colour = one_colour_box;
  EditHooks& e = app->edit_hooks;
  e.held_key = [] { return static_cast<int>(last_key); };
  e.text_focus = [] { return ::text_focus(); };
  e.show_tool = show_tool;
  e.tools_off = [] { main_window->tools.ctrl->reset(); };
  e.score_changed = [] { score_lamp(false); };
  e.selection_shown = selection_shown;
  e.unset_active = unset_active;
}

void build_music_view(MainWindow& mw) {
  mw.music = new XMusicView(top_win->win, Rect(2, 418, 396, 256));
  set_cursor(mw.music->notes->win, cursor_up_arrow);
  set_cursor(mw.music->measure->win, cursor_text);
  // The App's music score is the one the script builds and the player plays.
  delete mw.music->view.score;
  // Until this assignment view.score points to a deleted score, so nothing may use the view in
  // between. Afterwards the view and the App share one Score object, not a copy.
  mw.music->view.score = app->music;
}

// The tunes list, its commands, and the prompt strip they ask through.
#include <deque>
#include <string>

#include "app/app.h"
#include "app/look.h"
#include "app/views/score_view.h"
#include "app/views/view_registry.h"
#include "app/window/commands.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "toolkit/dialog_win.h"
#include "toolkit/rbutton.h"
#include "toolkit/row_rules.h"
#include "toolkit/scrollbar.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {
// Keeps the tunes list in step with the model and asks for names in the prompt strip.
// build_tunes_list makes the list and its scrollbar, then gives the local functions to app->hooks
// and score_hooks, so that the model can change the list. The commands go the other way: they call
// app at once, or give ask an action that calls it with the entered text. This accessor is null
// until main_window is set, and the list functions then leave the list alone.
RButWin* list() { return main_window ? main_window->tunes.buttons : nullptr; }

void select_cmd(int, int, int nr, int) { app->select_tune(nr); }

void scroll_cmd(int, int, int value, int, bool) {
  if (RButWin* l = list()) l->set_y_off(value);
}

// Returns null when there is no list, so a score may lack a button; renamed tests sc->rbut for
// that reason.
RButton* add_button(const char* label) {
  RButWin* l = list();
  if (!l) return nullptr;
  RButton* rb = l->add_rbut(Label(copy_label(label)), xft_black);  // the first becomes active
  l->draw();
  return rb;
}

void delete_button(RButton* rb) {
  if (RButWin* l = list()) {
    l->del_rbut(rb);
    l->draw();
  }
}

void delete_buttons() {
  if (RButWin* l = list()) {
    l->empty();
    l->draw();
  }
}

void reset_scroll(int range) {
  if (!main_window) return;
  VScrollbar* sb = main_window->tunes.scroll;
  sb->set_range(range);
  sb->set_ypos(0);
  list()->set_y_off(0);
}

// Brings row into sight with the least work: the bar always takes the new range, but when
// offset_showing returns the present offset the list is not drawn again.
void scroll_to(int range, int row) {
  if (!main_window) return;
  VScrollbar* sb = main_window->tunes.scroll;
  RButWin* l = list();
  sb->set_range(range);
  int off = offset_showing(l->y_off, row, rbut_row_height, l->height);
  if (off == l->y_off) return;
  sb->set_ypos(off);
  // The bar's value is rounded to its pixels, and small moves do not redraw:
  // the row is shown at exactly this offset.
  l->y_off = off;
  // The offset was stored without set_y_off, so the list has to be wiped and drawn here.
  l->clear();
  l->draw();
}

void relabel(RButton* rb, const char* label) {
  if (RButWin* l = list()) l->re_label(rb, copy_label(label));
}

void set_button(int index) {
  if (RButWin* l = list()) l->set_rbutnr(index, 0, true);
}

// Both score views may show the same tune, so the loop goes on after a match.
void renamed(Score* sc) {
  if (sc->rbut) relabel(sc->rbut, tune_name(sc));
  for (ScoreView* v : score_views)
    if (v && v->score == sc && v->host) v->host->set_name(tune_name(sc));
}

// The prompts' actions.
void add_action(const char* text) {
  app->add_tune(text);
}
void copy_action(const char* text) {
  if (app->copy_tune(text)) prompt_result("copied");
}
void rename_action(const char* text) { app->rename_tune(text); }
}  // namespace

// A deque's push_back never moves the strings already in it, so earlier c_str() pointers stay
// valid; a growing vector would move short texts along with their string objects. Each call adds a
// string, even for a repeated label, and none is ever freed. text must not be null.
const char* copy_label(const char* text) {
  // The list keeps label pointers: each text stays put for the whole run.
  static std::deque<std::string>* keep = new std::deque<std::string>;
  keep->push_back(text);
  return keep->back().c_str();
}

void build_tunes_list(MainWindow& mw) {
  mw.tunes.buttons = new RButWin(top_win, Rect(403, 38, 92, 110), 1, "tunes", false, select_cmd, col_cream, 'tune');
  // scores.last is an index, not a count: it is -1 with no tunes, and the loop is then skipped.
  for (int i = 0; i <= scores.last; ++i) {
    Score* sc = scores.items[i];
    sc->rbut = mw.tunes.buttons->add_rbut(Label(copy_label(tune_name(sc))), xft_black);
  }
  if (scores.last >= 0) {
    mw.tunes.buttons->set_rbutnr(0, 0, false);
    app->cur_tune = scores.items[0];
  }
  // The range is 14 for each tune and 14 over: ten tunes (last = 9) give 154, an empty list gives
  // 14.
  mw.tunes.scroll = new VScrollbar(top_win->win, Rect(495, 38, 0, 110), 1, 14 * scores.last + 28, scroll_cmd, 'tusc');
  AppHooks& h = app->hooks;
  h.add_tune_button = add_button;
  h.delete_tune_button = delete_button;
  h.delete_tune_buttons = delete_buttons;
  h.reset_tunes_scroll = reset_scroll;
  h.tunes_scroll_to = scroll_to;
  h.set_tune_button = set_button;
  h.tune_renamed = renamed;
  // The tunes swapped by the triangles take each other's button labels.
  score_hooks.relabel_button = relabel;
  h.prompt_result = prompt_result;
  h.score_changed = [] { score_lamp(false); };
  h.set_meter_slider = [](int meter, int) { show_meter(meter); };
  h.show_measure = show_measure_text;
  h.clip_lamp = clip_lamp;
}

// entry is the text offered at first. A chooser other than 0 is passed on with fill_menu for a
// menu of choices; 0 gives a plain entry.
void ask(const char* question, const char* entry, DialogAction action, int chooser) {
  DialogWin* p = app->prompt;
  p->show_label(question, col_pink);
  if (chooser) p->ask_hist(entry, action, true, fill_menu, chooser);
  else p->ask(entry, action);
  p->take_focus();
}

// Replaces the question in the same label, with col_bg in place of the pink.
void prompt_result(const char* text) { app->prompt->show_label(text, col_bg); }

void new_tune_cmd(int, int) { ask("new tune:", "no-name", add_action); }

void copy_tune_cmd(int, int) {
  if (!app->cur_tune) {
    report("copy: no tune selected");
    return;
  }
  ask("copy to tune:", "no-name", copy_action);
}

void rename_cmd(int, int) {
  if (!app->cur_tune) {
    report("rename: no tune selected");
    return;
  }
  ask("rename to:", tune_name(app->cur_tune), rename_action);
}

void tune_up_cmd(int, int) { app->move_tune(-1); }
void tune_down_cmd(int, int) { app->move_tune(1); }
void delete_tune_cmd(int, int) { app->delete_tune(); }
void clear_tune_cmd(int, int) { app->clear_tune(); }

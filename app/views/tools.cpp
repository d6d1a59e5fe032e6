/*
 * Ties the tools panel's buttons to edit actions, runs commands on the selected notes and settles
 * what the meter slider means. A selection command goes to the view that holds the selection. A
 * released meter goes to the active view if that shows a score, else into app->meter.
 */
#include "app/views/tools.h"

#include "app/app.h"
#include "app/views/edit_util.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "app/views/view_registry.h"
#include "score/msg.h"
#include "score/score.h"

const ToolButton tool_buttons[12] = {
    {'sel', 's'},   {'scol', act_sel_colour}, {'all', 'a'},         {'allc', act_all_colour},
    {'move', 'm'},  {'copy', 'c'},            {'prta', 'p'},        {'muln', 'n'},
    {'up', act_sharp}, {'do', act_flat},      {'left', act_natural}, {'ninf', 'i'},
};

int tool_tag(int action) {
  for (const ToolButton& b : tool_buttons)
    if (b.action == action) return b.tag;
  return 0;
}

void exp_rbutton_cmd(int tag, int, bool active) {
  for (const ToolButton& b : tool_buttons)
    if (b.tag == tag) {
      // An off call stores 0 without looking at the current action, so on a change of buttons it
      // has to come before the new button's on call.
      if (app) app->edit_action = active ? b.action : 0;
      return;
    }
  report("exp_rbutton_cmd: unk cmd %d", tag);
}

bool selection_button_cmd(int tag, int semis) {
  switch (tag) {
    case 'uns': case 'del ': case 'rcol': case 'shcd': case 'shcu': case 'shmd': case 'shmu':
      break;
    default:
      return false;
  }
  if (selection.view) selection.view->selection_cmd(tag, semis);
  edit_util::tools_off();
  edit_util::score_changed();
  return true;
}

namespace {
ScoreView* active_view() {
  if (!app || app->active_view < 0 || app->active_view > 1) return nullptr;
  ScoreView* v = score_views[app->active_view];
  return v && v->score ? v : nullptr;
}
}  // namespace

int meter_shown(int pos) {
  if (pos >= 0) return meter_of_pos(pos);
  if (ScoreView* v = active_view()) return v->the_meter();
  return app ? app->meter : 8;
}

void meter_release(int pos) {
  int m = meter_of_pos(pos);
  // A negative position gives 0 here: the meter stays, but the unset_active hook below still runs.
  if (m > 0 && app) {
    if (ScoreView* v = active_view()) {
      v->set_meter(m);
    } else {
      app->meter = m;
      // Scores without a meter of their own fall back on app->meter, so each view may need
      // redrawing.
      for (ScoreViewBase* v : {static_cast<ScoreViewBase*>(score_views[0]),
                               static_cast<ScoreViewBase*>(score_views[1]),
                               static_cast<ScoreViewBase*>(the_music_view)})
        if (v) v->redraw(true, 0);
    }
  }
  if (app && app->edit_hooks.unset_active) app->edit_hooks.unset_active();
}

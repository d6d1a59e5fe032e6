// The instrument panels in the main window, and the redraw events of their widgets.
#include "app/app.h"
#include "app/uev_handlers.h"
#include "app/window/main_window.h"
#include "app/window/parts.h"
#include "app/window/script_editor.h"
#include "app/panels/instr_panels.h"
#include "app/panels/panels.h"
#include "app/panels/phm_ctrl.h"
#include "score/section.h"
#include "sound/timed_settings.h"
#include "toolkit/button.h"
#include "toolkit/relaxed.h"
#include "toolkit/slider.h"
#include "toolkit/topwin.h"

namespace {
using namespace note_colour;

// Redraw tags whose panel is named by the tag: the panel's colour; by_param:
// the colour is the event's first parameter.
constexpr int by_param = -1;
// One row ties a redraw tag to the panel it belongs to; sampled is passed on unchanged to
// redraw_panel_widgets.
struct PanelTag {
  int tag;
  int colour;
  bool sampled;
};
// Each tag stands in one row only. 'dr6' redraws the purple panel whatever its parameters, while
// 'dr46' with first parameter 2 redraws panel 2 with sampled true. 'dr0' and 'dr40' are not listed
// because the MainWindow constructor gives them handlers of their own.
const PanelTag panel_tags[] = {
    {'dr1', red, false},     {'dr2', red, false},     {'dr3', red, false},     {'dr4', red, false},
    {'dr5', red, false},     {'dr6', purple, false},  {'dr7', purple, false},  {'dr8', purple, false},
    {'dr9', blue, false},    {'dr10', blue, false},   {'dr11', blue, false},   {'dr12', blue, false},
    {'dr13', black, false},  {'dr14', black, false},  {'dr15', black, false},  {'dr16', black, false},
    {'dr17', brown, false},  {'dr18', brown, false},  {'dr19', brown, false},  {'dr20', brown, false},
    {'dr21', blue, false},   {'dr22', red, false},    {'dr23', green, false},  {'dr24', green, false},
    {'dr25', green, false},  {'dr26', green, false},  {'dr27', blue, false},
    {'dr41', purple, false}, {'dr43', purple, false}, {'dr44', black, false},
    {'dr45', brown, false},  {'dr46', by_param, true}, {'dr49', by_param, true}, {'dr50', by_param, true},
    {'dr51', by_param, false}, {'dr52', by_param, false}, {'dr55', red, false},  {'dr58', by_param, true},
    {'dr64', green, false},  {'dr65', green, false},
};

void panel_redraw(int tag, int p1, int) {
  // The scan does not stop at a match, so a tag entered twice would redraw twice. A tag without a
  // row does nothing.
  for (const PanelTag& t : panel_tags)
    if (t.tag == tag) redraw_panel_widgets(t.colour == by_param ? p1 : t.colour, t.sampled);
}

// The timed settings reach the main window's widgets through these.
void reverb_slider(int type, int modulation, int colour) {
  // Stores the new state without drawing; the picture follows when show_reverb handles 'dr40'. The
  // colour goes both into the panel, for the mark, and into the slider's id, for its command, and
  // the two must agree.
  ReverbPanel& r = main_window->reverb;
  r.colour = colour;
  r.slider->id.id2 = colour;
  relaxed_store(r.slider->value, Int2(type, modulation));
}

void dump_current(char* buf, int size) {
  // The current panel is looked up at each call, so the dump follows a change of panel. With no
  // current panel buf is not touched, and the caller has to pass it already terminated.
  if (CtrlBase* c = panels().current) c->dump_settings(buf, size);
}
}  // namespace

void build_panels(MainWindow&) {
  // Must come first: the pointers copied into app below are taken from the set made here.
  make_panels(top_win->win, Rect(403, 255, 245, 126));
  PanelSet& ps = panels();
  app->black_control = ps.ctrl[black];
  app->red_control = ps.ctrl[red];
  app->blue_control = ps.ctrl[blue];
  app->green_control = ps.ctrl[green];
  app->purple_control = ps.ctrl[purple];
  app->brown_control = ps.ctrl[brown];
  for (int c = 0; c < nr_colours; ++c) app->phm_ctrl[c] = ps.phm[c];
  // A copy of the current panel as it is at startup; this line does not keep it in step with later
  // changes of ps.current.
  app->act_instr_ctrl = ps.current;
  dump_panel_settings = dump_current;
  // Handlers are registered from the table itself, so a new row is enough to make its tag work.
  for (const PanelTag& t : panel_tags) set_uev_handler(t.tag, panel_redraw);
  // Hands out the address of the box's value, not a copy, so later clicks are seen; the box has to
  // exist already and outlive the timed settings' use of it.
  timed_hooks.ignore_set_cmds = &app->no_set->value;
  timed_hooks.reverb_slider = reverb_slider;
  // The colour is the event's first parameter, as in the by_param rows.
  set_uev_handler('sisa', [](int, int col, int) { redraw_panel_widgets(col, false); });
  // The mode radios and the mono-synthesizer editors.
  for (int tag : {'dr33', 'dr36', 'dr66', 'dr67', 'dr68', 'dr69', 'dr70', 'dr71', 'dr72', 'dr73', 'msis', 'vcfd',
                  'clvd'})
    set_uev_handler(tag, [](int t, int col, int param) { panel_uev(t, col, param); });
}

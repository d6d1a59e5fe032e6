// The twelve panels of the panel area: one instrument panel and one
// sampled-sound panel per colour, and which of them is shown.
#pragma once

#include "app/panels/ctrl_base.h"
#include "score/section.h"

class FMCtrl;
class PhmCtrl;

struct PanelSet {
  CtrlBase* ctrl[nr_colours] = {};  // by colour: FM, red, blue, green, purple, FM
  PhmCtrl* phm[nr_colours] = {};
  CtrlBase* current = nullptr;  // the panel shown
  int act_color = 0;            // the colour chosen on the main window
  bool sampled_notes = false;   // the main window's "sampled notes" box
};

PanelSet& panels();

// Builds the panels in the panel area (only the black FM panel stays mapped),
// each applying its start positions to its instrument. They live for the
// whole run.
void make_panels(Window parent, Rect area);

// Colour to panel; another value logs the function's message and gives black's.
CtrlBase* col2ctrl(int col);
PhmCtrl* col2phm_ctrl(int col);
FMCtrl* col2FMctrl(int col);

// The "colors" radio: the colour's panel (or sampled-sound panel) is shown.
void colors_cmd(int col);
// The "sampled notes" box.
void set_sampled_notes(bool on);

// The widgets of colour col's panel (or sampled-sound panel) take the
// positions and settings of the model, without commands and without drawing:
// any thread (timed settings during play). Value texts follow on the GUI
// thread only.
void sync_panel_widgets(int col, bool sampled);
// The same with the texts, then the widgets draw again (GUI thread; the
// redraw events of the timed settings).
void redraw_panel_widgets(int col, bool sampled);

// The panels' redraw events ('sisa' colour mark, 'dr33' and 'dr36' mode radio, 'msis'
// editor colour mark) and the editors' (msynth_uev); GUI thread. False for
// another tag.
bool panel_uev(int tag, int col, int param);

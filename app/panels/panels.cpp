/*
 * Creates the panels, finds them by colour and decides which one is visible. All state is in the
 * one PanelSet returned by panels(): the colour radio and the sampled-notes box each store their
 * choice there and then call show_current. make_panels has to run first, because the slots are
 * null until the panels exist. panel_uev handles the redraw events that belong to the panels.
 */
#include "app/panels/panels.h"

#include <initializer_list>

#include "app/panels/instr_panels.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/phm_ctrl.h"
#include "score/section.h"
#include "toolkit/alert.h"

PanelSet& panels() {
  static PanelSet set;
  return set;
}

void make_panels(Window parent, Rect area) {
  PanelSet& p = panels();
  // The results of new are not kept here, as the panels enter themselves in the panel set; the
  // loop below already reads them from there.
  new FMCtrl(parent, area, note_colour::black);
  new RedCtrl(parent, area);
  new GreenCtrl(parent, area);
  new BlueCtrl(parent, area);
  new FMCtrl(parent, area, note_colour::brown);
  new PurpleCtrl(parent, area);
  for (int c : {0, 1, 3, 2, 5, 4}) new PhmCtrl(parent, area, c);
  for (int c = 0; c < nr_colours; ++c) {
    if (c != note_colour::black) p.ctrl[c]->show(false);
    p.phm[c]->show(false);
  }
  p.current = p.ctrl[note_colour::black];
  p.act_color = note_colour::black;
  p.sampled_notes = false;
}

CtrlBase* col2ctrl(int col) {
  if (col < 0 || col >= nr_colours) {
    alert("col2ctrl: col=%d", col);
    col = 0;
  }
  return panels().ctrl[col];
}

PhmCtrl* col2phm_ctrl(int col) {
  if (col < 0 || col >= nr_colours) {
    alert("col2phm_ctrl: col=%d", col);
    col = 0;
  }
  return panels().phm[col];
}

// Only black and brown have an FMCtrl, so any other colour must be replaced before the cast.
FMCtrl* col2FMctrl(int col) {
  if (col != note_colour::black && col != note_colour::brown) {
    alert("col2FMctrl: col=%d", col);
    col = note_colour::black;
  }
  return static_cast<FMCtrl*>(panels().ctrl[col]);
}

namespace {
CtrlBase* panel_for(int col, bool sampled) {
  return sampled ? static_cast<CtrlBase*>(col2phm_ctrl(col)) : col2ctrl(col);
}

// Hides the old panel before current is overwritten, so one panel at a time stays visible.
void show_current() {
  PanelSet& p = panels();
  if (p.current) p.current->show(false);
  p.current = panel_for(p.act_color, p.sampled_notes);
  if (p.current) p.current->show(true);
}
}  // namespace

void colors_cmd(int col) {
  if (col < 0 || col >= nr_colours) {
    alert("col2ctrl: col=%d", col);
    col = 0;
  }
  panels().act_color = col;
  show_current();
}

void set_sampled_notes(bool on) {
  panels().sampled_notes = on;
  show_current();
}

bool panel_uev(int tag, int col, int param) {
  if (msynth_uev(tag, col, param)) return true;
  // One of these four tags counts as handled even when the colour is bad or its panel does not
  // exist yet; other tags return false.
  bool mine = tag == 'sisa' || tag == 'dr33' || tag == 'dr36' || tag == 'msis';
  if (col < 0 || col >= nr_colours || !panels().ctrl[col]) return mine;
  CtrlBase* c = panels().ctrl[col];
  switch (tag) {
    case 'sisa': c->draw_eq_mark(); return true;
    case 'dr33':  // mono synth chosen by a timed setting
    case 'dr36':
      if (c->mode_radio) {
        // 'dr33' selects entry 1, while 'dr36' carries the entry in param. With any other param,
        // say 2, the radio is redrawn with its value unchanged.
        int entry = tag == 'dr33' ? 1 : param;
        if (entry == 0 || entry == 1) c->mode_radio->set_rbutnr(entry, 0, false);
        c->mode_radio->draw();
      }
      return true;
    case 'msis':
      if (c->editor) c->editor->mark_colour(true);
      return true;
    default: return false;
  }
}

// Widgets following the model, for settings that change without the widgets
// (the script and the timed settings during play).
#include "app/panels/instr_panels.h"
#include "app/panels/panel_model.h"
#include "app/panels/panels.h"
#include "app/panels/phm_ctrl.h"
#include "sound/colour_settings.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/xwindows.h"

namespace {
// The put overloads give each widget type one way to take a value without running its command; the
// final false leaves out the drawing. That is what lets a sync run outside the GUI thread.
void put(HSlider* s, int v) { s->set_hsval(v, 0, false); }
void put(VSlider* s, int v) { s->set_vsval(v, 0, false); }
void put(HVSlider* s, int x, int y) { s->set_hvsval(x, y, 0, false); }
void put(RButWin* r, int nr) { r->set_rbutnr(nr, 0, false); }
void put(CheckBox* b, bool v) { b->set_cbval(v, 0, false); }
// Texts are written only on the GUI thread, which also draws them.
thread_local bool with_texts = false;
// Relies on with_texts having been set for this thread by sync_panel_widgets. The flag is
// thread-local so that a sync on a play thread cannot switch off the texts of one running on the
// GUI thread.
void text(char** t, const std::string& s) {
  if (with_texts) set_text(t, s.c_str());
}

void sync_common(CtrlBase* c) {
  const ColourSettings& s = c->settings();
  put(c->mode_radio, s.mode == mode_msynth ? 1 : 0);
  // The slider follows the group that the panel currently shows, which need not be group 0.
  int level = s.ampl[c->shown_group()];
  put(c->ampl_slider, level);
  if (with_texts) c->show_ampl(level);
}

void sync_fm(int col) {
  FMCtrl* c = col2FMctrl(col);
  // Black and brown share the panel class but have separate position records, selected by
  // fm_index.
  const FMPositions& p = panel_positions().fm[fm_index(col)];
  put(c->fm_sl, p.fm_x, p.fm_y);
  text(&c->fm_sl->x_text, fm_ratio_text(p.fm_x));
  text(&c->fm_sl->y_text, fm_index_text(p.fm_y));
  put(c->detune_sl, p.detune);
  put(c->attack_sl, p.attack);
  put(c->decay_sl, p.decay);
  put(c->modmod_sl, p.mm_x, p.mm_y);
  text(&c->modmod_sl->x_text, mm_depth_text(p.mm_x));
  text(&c->modmod_sl->y_text, mm_freq_text(p.mm_y));
  put(c->base_freq, c->settings().base_freq);
}

void sync_red() {
  // The cast relies on the red slot of the panel set holding a RedCtrl; the other colours below
  // depend on their slots likewise.
  auto* c = static_cast<RedCtrl*>(col2ctrl(note_colour::red));
  const RedPositions& p = panel_positions().red;
  put(c->start_wave_sl, p.start_x, p.start_y);
  put(c->sus_wave_sl, p.sus_x, p.sus_y);
  put(c->start_amp_sl, p.start_amp);
  put(c->tone, p.tone);
  put(c->startup_sl, p.startup);
  put(c->decay_sl, p.decay);
  put(c->dur_limit_sl, p.dur_limit);
  text(&c->dur_limit_sl->text, dur_limit_text(p.dur_limit));
}

void sync_green() {
  auto* c = static_cast<GreenCtrl*>(col2ctrl(note_colour::green));
  const GreenPositions& p = panel_positions().green;
  put(c->wave1_sl, p.w1_x, p.w1_y);
  put(c->wave2_sl, p.w2_x, p.w2_y);
  put(c->freq_ratio_sl, p.freq_ratio);
  put(c->chorus_sl, p.chorus);
  // This text depends on the chorus position too, so it is made from both values.
  text(&c->freq_ratio_sl->text, green_ratio_text(p.chorus, p.freq_ratio));
  put(c->attack_sl, p.attack);
  put(c->decay_sl, p.decay);
}

void sync_blue() {
  auto* c = static_cast<BlueCtrl*>(col2ctrl(note_colour::blue));
  const BluePositions& p = panel_positions().blue;
  put(c->attack_sl, p.attack);
  put(c->decay_sl, p.decay);
  put(c->dur_limit_sl, p.dur_limit);
  text(&c->dur_limit_sl->text, dur_limit_text(p.dur_limit));
  put(c->lowpass_sl, p.lowpass);
  // These two boxes are backed by the colour settings, not by the panel positions.
  put(c->rich_tone, c->settings().blue_rich);
  put(c->chorus, c->settings().blue_chorus);
}

void sync_purple() {
  auto* c = static_cast<PurpleCtrl*>(col2ctrl(note_colour::purple));
  const PurplePositions& p = panel_positions().purple;
  for (int i = 0; i < 5; ++i) {
    put(c->startup_harm[i], p.startup_harm[i]);
    put(c->sustain_harm[i], p.sustain_harm[i]);
  }
  put(c->startup_sl, p.startup);
  put(c->decay_sl, p.decay);
  put(c->sound, p.sound);
}

void sync_phm(int col) {
  PhmCtrl* c = col2phm_ctrl(col);
  // Everything on a sampled-sound panel comes from the colour settings. The radio gets its value
  // here, but swapping the sub-windows is left to show_mode, which redraw_panel_widgets calls.
  const ColourSettings& s = c->settings();
  put(c->mode_radio, s.sample_mode == sample_wave_file ? 1 : 0);
  put(c->speed_tension, s.phm_speed, s.phm_tension);
  put(c->decay_sl, s.phm_decay);
  put(c->dirty, s.phm_dirty);
  put(c->wave_ampl, s.wave_ampl);
  if (with_texts) c->show_wave_ampl(s.wave_ampl);
  put(c->ctr_pitch, s.ctr_pitch);
}

// Every window below w gets an Expose, so each widget draws itself.
void expose_tree(Window w) {
  // Width and height 0 mean up to the window's far edges, and True asks the server for the Expose
  // event.
  XClearArea(dpy, w, 0, 0, 0, 0, True);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  // XQueryTree returns 0 on failure, and then there is no child list to walk. Otherwise the list
  // belongs to the caller and is released with XFree after the recursion.
  if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) expose_tree(kids[i]);
  if (kids) XFree(kids);
}
}  // namespace

void sync_panel_widgets(int col, bool sampled) {
  // Leaves before col2ctrl or col2phm_ctrl could log a message and substitute black's panel.
  if (col < 0 || col >= nr_colours) return;
  // Must come before the sync functions, since they consult the flag for each text.
  with_texts = on_gui_thread();
  if (sampled) {
    sync_phm(col);
    return;
  }
  sync_common(col2ctrl(col));
  switch (col) {
    case note_colour::black:
    case note_colour::brown: sync_fm(col); break;
    case note_colour::red: sync_red(); break;
    case note_colour::green: sync_green(); break;
    case note_colour::blue: sync_blue(); break;
    // The range check above leaves purple as the one remaining colour.
    default: sync_purple(); break;
  }
}

void redraw_panel_widgets(int col, bool sampled) {
  if (col < 0 || col >= nr_colours) return;
  // The values go in first, so that the Expose events draw the new state.
  sync_panel_widgets(col, sampled);
  if (sampled) {
    PhmCtrl* c = col2phm_ctrl(col);
    // Moves the shared widgets into the sub-window of the current mode before the tree is exposed.
    c->show_mode(c->settings().sample_mode);
    expose_tree(c->win);
    return;
  }
  expose_tree(col2ctrl(col)->win);
}

/*
 * Runs the panel of a colour's sampled sound, which has one sub-window for the string model and
 * one for wave files, of which one is mapped. The radio, the amplitude slider and the pitch box
 * exist once and are moved between the two by show_mode. Values go to the colour settings and to
 * the widgets together, so both must be changed in step. Opening the wave menu fills a shared
 * list; picking an item either plays the file or passes it to choose_wave_file, which reports back
 * through show_choice.
 */
#include "app/panels/phm_ctrl.h"

#include "app/panels/colours.h"
#include "app/panels/panel_model.h"
#include "app/panels/panel_tags.h"
#include "app/panels/panels.h"
#include "app/panels/set_line.h"
#include "app/panels/wave_choice.h"
#include "score/intfuncs.h"
#include "sound/colour_settings.h"
#include "sound/wave_samples.h"
#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/xwindows.h"

namespace {
// The item list that the six menus share.
ItemList& shared_items() {
  // Made at the first use and kept for the whole run, since the menus hold its address.
  static ItemList* list = new ItemList;
  return *list;
}

XftColor* dir_colour(SampleListColour c) {
  static XftColor* green = xft_color(0, 160, 0);
  switch (c) {
    case SampleListColour::blue: return xft_blue;
    case SampleListColour::green: return green;
    default: return xft_black;
  }
}

void phm_expose(int col, int) {
  PhmCtrl* p = col2phm_ctrl(col);
  if (!p) return;
  int played_by = p->settings().eq[0];
  // When the colour is its own source, the line is drawn in the background colour, which wipes out
  // a line left from before.
  unsigned long pixel = played_by == col ? panel_bg() : col2color(played_by);
  draw_color_line(p->wave_win->win, 2, pixel, Point(1, 0), Point(1, 126));
}

void show_chosen(int col) {
  if (PhmCtrl* p = col2phm_ctrl(col)) p->show_choice();
}

void store_ctr_pitch(int, int col, bool v) { relaxed_store(col2settings(col).ctr_pitch, v); }

struct PhmStart {
  int speed, tension, decay;
};
// Start values by colour number: colour 1 gets speed 2, tension 3, decay 4. They must stay within
// 1..5, the range of the sliders.
constexpr PhmStart phm_start[6] = {{1, 3, 4}, {2, 3, 4}, {3, 3, 4}, {4, 3, 3}, {4, 4, 2}, {4, 5, 1}};
}  // namespace

PhmCtrl::PhmCtrl(Window parent, Rect r, int col) : CtrlBase(parent, r, col, nullptr) {
  phm = true;
  editor_place = Point(0, 0);
  panels().phm[col] = this;
  // The same function is stored by each panel; the colour arrives as its argument, so one callback
  // serves all six.
  wave_choice_shown = show_chosen;
  const Rect full(-1, -1, r.width, r.height);
  // Both sub-windows cover the same area, so one must be unmapped. The model window is the one
  // shown at first, matching the start mode set below.
  phys_win = own(new BgrWin(win, full, 0, nullptr, panel_bg(), 1, Id(col, 1)));
  wave_win = own(new BgrWin(win, full, 0, phm_expose, panel_bg(), 1, Id(col, 2)));
  wave_win->unmap();

  const char* modes[2] = {"phys model", "wave file"};
  mode_radio = radio(phys_win, Rect(2, 14, 70, 28), "samples", Id(tag_sample_mode, col), modes, 2, false);
  speed_tension = own(new HVSlider(phys_win, Rect(80, 14, 82, 60), 32, 0, Int2(1, 1), Int2(5, 5), "speed/tension", "1",
                               "5", "1", "5", panel_hvslider_cmd, panel_bg(), Id(tag_speed_tension, col)));
  decay_sl = own(new HSlider(phys_win, Rect(170, 14, 60, 23), 0, 1, 5, "decay", "1", "5", panel_slider_cmd, panel_bg(),
                         Id(tag_phm_decay, col)));
  dirty = own(new CheckBox(phys_win->win, Rect(80, 76, 0, 0), 0, panel_bg(), "dirty", panel_checkbox_cmd, Id(tag_dirty, col)));
  wave_menu = own(new ChMenu(wave_win->win, Rect(88, 14, 150, 0), 0, wavef_fill, wavef_menu_cmd, "wave file", Style(1, 0, 2),
                         panel_bg(), Id(tag_wave_file, col)));
  wave_menu->list = &shared_items();
  // The style is not an argument of the button, so it is set just before the rescan button is made
  // and put back afterwards, lest it carry over to later buttons.
  button_style = Style(1, int(panel_bg()), 0);
  rescan = own(new Button(wave_win->win, Rect(88, 38, 0, 0), 0, Label("rescan wave files"), panel_button_cmd,
                      Id(tag_rescan, col)));
  button_style = Style(0, 0, 0);
  just_listen_box = own(new CheckBox(wave_win->win, Rect(88, 60, 0, 0), 0, panel_bg(), "just listen", just_listen_cmd, Id(0)));
  wave_ampl = own(new HSlider(phys_win, Rect(2, 62, 70, 23), 0, 0, 7, "wave ampl", "0", "7", panel_slider_cmd, panel_bg(),
                          Id(tag_wave_ampl, col)));
  ctr_pitch = own(new CheckBox(phys_win->win, Rect(2, 94, 0, 0), 0, panel_bg(), "controlled pitch", store_ctr_pitch,
                           Id(0, col)));

  // The settings start as the panel shows them.
  ColourSettings& s = settings();
  const PhmStart& st = phm_start[col < 0 || col > 5 ? 0 : col];
  s.sample_mode = sample_phys_model;
  s.phm_speed = st.speed;
  s.phm_tension = st.tension;
  s.phm_decay = st.decay;
  s.phm_dirty = false;
  s.ctr_pitch = false;
  speed_tension->set_hvsval(st.speed, st.tension, 0, false);
  decay_sl->set_hsval(st.decay, 0, false);
  // Needs the amplitude slider, so it can only come after the widgets are made.
  reset_wave_ampl(false);
}

bool PhmCtrl::dump_settings(char* buf, int size) { return write_set_line(colour, true, buf, size); }

bool PhmCtrl::show_mode(int mode) {
  BgrWin* to = mode == sample_wave_file ? wave_win : phys_win;
  BgrWin* from = mode == sample_wave_file ? phys_win : wave_win;
  // The radio's place tells which mode is shown: if it already sits in the target window nothing
  // is left to do. The rest of the move must therefore happen whenever the radio moves.
  if (!move_titled(mode_radio, to)) return false;
  move_titled(wave_ampl, to);
  ctr_pitch->reparent(to->win);
  if (mode != sample_wave_file) wave_menu->reset();
  from->unmap();
  to->map();
  return true;
}

// Any mode other than the string model is taken as wave file, and phm is then ignored. Values are
// limited to 1..5, so a speed of 0 becomes 1 and a tension of 9 becomes 5. The sub-windows are not
// swapped here; show_mode does that.
void PhmCtrl::set_sample_mode(int mode, const int (&phm)[4]) {
  ColourSettings& s = settings();
  if (mode == sample_phys_model) {
    s.phm_speed = minmax(1, phm[0], 5);
    s.phm_tension = minmax(1, phm[1], 5);
    s.phm_decay = minmax(1, phm[2], 5);
    s.phm_dirty = phm[3] != 0;
    speed_tension->set_hvsval(s.phm_speed, s.phm_tension, 0, false);
    decay_sl->set_hsval(s.phm_decay, 0, false);
    dirty->set_cbval(s.phm_dirty, 0, false);
  } else {
    mode = sample_wave_file;
  }
  relaxed_store(s.sample_mode, mode);
  mode_radio->set_rbutnr(mode == sample_wave_file ? 1 : 0, 0, false);
}

void PhmCtrl::set_sampled_loc(int loc) { relaxed_store(settings().sampled_loc, minmax(0, loc, 4)); }

void PhmCtrl::show_wave_ampl(int level) { set_text(&wave_ampl->text, gain_text(level).c_str()); }

// Level 3 goes to the setting, the slider and its text together, so that none of them lags behind.
void PhmCtrl::reset_wave_ampl(bool redraw) {
  relaxed_store(settings().wave_ampl, 3);
  wave_ampl->set_hsval(3, 0, redraw);
  show_wave_ampl(3);
}

void PhmCtrl::show_choice() {
  const WaveSamples& ws = wave_samples();
  // The positions keep a file number, while the menu needs the index in ws.files; find converts
  // it. An unknown number leaves the menu as it was.
  int index = ws.find(panel_positions().wave_file[colour]);
  if (index < 0) return;
  wave_menu->set_choice(index, ws.files[index].name);
  reset_wave_ampl(false);
  if (on_gui_thread()) {
    wave_menu->draw();
    wave_ampl->draw();
  }
}

void wavef_fill(int, int) {
  WaveSamples& ws = wave_samples();
  // A negative last means that no files have been read, so the first opening of a menu triggers
  // the scan.
  if (ws.last < 0) sample_dirs().rescan();
  ItemList& list = shared_items();
  // The list still holds what the previous menu put in. Items are added in the order of ws.files,
  // because wavef_menu_cmd uses the item number as the file index.
  list.reset();
  for (int i = 0; i <= ws.last; ++i) list.add(ws.files[i].name, dir_colour(ws.files[i].colour));
}

void wavef_menu_cmd(int tag, int col, MenuItem* item) {
  if (tag != tag_wave_file) {
    alert("menu_cmd: unk cmd %d", tag);
    return;
  }
  PhmCtrl* p = col2phm_ctrl(col);
  if (!item) return;
  const int index = item->nr;
  // In listening mode the file is played and the colour's own choice stays untouched.
  if (relaxed_load(p->just_listen_box->value)) {
    listen_wave_file(index);
    return;
  }
  // The old choice is cleared first; choose_wave_file brings the new one back through show_choice,
  // but only if the file could be read. After a failed read the menu stays without a choice.
  p->wave_menu->reset();
  choose_wave_file(col, index);
}

void just_listen_cmd(int, int, bool value) { just_listen(value); }

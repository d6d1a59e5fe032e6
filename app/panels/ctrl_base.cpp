/*
 * Holds what the instrument panels share: the widget makers, the ownership of the widgets and the
 * setters that change a colour's settings. The setters write to the ColourSettings found by
 * colour, adjust a widget if it exists, and where a redraw or follow-up is due they post an event
 * instead of doing it directly. Derived constructors create their widgets through the makers and
 * call finish_instrument_panel last.
 */
#include "app/panels/ctrl_base.h"

#include "app/panels/colours.h"
#include "app/panels/msynth_editor.h"
#include "app/panels/panel_model.h"
#include "app/panels/panel_tags.h"
#include "app/panels/panels.h"
#include "app/panels/phm_ctrl.h"
#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/uev_post.h"
#include "toolkit/draw.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/xwindows.h"

unsigned long panel_bg() {
  static unsigned long bg = calc_color("#CDBA96");
  return bg;
}

CtrlBase::CtrlBase(Window parent, Rect r, int col, BgrDisplayFn display) : colour(col) {
  // The background window is the first thing owned and therefore the last deleted, after the
  // widgets placed in it. Its Id hands the colour to the display callback.
  backgr = own(new BgrWin(parent, r, 1, display, panel_bg(), 1, Id(col, 0)));
  win = backgr->win;
}

CtrlBase::~CtrlBase() {
  // Widgets are deleted before the panel set is cleaned. The loop then removes each pointer to
  // this panel, so that later lookups by colour find null and not a deleted object.
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) it->second(it->first);
  PanelSet& p = panels();
  for (int c = 0; c < nr_colours; ++c) {
    if (p.ctrl[c] == this) p.ctrl[c] = nullptr;
    if (p.phm[c] == this) p.phm[c] = nullptr;
  }
  if (p.current == this) p.current = nullptr;
}

ColourSettings& CtrlBase::settings() const { return col2settings(colour); }

void CtrlBase::show(bool on) {
  if (on) {
    backgr->map();
    return;
  }
  if (editor) editor->show(false);
  // The cast is valid only because phm marks a PhmCtrl; setting the flag on another class would
  // break it.
  if (phm) static_cast<PhmCtrl*>(this)->wave_menu->reset();
  backgr->unmap();
}

int CtrlBase::shown_group() {
  if (!group_radio) return 0;
  // The result is used as an index into the group arrays, so a radio without an active button (-1)
  // counts as group 0 and larger values are cut to 2.
  int g = group_radio->act_rbutnr();
  return g < 0 ? 0 : g > 2 ? 2 : g;
}

void CtrlBase::init_ampl() {
  for (int& a : settings().ampl) a = 5;
  // Fire is 0 here, so the gain text is written separately by show_ampl.
  if (ampl_slider) ampl_slider->set_hsval(5, 0, false);
  show_ampl(5);
}

void CtrlBase::show_ampl(int level) {
  if (ampl_slider) set_text(&ampl_slider->text, gain_text(level).c_str());
}

void CtrlBase::draw_eq_mark() {
  int played_by = settings().eq[shown_group()];
  // A colour that plays its own notes has no mark: the line is then drawn in the background
  // colour, which also wipes out an earlier mark.
  unsigned long pixel = played_by == colour ? panel_bg() : col2color(played_by);
  draw_color_line(win, 2, pixel, Point(1, 0), Point(1, 126));
}

void draw_reverb_mark(BgrWin* panel, int reverb_colour) {
  draw_color_line(panel->win, 2, col2color(reverb_colour), Point(1, 0), Point(1, panel->height));
}

void CtrlBase::set_eq(int col) {
  if (col < 0 || col >= nr_colours) return;
  for (int& e : settings().eq) e = col;
  post_uev('sisa', colour, 0);
}

void CtrlBase::set_eq_group(int col, int group) {
  if (col < 0 || col >= nr_colours || group < 0 || group > 2) return;
  settings().eq[group] = col;
  // A change to a group that is not on show is stored but posts nothing, since draw_eq_mark looks
  // at the shown group only.
  if (group == shown_group()) post_uev('sisa', colour, 0);
}

bool CtrlBase::set_mode(char letter, bool show) {
  int entry;
  if (letter == 'i' || letter == 'n') entry = 0;
  else if (letter == 'm') entry = 1;
  else return false;
  relaxed_store(settings().mode, entry == 0 ? int(mode_native) : int(mode_msynth));
  if (mode_radio) mode_radio->set_rbutnr(entry, 0, false);
  if (show) post_uev('dr36', colour, entry);
  return true;
}

void CtrlBase::set_ms_eq(int col) {
  if (editor) editor->share_settings(col2editor(col));
  post_uev('msis', colour, 0);
}

void CtrlBase::set_location(int loc) { col2instr(colour)->set_location(loc); }

void CtrlBase::make_group_radio() {
  // A second call does nothing, and the sampled-sound panel never gets this radio.
  if (group_radio || phm) return;
  group_radio = own(new RButWin(backgr, group_radio_place, 0, "gr#", false, panel_rbutwin_cmd, panel_bg(),
                                Id(tag_group, colour)));
  for (const char* t : {"0", "1", "2"}) group_radio->add_rbut(Label(t), xft_black);
  group_radio->set_rbutnr(0, 0, false);
}

HSlider* CtrlBase::hslider(Rect r, int min, int max, const char* title, Id id, const char* lo, const char* hi) {
  // The height in r is ignored and fixed at 23, which is why callers pass 0.
  return own(new HSlider(backgr, Rect(r.x, r.y, r.width, 23), 0, min, max, title, lo, hi, panel_slider_cmd,
                         panel_bg(), id));
}

VSlider* CtrlBase::vslider(Rect r, int min, int max, const char* title, Id id, const char* lo, const char* hi) {
  return own(new VSlider(backgr, r, 0, min, max, title, lo, hi, panel_slider_cmd, panel_bg(), id));
}

HVSlider* CtrlBase::hvslider(Rect r, int margin, Int2 min, Int2 max, const char* title, Id id, const char* xl,
                             const char* xh, const char* yl, const char* yh) {
  return own(new HVSlider(backgr, r, margin, 0, min, max, title, xl, xh, yl, yh, panel_hvslider_cmd, panel_bg(), id));
}

RButWin* CtrlBase::radio(WinBase* in, Rect r, const char* title, Id id, const char* const* labels, int n,
                         bool rbutwin_kind) {
  // rbutwin_kind picks the dispatcher that receives the clicks, so it has to match the one that
  // handles the id's tag.
  auto* rw = own(new RButWin(in, r, 0, title, false, rbutwin_kind ? panel_rbutwin_cmd : panel_rbutton_cmd, panel_bg(), id));
  for (int i = 0; i < n; ++i) rw->add_rbut(Label(labels[i]), xft_black);
  rw->set_rbutnr(0, 0, false);
  return rw;
}

void CtrlBase::make_mode_radio(Rect r, const char* native, const char* msynth) {
  const char* labels[2] = {native, msynth};
  mode_radio = radio(backgr, r, "mode", Id(tag_mode, colour), labels, 2, false);
}

void CtrlBase::make_eq_button(Rect r) {
  // button_style is set just for this button and then put to Style(0, 0, 0), whatever it held
  // before.
  button_style = Style(0, 0, 1);
  eq_button = own(new Button(win, r, 0, Label("eq?"), panel_button_cmd, Id(tag_eq, colour)));
  button_style = Style(0, 0, 0);
}

void CtrlBase::make_ampl_slider(Rect r) {
  ampl_slider = hslider(r, 0, 9, "amplitude", Id(tag_ampl, colour), "0", "9");
}

// Must run after the amplitude slider and the other widgets are made: init_ampl skips a slider
// that is still null. The editor is owned last, so it is deleted first.
void CtrlBase::finish_instrument_panel() {
  editor = own(new MSynthEditor(editor_place, colour, false));
  init_ampl();
  apply_panel(colour);
}

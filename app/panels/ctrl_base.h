// CtrlBase: the instrument panel of one note colour, a sub-window of the
// main window's panel area. Its widgets are thin glue over the panel
// positions (panel_model.h) and the colour's settings (colour_settings.h).
#pragma once

#include <utility>
#include <vector>

#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/child_win.h"
#include "toolkit/rbutton.h"
#include "toolkit/slider.h"

struct ColourSettings;
class MSynthEditor;

// Size of the panel area of the main window.
constexpr int panel_width = 245, panel_height = 126;

class CtrlBase {
 public:
  CtrlBase(Window parent, Rect r, int colour, BgrDisplayFn display);
  virtual ~CtrlBase();
  CtrlBase(const CtrlBase&) = delete;
  CtrlBase& operator=(const CtrlBase&) = delete;

  // The panel's script set line into buf; false with an empty line when
  // there is nothing to write.
  virtual bool dump_settings(char* buf, int size) = 0;

  ColourSettings& settings() const;
  // Maps or unmaps the panel (off also hides its editor window).
  void show(bool on);
  // Active index of the "gr#" radio, 0 without one.
  int shown_group();
  void init_ampl();
  void show_ampl(int level);
  // The colour mark along the left edge.
  void draw_eq_mark();
  // The colour whose instrument plays every group (or one group).
  void set_eq(int col);
  void set_eq_group(int col, int group);
  // 'i' or 'n' native, 'm' mono synthesizer; another letter changes nothing.
  // Sets the radio's value without drawing; with show posts 'dr36'.
  bool set_mode(char letter, bool show);
  void set_ms_eq(int col);
  void set_location(int loc);
  // The extended-syntax "gr#" radio at the group radio place.
  void make_group_radio();

  BgrWin* backgr = nullptr;
  Window win = 0;
  int colour;
  bool phm = false;  // the sampled-sound panel
  Rect group_radio_place;
  HSlider* ampl_slider = nullptr;
  RButWin* mode_radio = nullptr;
  Point editor_place{700, 20};
  MSynthEditor* editor = nullptr;
  Button* eq_button = nullptr;
  RButWin* group_radio = nullptr;

 protected:
  // The panel deletes what it made, the latest first, when it is deleted.
  template <class W>
  W* own(W* w) {
    owned.emplace_back(w, [](void* p) { delete static_cast<W*>(p); });
    return w;
  }
  // Widget makers with the panel dispatchers as commands.
  HSlider* hslider(Rect r, int min, int max, const char* title, Id id, const char* lo, const char* hi);
  VSlider* vslider(Rect r, int min, int max, const char* title, Id id, const char* lo, const char* hi);
  HVSlider* hvslider(Rect r, int margin, Int2 min, Int2 max, const char* title, Id id, const char* xl,
                     const char* xh, const char* yl, const char* yh);
  RButWin* radio(WinBase* in, Rect r, const char* title, Id id, const char* const* labels, int n, bool rbutwin_kind);
  void make_mode_radio(Rect r, const char* native, const char* msynth);
  void make_eq_button(Rect r);
  void make_ampl_slider(Rect r);
  // The editor, the start amplitudes and the start positions in the instrument.
  void finish_instrument_panel();

 private:
  std::vector<std::pair<void*, void (*)(void*)>> owned;
};

// Background of the panels.
unsigned long panel_bg();

// The reverb/ph panel's mark: its colour along the left edge.
void draw_reverb_mark(BgrWin* panel, int reverb_colour);

// Display callback of an instrument panel (Id: colour, 0).
void ctrl_expose(int colour, int);

// Commands of the panels' widgets (Ids: tag, colour). The reverb/ph slider
// ('rval') carries the reverb's colour as its second int.
void panel_slider_cmd(int tag, int col, int value, int fire, char** text, bool release);
void panel_hvslider_cmd(int tag, int col, int x, int y, char** x_text, char** y_text, bool release);
void panel_rbutton_cmd(int tag, int col, int nr, int fire);
void panel_rbutwin_cmd(int tag, int col, int nr, int fire);
void panel_checkbox_cmd(int tag, int col, bool value);
void panel_button_cmd(int tag, int col);

// Moves a titled widget into another window, its title drawn there.
template <class W>
bool move_titled(W* w, WinBase* to) {
  if (!w->reparent(to->win)) return false;
  if (w->titled_in) {
    drop_child(w->titled_in, w);
    to->add_child(w);
    w->titled_in = to;
  }
  return true;
}

// PhmCtrl: the panel of a colour's sampled sound, a physical-model string or
// a WAVE file, each mode in a sub-window of its own.
#pragma once

#include "app/panels/ctrl_base.h"
#include "toolkit/menu.h"

class PhmCtrl : public CtrlBase {
 public:
  PhmCtrl(Window parent, Rect r, int colour);
  bool dump_settings(char* buf, int size) override;

  // Shows the sub-window of mode 9 or 10; false when it was shown already.
  bool show_mode(int mode);
  void show_wave_ampl(int level);
  void reset_wave_ampl(bool redraw);
  // Mode 9 with speed, tension, decay and "dirty", or mode 10: the settings
  // and the widgets' values, without commands or drawing (timed settings).
  void set_sample_mode(int mode, const int (&phm)[4]);
  void set_sampled_loc(int loc);
  // The menu shows the colour's chosen file.
  void show_choice();

  BgrWin *phys_win, *wave_win;
  HVSlider* speed_tension;
  HSlider* decay_sl;
  CheckBox* dirty;
  ChMenu* wave_menu;
  Button* rescan;
  CheckBox* just_listen_box;
  HSlider* wave_ampl;
  CheckBox* ctr_pitch;
};

// The "wave file" menu's fill and item commands.
void wavef_fill(int tag, int col);
void wavef_menu_cmd(int tag, int col, MenuItem* item);
void just_listen_cmd(int, int, bool value);

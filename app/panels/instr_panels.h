// The instrument panels of the six colours: FM (black and brown), red,
// green, blue and purple.
#pragma once

#include "app/panels/ctrl_base.h"

// Panel for a colour given by the caller, unlike its siblings, which fix their own. As in the
// classes below, the widget pointers are set in the constructor and belong to the base class, so
// they must not be deleted here.
class FMCtrl : public CtrlBase {
 public:
  FMCtrl(Window parent, Rect r, int colour);
  bool dump_settings(char* buf, int size) override;
  HVSlider* fm_sl;
  HSlider *detune_sl, *attack_sl, *decay_sl;
  HVSlider* modmod_sl;
  CheckBox* base_freq;
};

// Two wave sliders describe the start and the sustained part of a tone.
class RedCtrl : public CtrlBase {
 public:
  RedCtrl(Window parent, Rect r);
  bool dump_settings(char* buf, int size) override;
  HVSlider *start_wave_sl, *sus_wave_sl;
  VSlider* start_amp_sl;
  RButWin* tone;
  HSlider *startup_sl, *decay_sl, *dur_limit_sl;
};

class GreenCtrl : public CtrlBase {
 public:
  GreenCtrl(Window parent, Rect r);
  bool dump_settings(char* buf, int size) override;
  HVSlider *wave1_sl, *wave2_sl;
  // chorus_sl and freq_ratio_sl share one command tag.
  HSlider *freq_ratio_sl, *chorus_sl, *attack_sl, *decay_sl;
};

class BlueCtrl : public CtrlBase {
 public:
  BlueCtrl(Window parent, Rect r);
  bool dump_settings(char* buf, int size) override;
  HSlider *attack_sl, *decay_sl, *dur_limit_sl, *lowpass_sl;
  // Both boxes write straight into the blue settings, without a panel command.
  CheckBox *rich_tone, *chorus;
};

class PurpleCtrl : public CtrlBase {
 public:
  PurpleCtrl(Window parent, Rect r);
  bool dump_settings(char* buf, int size) override;
  // Index 0 to 4 stands for the sliders titled 1, 2, 3, 6 and 9, in both arrays.
  VSlider* startup_harm[5];
  VSlider* sustain_harm[5];
  HSlider *startup_sl, *decay_sl;
  RButWin* sound;
};

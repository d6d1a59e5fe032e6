// Widget positions of the instrument panels that the timed settings move and
// the panels show; the apply functions turn them into instrument values the
// way the panels' setters do. Plain values, one word each.
#pragma once

struct FMPositions {
  int fm_x = 2, fm_y = 3;  // "FM freq/index"
  int detune = 0;
  int mm_x = 0, mm_y = 0;  // "MM depth/freq"
  int attack = 0, decay = 1;
};

struct RedPositions {
  int start_x = 4, start_y = 3;  // start wave
  int sus_x = 3, sus_y = 3;      // sustain wave
  int start_amp = 2;
  int tone = 0;
  int startup = 2, decay = 1, dur_limit = 0;
};

struct GreenPositions {
  int w1_x = 2, w1_y = 3;
  int w2_x = 3, w2_y = 2;
  int freq_ratio = 2, chorus = 1;
  int attack = 1, decay = 3;
};

struct BluePositions {
  int attack = 0, decay = 2, dur_limit = 0, lowpass = 1;
};

struct PurplePositions {
  int start_harm[5] = {3, 0, 0, 1, 2};
  int sus_harm[5] = {2, 3, 3, 1, 2};
  int startup = 2, decay = 1, sound = 0;
};

struct PanelPositions {
  FMPositions black, brown;
  RedPositions red;
  GreenPositions green;
  BluePositions blue;
  PurplePositions purple;
  int shown_group[6] = {};  // group whose level each amplitude slider shows
  // The main window's reverb/ph slider and the colour it is set for.
  int reverb_type = 4, reverb_mod = 0, reverb_colour = 0;

  // 0 black, 5 brown; another colour logs "col2FMctrl: col=%d" and gives black's.
  FMPositions& fm(int col);
};

extern PanelPositions panel_positions;

// Each moves the named positions into the instrument.
void apply_fm(int col);           // ratio (with base freq) and index
void apply_fm_modmod(int col);
void apply_red_waves();
void apply_green_waves();
void apply_green_ratio();
void apply_purple_harmonics();

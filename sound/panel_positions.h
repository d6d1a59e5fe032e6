// Widget positions of the instrument panels, kept apart from the widgets so
// that the setters, the set lines, the amplitude lookups and the timed
// settings work without X. The per-colour values the sound engine reads live
// in colour_settings.
#pragma once

#include "score/section.h"

struct FMPositions {
  int fm_x = 2, fm_y = 3;  // "FM freq/index": x -1..7, y 0..7
  int detune = 0, attack = 0, decay = 1;
  int mm_x = 0, mm_y = 0;  // "MM depth/freq": x 0..5, y 0..3
};

struct RedPositions {
  int start_x = 4, start_y = 3;  // x 1..5, y 2..4
  int sus_x = 3, sus_y = 3;
  int start_amp = 2, startup = 2, decay = 1, dur_limit = 0, tone = 0;
};

struct GreenPositions {
  int w1_x = 2, w1_y = 3, w2_x = 3, w2_y = 2;  // x 1..4, y 2..4
  int freq_ratio = 2, chorus = 1, attack = 1, decay = 3;
};

struct BluePositions {
  int attack = 0, decay = 2, dur_limit = 0, lowpass = 1;
};

struct PurplePositions {
  int startup_harm[5] = {3, 0, 0, 1, 2};
  int sustain_harm[5] = {2, 3, 3, 1, 2};
  int startup = 2, sound = 0, decay = 1;
};

enum FMIndex { fm_black = 0, fm_brown = 1 };

struct PanelPositions {
  FMPositions fm[2];  // FMIndex
  RedPositions red;
  GreenPositions green;
  BluePositions blue;
  PurplePositions purple;
  int wave_file[nr_colours] = {-1, -1, -1, -1, -1, -1};  // chosen sample number, -1 none
  // Mono-synthesizer amplitude level ("master ampl.") of each colour's editor,
  // and the colour whose level and settings each colour uses.
  int msynth_ampl[nr_colours] = {5, 5, 5, 5, 5, 5};
  int msynth_shared[nr_colours] = {0, 1, 2, 3, 4, 5};
};

PanelPositions& panel_positions();

// FM index of a colour: black 0, brown 1; another colour logs
// "col2FMctrl: col=%d" and gives black's.
int fm_index(int col);

// Per-colour settings that the sound engine reads while it plays and that the
// instrument panels edit: plain values, each one word or byte.
#pragma once

#include "score/section.h"

// Indexed by note colour (NoteColor).

enum : int { mode_msynth = 7, mode_native = 8, sample_phys_model = 9, sample_wave_file = 10 };

struct ColourSettings {
  int mode = mode_native;
  int ampl[3] = {5, 5, 5};  // amplitude level 0..9 of each group
  int eq[3] = {};           // colour whose instrument plays each group
  int sample_mode = sample_phys_model;
  int wave_ampl = 3;        // level 0..7 of the sampled notes
  bool ctr_pitch = false;   // sampled notes follow the score's pitch
  int sampled_loc = 0;      // stereo location 0..4 of the sampled notes
  int phm_speed = 1, phm_tension = 3, phm_decay = 4;  // physical-model string
  bool phm_dirty = false;
  bool base_freq = false;    // FM colours
  bool blue_rich = false;    // blue: "rich tone"
  bool blue_chorus = false;  // blue: "chorus"
};

extern ColourSettings colour_settings[nr_colours];

// The settings of colour col; another value logs "col2settings: col=%d" and
// gives black's.
ColourSettings& col2settings(int col);

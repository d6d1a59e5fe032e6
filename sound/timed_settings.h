// Timed settings during play: the records that scripts hang on the music
// score's columns, applied to the panels' values and the instruments. With
// show the redraws are posted as user events; nothing is drawn here, so the
// mixer thread may call these.
#pragma once

#include <cstdint>

struct InfoCmd;
struct Score;

// Tempo and the MIDI maps are the play context's. What the timed settings
// reach outside the sound engine: Null pointers are
// left out.
struct TimedHooks {
  const bool* ignore_set_cmds = nullptr;  // the main window's "ignore set cmd's" box
  // Show pass only: the main window's reverb/ph slider shows (type, modulation) for colour.
  void (*reverb_slider)(int type, int modulation, int colour) = nullptr;
  // Show pass only: the colour's mono-synthesizer editor takes the patch values.
  void (*apply_patch)(int colour, const uint8_t* values) = nullptr;
  // The colour's mono-synthesizer editor uses the settings of colour from.
  void (*ms_eq)(int colour, int from) = nullptr;
  // The group whose level the colour's amplitude slider shows (null: group 0).
  int (*shown_group)(int colour) = nullptr;
};

extern TimedHooks timed_hooks;

// Applies one record; false for an unknown tag or a wave file that cannot be used.
bool exec_info_cmd(InfoCmd* rec, bool show);
// Applies the records of column col in order; false at the first that fails.
// True at once when the settings are ignored or the score has none.
bool exec_info_col(int col, Score* sc, bool show);
// Column 0 silently, then again with the redraw events.
bool exec_info_col0(Score* sc);

// Reads a patch text into a record's values (the script's parse_msynth hook).
bool parse_msynth_values(int colour, const char* text, uint8_t* values);

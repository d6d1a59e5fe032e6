// Widget positions of the instrument panels, kept apart from the widgets so
// that the setters, the set lines and the amplitude lookups work without X.
// The per-colour values the sound engine reads live in colour_settings.
#pragma once

#include <string>

#include "score/section.h"
#include "sound/colour_settings.h"
#include "sound/panel_positions.h"

class MSynth;


// The script's extended syntax: three group amplitudes per panel.
extern bool extended_syntax;

// The colour's mono synthesizer (made on first use, kept to the end).
MSynth* col2msynth(int col);

// Position -> instrument values, for all settings of one panel. Every
// position is clamped into its table first, so a value from a script or a
// file can never index past a table.
void apply_fm(int col);
void apply_red();
void apply_green();
void apply_blue();
void apply_purple();
// The instrument panel of colour col (native mode settings).
void apply_panel(int col);
void apply_all_panels();

// The positions back to the start values of the panels.
void reset_panel_positions();


// Level the player reads for a note (group clamped to 0..2; a colour out of
// range logs "get_ampl?" and gives a level 0).
int* get_ampl(int col, bool sampled, int group);

// "black" .. "brown"; a colour out of range gives "black".
const char* colour_word(int col);
// Index of a colour word; an unknown word gives 0 and clears *found, or,
// without found, logs "unknown color %s".
int name2col(const char* word, bool* found = nullptr);

// Value texts of the panels' sliders.
std::string gain_text(int level);        // "%.2f" of the amplitude level's gain
std::string dur_limit_text(int pos);     // "%d", "no limit" for 0
std::string fm_ratio_text(int x);        // x -1..7
std::string fm_index_text(int y);
std::string mm_depth_text(int x);
std::string mm_freq_text(int y);
std::string green_ratio_text(int chorus, int freq_ratio);
// The reverb/ph slider's x text: "" for 0, "0.5 short" .. "1.0 long", else "?".
std::string reverb_text(int type);

// Moves the shared reverb to the colour's instrument with type 0..4 and
// modulation 0..2 (both clamped).
void set_reverb(int col, int type, int modulation);

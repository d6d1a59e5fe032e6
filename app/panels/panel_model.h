// Widget positions of the instrument panels, kept apart from the widgets so
// that the setters, the set lines and the amplitude lookups work without X.
// The per-colour values the sound engine reads live in colour_settings.
#pragma once

#include <string>

#include "score/section.h"
#include "sound/colour_settings.h"

class MSynth;

// In a namespace of their own: the timed settings keep a plain copy of these
// positions under the same names in sound/panel_positions.h.
namespace panel_ui {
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
void apply_fm(int col);
}  // namespace panel_ui
using panel_ui::BluePositions;
using panel_ui::FMIndex;
using panel_ui::fm_black;
using panel_ui::fm_brown;
using panel_ui::FMPositions;
using panel_ui::GreenPositions;
using panel_ui::PanelPositions;
using panel_ui::PurplePositions;
using panel_ui::RedPositions;
using panel_ui::panel_positions;
using panel_ui::apply_fm;

// The script's extended syntax: three group amplitudes per panel.
extern bool extended_syntax;

// The colour's mono synthesizer (made on first use, kept to the end).
MSynth* col2msynth(int col);

// Position -> instrument values, for all settings of one panel. Every
// position is clamped into its table first, so a value from a script or a
// file can never index past a table.
void apply_red();
void apply_green();
void apply_blue();
void apply_purple();
// The instrument panel of colour col (native mode settings).
void apply_panel(int col);
void apply_all_panels();

// The positions back to the start values of the panels.
void reset_panel_positions();

// FM index of a colour: black 0, brown 1; another colour logs
// "col2FMctrl: col=%d" and gives black's.
int fm_index(int col);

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

#include "sound/panel_positions.h"

#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "score/msg.h"

PanelPositions panel_positions;

FMPositions& PanelPositions::fm(int col) {
  if (col == note_colour::brown) return brown;
  if (col != note_colour::black) report("col2FMctrl: col=%d", col);
  return black;
}

namespace {
FMinstr& fm_instr(int col) { return col == note_colour::brown ? instruments().brown : instruments().black; }
}  // namespace

void apply_fm(int col) {
  FMPositions& p = panel_positions.fm(col);
  FMinstr& fm = fm_instr(col);
  fm.set_ratio(p.fm_x, col2settings(col == note_colour::brown ? col : 0).base_freq);
  fm.set_index(p.fm_y);
}

void apply_fm_modmod(int col) {
  FMPositions& p = panel_positions.fm(col);
  fm_instr(col).set_modmod(p.mm_x, p.mm_y);
}

void apply_red_waves() {
  RedPositions& p = panel_positions.red;
  instruments().red.set_start_wave(p.start_x, p.start_y);
  instruments().red.set_sustain_wave(p.sus_x, p.sus_y);
}

void apply_green_waves() {
  GreenPositions& p = panel_positions.green;
  instruments().green.set_wave1(p.w1_x, p.w1_y);
  instruments().green.set_wave2(p.w2_x, p.w2_y);
}

void apply_green_ratio() {
  instruments().green.set_ratio(panel_positions.green.chorus, panel_positions.green.freq_ratio);
}

void apply_purple_harmonics() {
  instruments().purple.set_startup_harm(panel_positions.purple.start_harm);
  instruments().purple.set_sustain_harm(panel_positions.purple.sus_harm);
}

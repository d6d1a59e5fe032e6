/*
 * Turns the panels' slider positions into instrument values, and positions and levels into the
 * texts shown beside the sliders. The positions sit in the shared panel_positions(); an apply
 * function clamps them there, then hands them to the setters of the matching instrument. Callers
 * therefore change a position first and run apply_panel afterwards. The other functions translate
 * between colour numbers, colour words, mono synthesizers and amplitude levels. A colour number
 * out of range mostly falls back to black, index 0.
 */
#include "app/panels/panel_model.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "sound/instr_tables.h"
#include "sound/instruments.h"
#include "sound/msynth.h"
#include "toolkit/alert.h"

namespace {
// The index is the colour number, so this order must stay in step with the note_colour values;
// name2col returns the index as a colour.
const char* const colour_words[nr_colours] = {"black", "red", "blue", "green", "purple", "brown"};

// Writes the limit back through the reference as well as returning it, so the stored position
// itself is corrected. A detune of 9 becomes 5 in panel_positions(), and the widgets and set lines
// that read it later agree with what the instrument got.
int clamp_to(int& pos, int lo, int hi) {
  if (pos < lo) pos = lo;
  if (pos > hi) pos = hi;
  return pos;
}

// The format must take exactly one double; a result longer than 31 characters is cut by snprintf.
std::string format(const char* fmt, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
}  // namespace

// Replaces the positions alone. The instruments keep their values until apply_all_panels or a
// single apply function runs.
void reset_panel_positions() { panel_positions() = PanelPositions(); }

// The static array owns the synthesizers, so callers must not delete the pointer. An out-of-range
// colour gets black's synthesizer without a message.
MSynth* col2msynth(int col) {
  static std::unique_ptr<MSynth> synths[nr_colours];
  if (col < 0 || col >= nr_colours) col = 0;
  if (!synths[col]) synths[col] = std::make_unique<MSynth>(col);
  return synths[col].get();
}

void apply_fm(int col) {
  FMPositions& p = panel_positions().fm[fm_index(col)];
  FMinstr& in = col == note_colour::brown ? instruments().brown : instruments().black;
  // This flag is a colour setting, not a slider position, so it is fetched separately and passed
  // along with the ratio.
  const bool base_freq = colour_settings[col == note_colour::brown ? 5 : 0].base_freq;
  // The ratio position starts at -1, not 0, which makes nine steps; fm_ratio_text shifts by one
  // for the same reason.
  in.set_ratio(clamp_to(p.fm_x, -1, 7), base_freq);
  in.set_index(clamp_to(p.fm_y, 0, 7));
  in.set_detune(clamp_to(p.detune, 0, 5));
  in.set_attack(clamp_to(p.attack, 0, 5));
  in.set_decay(clamp_to(p.decay, 0, 5));
  in.set_modmod(clamp_to(p.mm_x, 0, 5), clamp_to(p.mm_y, 0, 3));
}

void apply_red() {
  RedPositions& p = panel_positions().red;
  iRed& in = instruments().red;
  in.set_start_wave(clamp_to(p.start_x, 1, 5), clamp_to(p.start_y, 2, 4));
  in.set_sustain_wave(clamp_to(p.sus_x, 1, 5), clamp_to(p.sus_y, 2, 4));
  in.set_start_amp(clamp_to(p.start_amp, 0, 3));
  in.set_attack(clamp_to(p.startup, 0, 5));
  in.set_decay(clamp_to(p.decay, 0, 5));
  in.set_dur_limit(clamp_to(p.dur_limit, 0, 4));
  in.set_tone(clamp_to(p.tone, 0, 1));
}

void apply_green() {
  GreenPositions& p = panel_positions().green;
  iGreen& in = instruments().green;
  in.set_wave1(clamp_to(p.w1_x, 1, 4), clamp_to(p.w1_y, 2, 4));
  in.set_wave2(clamp_to(p.w2_x, 1, 4), clamp_to(p.w2_y, 2, 4));
  in.set_ratio(clamp_to(p.chorus, 0, 3), clamp_to(p.freq_ratio, 0, 3));
  in.set_attack(clamp_to(p.attack, 0, 5));
  in.set_decay(clamp_to(p.decay, 0, 5));
}

void apply_blue() {
  BluePositions& p = panel_positions().blue;
  iBlue& in = instruments().blue;
  in.set_attack(clamp_to(p.attack, 0, 5));
  in.set_decay(clamp_to(p.decay, 0, 5));
  in.set_dur_limit(clamp_to(p.dur_limit, 0, 4));
  // The clamp in the condition runs first and writes back, so p.lowpass is already within 0..4
  // when set_lowpass reads it. The filter is left alone when the instrument has that width
  // already.
  if (in.width != lowpass_widths[clamp_to(p.lowpass, 0, 4)]) in.set_lowpass(p.lowpass);
}

void apply_purple() {
  PurplePositions& p = panel_positions().purple;
  iPurple& in = instruments().purple;
  // The results are dropped on purpose: clamp_to corrects the array elements in place, and the
  // setters below take the whole arrays.
  for (int i = 0; i < 5; ++i) {
    clamp_to(p.startup_harm[i], 0, 3);
    clamp_to(p.sustain_harm[i], 0, 3);
  }
  in.set_startup_harm(p.startup_harm);
  in.set_sustain_harm(p.sustain_harm);
  in.set_attack(clamp_to(p.startup, 0, 5));
  in.set_sound(clamp_to(p.sound, 0, 3));
  in.set_decay(clamp_to(p.decay, 0, 5));
}

void apply_panel(int col) {
  switch (col) {
    case note_colour::black:
    case note_colour::brown: apply_fm(col); break;
    case note_colour::red: apply_red(); break;
    case note_colour::green: apply_green(); break;
    case note_colour::blue: apply_blue(); break;
    case note_colour::purple: apply_purple(); break;
    default: alert("col2ctrl: col=%d", col);
  }
}

void apply_all_panels() {
  for (int c = 0; c < nr_colours; ++c) apply_panel(c);
}

// Returns a pointer to the live level, so a reader that keeps it sees later changes. The group
// counts only in native mode; the sampled level is one per colour.
int* get_ampl(int col, bool sampled, int group) {
  static int level0 = 0;
  if (col < 0 || col >= nr_colours) {
    alert("get_ampl?");
    // Set again on each failure, because an earlier caller may have written through the returned
    // pointer.
    level0 = 0;
    return &level0;
  }
  ColourSettings& s = colour_settings[col];
  if (sampled) return &s.wave_ampl;
  if (group < 0) group = 0;
  if (group > 2) group = 2;
  switch (s.mode) {
    case mode_msynth: {
      // A colour can take its level from another colour's entry: with msynth_shared[2] at 0,
      // colour 2 reads msynth_ampl[0]. An entry out of range, such as -1, means the colour's own
      // level.
      int shared = panel_positions().msynth_shared[col];
      if (shared < 0 || shared >= nr_colours) shared = col;
      return &panel_positions().msynth_ampl[shared];
    }
    // Without the extended syntax a colour has one level, kept in group 0, so the group asked for
    // is ignored.
    case mode_native: return &s.ampl[extended_syntax ? group : 0];
    default:
      alert("get_ampl?");
      level0 = 0;
      return &level0;
  }
}

const char* colour_word(int col) { return col >= 0 && col < nr_colours ? colour_words[col] : colour_words[0]; }

// The match is exact, including case. As 0 is also the index of black, a caller must pass found to
// tell an unknown word from "black".
int name2col(const char* word, bool* found) {
  for (int c = 0; c < nr_colours; ++c)
    if (std::strcmp(word, colour_words[c]) == 0) {
      if (found) *found = true;
      return c;
    }
  if (found) *found = false;
  else alert("unknown color %s", word);
  return 0;
}

std::string gain_text(int level) { return format("%.2f", ampl_gain(level)); }

std::string dur_limit_text(int pos) {
  int v = dur_limit_values[table_pos(pos, 5)];
  return v == 0 ? std::string("no limit") : std::to_string(v);
}

// Position -1 is table entry 0 and position 7 is entry 8, hence the shift by one and the size 9.
std::string fm_ratio_text(int x) { return format("%.1f", fm_ratios[table_pos(x + 1, 9)]); }
std::string fm_index_text(int y) { return format("%.1f", fm_indexes[table_pos(y, 8)]); }
std::string mm_depth_text(int x) { return format("%.1f", mm_depths[table_pos(x, 6)]); }
std::string mm_freq_text(int y) { return format("%.1f", mm_freqs[table_pos(y, 4)]); }

std::string green_ratio_text(int chorus, int freq_ratio) {
  // The chorus position picks the row and the ratio position the column, so the text has to be
  // renewed when either slider moves.
  return format("%.1f", green_ratios[table_pos(chorus, 4)][table_pos(freq_ratio, 4)]);
}

std::string reverb_text(int type) {
  static const char* const texts[5] = {"", "0.5 short", "0.5 long", "1.0 short", "1.0 long"};
  return type >= 0 && type < 5 ? texts[type] : "?";
}

void set_reverb(int col, int type, int modulation) {
  // The colour is replaced by black after the message, so the reverb is still attached to an
  // instrument.
  if (col < 0 || col >= nr_colours) {
    alert("col2ctrl: col=%d", col);
    col = 0;
  }
  instruments().reverb.attach(col2instr(col), table_pos(type, 5), table_pos(modulation, 3));
}

// General MIDI Level 1 program names and the percussion colours of drum keys.
#pragma once

constexpr int gm_nr_programs = 128;
extern const char* const gm_instr_names[gm_nr_programs];  // by 0-based program

constexpr int gm_perc_lo = 27, gm_perc_hi = 87;  // drum keys with a colour of their own
// Colour of a drum key; keys outside 27..87 give brown and set *out_of_range.
int gm_perc_color(int key, bool* out_of_range);

// Seeded generator of random tunes (chords, multi-notes, offsets, portando,
// sampled notes) and helpers that run the score-file code on strings.
#pragma once

#include <string>

struct Score;

struct GenOptions {
  int tunes = 4;
  int notes = 60;     // per tune
  int max_col = 120;  // notes start before this column
  int max_dur = 6;
};

// Empties the tunes list, the name table and both pool halves.
void reset_model();
// Appends opt.tunes random tunes to the tunes list.
void gen_tunes(unsigned seed, const GenOptions& opt);
// Places one note; false (nothing changed) when it would touch a note of its
// kind in its own or a neighbouring column, or the pool is full.
struct GenNote {
  int line, col, dur, sign, colour, group;
  bool stacc = false, sampled = false;
  int porta_delta = 0, porta_dist = 0, start_off = 0, end_off = 0;
};
bool place_note(Score* sc, const GenNote& n);

std::string write_sco_string(int meter);
// Reads text as a score file; false after a reported error.
bool read_sco_string(const std::string& text, bool apply_meter, int* meter);
// Every cell of the tune as text, each chain sorted, for comparing tunes.
std::string cell_dump(Score* sc);

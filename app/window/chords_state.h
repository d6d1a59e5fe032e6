// What the chords window remembers between clicks, apart from its widgets:
// the chosen key, the chosen entry, where the views take their key from and
// the octave swap of two-octave entries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/window/chords_data.h"

enum KeySource : int { key_source_none = 0, key_source_window = 1, key_source_score = 2 };

struct ChordsState {
  std::vector<ScaleEntry> entries;
  int chosen_key = 0;       // key index 0..12
  int key_state = key_source_none;
  bool octave_swap = false;
  bool local_dep = false;   // the "local dep." box
  int chosen = -1;          // entry of the active scales rbutton
  int prev_type = -1;       // type of the previous choice

  // Keys rbutton r (the key shown is 12 - r).
  void choose_key_row(int r);
  // Degree shown beside keys row r, "" when outside the chosen major key.
  std::string degree_line(int r) const;
  // Scales rbutton n; false for an index outside the entries.
  bool choose(int n);
  void set_local(bool on);
  // The key source a recoloured view takes.
  int view_key_source() const;
  // The chosen entry's row colours; false without a chosen entry.
  bool rows(uint32_t (&out)[scale_notes]) const;
  // The name strip's text for a view whose score has key score_key; "" and a
  // message without a chosen entry.
  std::string name(int score_key) const;
  // "read scales" emptied the list.
  void entries_replaced();
};

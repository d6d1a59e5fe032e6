/*
 * Turns clicks in the chords window into a key, an entry and a key source, without touching a
 * widget. choose() and set_local() keep key_state and local_dep in step, and rows() and name()
 * then answer for the chosen entry. After the entries vector is refilled, entries_replaced() must
 * run, because chosen is an index into it.
 */
#include "app/window/chords_state.h"

#include "score/msg.h"

void ChordsState::choose_key_row(int r) {
  if (r >= 0 && r <= 12) chosen_key = 12 - r;
}

std::string ChordsState::degree_line(int r) const {
  if (r < 0 || r > 12) return "";
  int d = major_degree(key_semitone(12 - r), chosen_key);
  return d ? std::to_string(d) : "";
}

bool ChordsState::choose(int n) {
  if (n < 0 || n >= static_cast<int>(entries.size())) return false;
  const int type = entries[n].type;
  // Defaults are set only when the type changes, so a "local dep." setting made by hand survives a
  // move from one chord to another.
  if (type != prev_type) {
    if (type == scale_type_chord) {
      local_dep = true;
      key_state = key_source_window;
    } else if (type == scale_type_scale) {
      local_dep = false;
      key_state = key_source_score;
    } else {
      key_state = key_source_none;
    }
    prev_type = type;
  }
  // Must come before chosen is updated: a second click on the same entry toggles the swap, and
  // another entry starts without it.
  octave_swap = n == chosen && !octave_swap;
  chosen = n;
  return true;
}

void ChordsState::set_local(bool on) {
  local_dep = on;
  // An entry without a key source keeps none, whatever the box says.
  if (key_state != key_source_none) key_state = on ? key_source_window : key_source_score;
}

int ChordsState::view_key_source() const {
  if (key_state == key_source_none) return key_source_none;
  return local_dep ? key_source_window : key_source_score;
}

bool ChordsState::rows(uint32_t (&out)[scale_notes]) const {
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return false;
  scale_row_colours(entries[chosen], octave_swap, out);
  return true;
}

std::string ChordsState::name(int score_key) const {
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) {
    report("chord_or_scale_name: scales not yet read");
    return "";
  }
  return chord_or_scale_text(entries[chosen], key_state == key_source_window ? chosen_key : score_key);
}

void ChordsState::entries_replaced() {
  chosen = -1;
  // No entry has type -1, so the next choice sets the key source afresh.
  prev_type = -1;
  octave_swap = false;
}

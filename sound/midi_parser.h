// The raw MIDI byte state machine of the keyboard reader: note on and off with
// running status. System real-time bytes (0xF8..0xFF) pass without touching
// the state; other system bytes (0xF0..0xF7) cancel running status until the
// next channel status byte.
#pragma once

#include <cstdint>
#include <cstdio>

enum MidiState : int {
  ms_ignore = 0,
  ms_system = 1,
  ms_off_status = 2,
  ms_off_key = 3,
  ms_off_velocity = 4,
  ms_on_status = 5,
  ms_on_key = 6,
  ms_on_velocity = 7,
  ms_ctrl_status = 8,
  ms_ctrl_number = 9,
  ms_ctrl_value = 10,
  ms_prog_status = 11,
  ms_prog_number = 12,
};

struct MidiAction {
  enum Kind : int { none, note_on, note_off } kind = none;
  int key = 0;
};

class MidiByteParser {
 public:
  // trace: where the -mm lines go, null for none.
  explicit MidiByteParser(FILE* trace = nullptr) : out(trace) {}
  MidiAction feed(uint8_t b);
  int state() const { return st; }

 private:
  FILE* out;
  int st = ms_ignore;
  int key = 0;
};

/*
 * Builds note lists from rows by appending each row to the list of its voice in the order given,
 * so rows of one voice must already be in time order where a test needs that.
 */
#include "tests/midifiles/note_events.h"

#include <algorithm>
#include <vector>

std::unique_ptr<NoteBufs> make_bufs(const std::vector<EvRow>& rows) {
  auto b = std::make_unique<NoteBufs>();
  for (const EvRow& s : rows) {
    NoteEvent& e = b->voices[s.voice].append();
    e.cat = static_cast<uint8_t>(s.cat);
    e.colour = static_cast<uint8_t>(s.colour);
    e.group = static_cast<uint8_t>(s.group);
    e.act_snr = s.start;
    e.dur1 = s.dur;
    e.line = static_cast<uint8_t>(s.line);
    e.sign = static_cast<uint8_t>(s.sign);
    e.midi_key = static_cast<uint8_t>(s.key);
    e.midi_instr = static_cast<uint8_t>(s.instr);
    e.velocity = static_cast<uint8_t>(s.velocity);
    b->highest = std::max(b->highest, s.voice);
  }
  // Voices without rows below the highest one get their end marker too: rows for voices 0 and 2
  // leave voice 1 with an eSleep.
  for (int v = 0; v <= b->highest; ++v) b->voices[v].append().cat = eSleep;
  return b;
}

std::unique_ptr<NoteBufs> make_bufs(std::initializer_list<EvRow> rows) {
  return make_bufs(std::vector<EvRow>(rows));
}

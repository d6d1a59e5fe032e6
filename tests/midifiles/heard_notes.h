// The notes of a MIDI file as python3-mido reads them, in score units.
#pragma once

#include <set>
#include <string>
#include <tuple>

// (MIDI key, start, length); start and length rounded to units of nupq per quarter.
using NoteSet = std::multiset<std::tuple<int, int, int>>;

// True when python3-mido and abc2midi can be run.
bool have_mido_and_abc2midi();
// The notes of mid, each key on channel 1 (0-based) raised by shift_chan1;
// dir takes the reader's script.
NoteSet heard_notes(const std::string& dir, const std::string& mid, int nupq, int shift_chan1 = 0);
// The first tempo of mid in microseconds a quarter, 0 when it has none.
long first_tempo(const std::string& dir, const std::string& mid);
// The notes only one of the sets holds, as " ours:key@start/length" and
// " theirs:...": empty when they agree.
std::string note_difference(const NoteSet& ours, const NoteSet& theirs);

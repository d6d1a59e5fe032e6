// The script "set" line of a panel: one line that the script interpreter
// reads back into the same settings. Plain code over the settings model.
#pragma once

// Longest amplitude suffix (" a-0:%d a-1:%d a-2:%d"), always left room for.
constexpr int ampl_suffix_room = 30;

// Writes the line of colour col's instrument panel, or of its sampled-sound
// panel when sampled, into buf. False with an empty line when there is
// nothing to write (a message says why) or the line does not fit.
bool write_set_line(int col, bool sampled, char* buf, int size);

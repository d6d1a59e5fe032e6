// The settings file: the wave file's name with ".tsq" appended, holding the
// analysis settings and the pitches assigned by hand.
#pragma once

#include <cstdio>

#include "tonescan/wave_analysis.h"

// Writes the settings and the hand assignments of wa.results; false on a write error.
bool write_settings(const WaveAnalysis& wa, FILE* out);
// Writes wa.settings_file; "config file %s not written" when that fails.
bool save_settings(const WaveAnalysis& wa);
// First pass: the settings, up to the assignment list (the file is then left
// open in wa.settings_in for the second pass). Problems are reported and the
// values read so far stay.
void read_settings(WaveAnalysis& wa);
// Second pass, once wa.results exist: the hand assignments; closes the file.
void read_settings_pass2(WaveAnalysis& wa);

// notemod's copy of a score file with its notes halved, doubled, copied or shifted.
#pragma once

#include <cstdio>

struct NotemodOptions {
  char mode = 0;       // 'h', 'd', 'q' or 's'
  int shift = 0;       // semitones, mode 's'
  int signs_mode = 2;  // 2 flats, 1 sharps (-hi)
};

// Prints one message line of at most 99 characters on standard output.
void log_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// notemod's MIDI-number-to-line conversion, for the signs modes 1 and 2.
bool midinr_to_lnr(int midinr, int& line, int& sign, int signs_mode);

// Copies the records of in to out; true at the end of the input, false after
// a reported error.
bool transform_score(FILE* in, FILE* out, const NotemodOptions& opt);

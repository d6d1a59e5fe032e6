// The two drivers over the frames of a WAVE file: one pass writing notes
// (command line) and the whole file kept in memory (window).
#pragma once

#include <cstdint>
#include <cstdio>

#include "tonescan/score_out.h"
#include "tonescan/wave_analysis.h"

// Reads n sample frames and splits them by channel: the selected channel
// (-ch) or the first samples into first, the second samples into second
// (may be null; stereo without -ch only). Prints "size=%d fft-samples=%d" and
// fails on a short read.
bool read_wave_block(const WaveAnalysis& wa, FILE* in, int16_t* first, int16_t* second, int n);

// Streams wa.wave_in frame by frame into the segmenter and closes it. Returns
// the number of frames analysed ("wave data less then expected" when the
// data ends early).
int analyse_stream(WaveAnalysis& wa, NoteSegmenter& seg);

// The whole command-line analysis: the score header and the notes of every
// frame of wa.wave_in, flushed to out (which stays open). Returns false when
// out had a write error; *frames gets the number of frames analysed.
bool stream_to_score(WaveAnalysis& wa, FILE* out, int* frames);

// Reads the whole data block of wa.wave_in (then closes it) and analyses every
// frame into wa.results, after the settings file's hand assignments. False
// with "wave file: data size < %d" when the file is shorter than its header says.
bool analyse_file(WaveAnalysis& wa);

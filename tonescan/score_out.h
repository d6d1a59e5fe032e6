// Turning runs of frames with one MIDI number into the notes of "fft.sco".
#pragma once

#include <cstdio>

#include "tonescan/wave_analysis.h"

constexpr const char* score_file_name = "fft.sco";

struct NoteSegmenter {
  const WaveAnalysis* wa = nullptr;
  FILE* out = nullptr;
  int running = 0;    // MIDI number of the open note, 0 = none
  bool open = false;
  int start = 0;      // frame where the open note started
  double k = 0;       // score units per frame
  int notes = 0;      // notes written
  bool past_cap = false;  // a note beyond the longest score was dropped (reported once)
};

// Score units of a count of frames.
int to_note_time(const NoteSegmenter& seg, int frames);

// Starts segmenting into an already open stream (the header is written too).
void start_segmenter(NoteSegmenter& seg, const WaveAnalysis& wa, FILE* out);
// One frame with its MIDI number (0 = no pitch).
void segment_frame(NoteSegmenter& seg, int frame, int midinr);
// Ends the running note at frame_count.
void finish_segmenter(NoteSegmenter& seg, int frame_count);

// Writes "fft.sco" in the current directory (or path) from the stored frame
// results, with fresh segmentation state. Reports and returns false on failure.
bool write_score_file(const WaveAnalysis& wa, const char* path = score_file_name);

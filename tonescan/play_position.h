// Arithmetic of the play thread: what one period holds and when the overview's
// play-position marker moves.
#pragma once

#include <cstdint>

#include "tonescan/wave_overview.h"

// Fills one period of frames stereo frames (interleaved) from position on: a
// mono file or the chosen channel of a stereo file on both outputs, both
// channels as they are; zeros past the end. Returns true when the period
// reached the end of the recording.
bool fill_play_period(const WaveView& w, int64_t position, int frames, int16_t* out);

// Tracks the column last posted. For a period starting at position, says
// whether to post 'updi' (old column, new column): when the column differs
// from the last posted one and from the selected frame's column.
struct PlayMarker {
  int last = -1;
  bool step(int64_t position, int64_t samples, int selected_column, int& old_column,
            int& new_column);
};

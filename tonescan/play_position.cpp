/*
 * Fills the play thread's periods from the recording and decides when the position marker has
 * moved to another column.
 */
#include "tonescan/play_position.h"

#include "tonescan/view_geometry.h"

bool fill_play_period(const WaveView& w, int64_t position, int frames, int16_t* out) {
  const bool both = shows_both_channels(w);
  const int chosen = w.stereo ? stereo_side(w.ch) : 0;
  for (int i = 0; i < frames; ++i) {
    int64_t f = position + i;
    if (both) {
      out[2 * i] = int16_t(sample_at(w, f, 0));
      out[2 * i + 1] = int16_t(sample_at(w, f, 1));
    } else {
      out[2 * i] = out[2 * i + 1] = int16_t(sample_at(w, f, chosen));
    }
  }
  // True already when the last sample falls in this period: position 900 with 100 frames of 1000
  // samples.
  return position + frames >= w.samples;
}

bool PlayMarker::step(int64_t position, int64_t samples, int selected_column, int& old_column,
                      int& new_column) {
  int col = play_column(position, samples);
  // On the selected column last is kept, so the next post still names the column posted before.
  if (col == last || col == selected_column) return false;
  old_column = last;
  new_column = col;
  last = col;
  return true;
}

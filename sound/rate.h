// Sample rate, period size and the constants derived from the rate.
#pragma once

// 44100 Hz and 1024 frames unless a JACK server or an ALSA device imposes its own.
extern int sample_rate;
extern int period_size;

// Period buffers are sized for this many frames; a back end that asks for
// more is refused.
constexpr int max_period_size = 8192;

struct RateConsts {
  bool differs = false;      // sample_rate != 44100
  int half = 22050;          // sample_rate / 2: duration units per third of a column
  float incr_per_hz = 256.0f / 44100;  // phase increment of 1 Hz
  float ref_incr = 261.65f * 512 / 44100;  // line_to_incr of middle C
};
extern RateConsts rate_consts;

// Recomputes rate_consts from sample_rate.
void set_rate_consts();

// Flushes denormal floats to zero in the calling thread (audio threads call it
// once before they render).
void flush_denormals();

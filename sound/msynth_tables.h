// The mono synthesizer's noise tables and setting tables.
#pragma once

constexpr int msynth_noise_len = 100000;

struct MSynthNoise {
  float a[msynth_noise_len];  // oscillator noise: one-pole coloured
  float b[msynth_noise_len];  // the mixer's noise source
};

// Built on first use (call it from the GUI thread before playing), then read only.
const MSynthNoise& msynth_noise();

// Value of slider index at position pos (clamped) as the synthesizer uses it.
// rate is the sample rate for the time settings.
float msynth_slider_value(int index, int pos, int rate);

// The text the editor shows beside slider index at position pos.
void msynth_slider_text(int index, int pos, char* buf, int size);

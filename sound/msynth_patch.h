// The mono synthesizer's patch: one value per widget of its editor, written
// as "F5," and 39 hexadecimal digits in ten comma-separated groups. Older
// texts ("F4_", "F3_", "F2_") are still read. Pure code: no X, JACK or ALSA.
#pragma once

#include <cstddef>

// Widget indexes, in the editor's order.
constexpr int msynth_sliders = 31;        // 0..30
constexpr int msynth_vco1_wave = 31;      // choices 31..35
constexpr int msynth_vco2_wave = 32;
constexpr int msynth_lfo_wave = 33;
constexpr int msynth_slope = 34;          // 0 "24 db/oct", 1 "12 db/oct"
constexpr int msynth_mode = 35;           // 0 bandpass, 1 lowpass, 2 highpass
constexpr int msynth_trigger = 36;        // boxes 36..38
constexpr int msynth_synced = 37;
constexpr int msynth_clip = 38;
constexpr int msynth_values = 39;

constexpr const char* msynth_default_patch = "F5,32300,314,346,5000021,500,17680,0,065703,64010,5";

// Highest value of each widget (slider position, choice index or 0/1).
int msynth_max(int index);

struct MSynthPatch {
  int colour = 0;
  unsigned char v[msynth_values] = {};

  // Reads any of the four forms; values beyond a widget's range are clamped
  // to it. A bad text is reported ("set msynth: %d values read (expected
  // %d)", "string: %s") and leaves the patch unchanged.
  bool parse(int colour, const char* text);
  // "F5,..." into buf; false when it does not fit.
  bool write_text(char* buf, size_t size) const;
  // "set <colour> msynth:F5,..." (the colour name may be empty).
  bool write_line(char* buf, size_t size, const char* colour_name) const;

  bool operator==(const MSynthPatch& o) const;
};

MSynthPatch default_msynth_patch();

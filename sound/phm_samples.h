// PhmSamples: the physical-model sample of each colour, rendered in the GUI
// thread from the colour's panel settings and played like a wave sample.
#pragma once

#include <atomic>

#include "sound/colour_settings.h"
#include "sound/phm_string.h"
#include "sound/wavebuf.h"

struct PhmSamples {
  PhmSamples();

  // Renders colour c from its panel settings into buf, or into the own
  // buffer when buf is null, and makes that buffer the colour's current one.
  bool render(int c, WaveBuf* buf = nullptr);
  // Sets the scale and renders the six colours in order.
  bool render_all(int scale);
  // Every colour plays its own buffer again.
  void reset();
  // Any thread: the buffer the colour's notes play. A timed setting may
  // point it at a buffer it owns with use().
  const WaveBuf* current(int c) const;
  void use(int c, const WaveBuf* buf);

  int scale = 20000;
  WaveBuf own[nr_colours];

 private:
  std::atomic<const WaveBuf*> cur[nr_colours];
};

// The string settings of a colour's panel.
PhmParams phm_params(const ColourSettings& s);

// Renders params into buf at scale (clamped to +-30000); false only when
// memory runs out.
bool render_phm(WaveBuf* buf, const PhmParams& params, int scale);

// The program's instance, made on first use and kept to the end.
PhmSamples& phm_samples();
// Renders every colour at scale 20000; false when a sample could not be made.
bool init_phm_samples();

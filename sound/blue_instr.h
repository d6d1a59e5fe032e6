// Blue instrument: a custom wave, smoothed, optionally made rich and doubled
// by a detuned backwards copy (chorus).
#pragma once

#include <atomic>

#include "sound/instr_tables.h"
#include "sound/instrument.h"

struct BlueWaves {
  float smooth[wave_len];
  float rich[wave_len];
};

class iBlue : public Instrument {
 public:
  iBlue();
  void next_sample(float incr, float* ph) override;

  // Rebuilds the smoothed and rich waves with the width of position 0..4
  // (2, 10, 20, 40, 80). The new waves replace the old ones at once, so a
  // note that is playing never reads a half-built table.
  void set_lowpass(int pos);
  void set_width(int width);
  const BlueWaves& waves() const { return bufs[current.load(std::memory_order_acquire)]; }

  // The blue panel's "chorus" and "rich tone" boxes, read at every sample.
  const bool* chorus_box;
  const bool* rich_box;
  int width = 20;
  float output = 0;

 private:
  bool no_box = false;
  BlueWaves bufs[2];
  std::atomic<int> current{0};
};

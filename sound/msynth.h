// MSynth: the monophonic synthesizer a colour can play its notes on: three
// oscillators, noise, an LFO, two envelopes, a state-variable filter of 12 or
// 24 dB per octave and glide.
#pragma once

#include <atomic>
#include <mutex>

#include "sound/msynth_patch.h"

// Pulse width and triangle points of an oscillator.
struct OscShape {
  float w = 0.5f, b = 0.25f, c = 0.75f, rise = 4, fall = 4;
  void set(float width);
};

// A patch in the form the synthesizer uses.
struct MSynthSettings {
  MSynthSettings();  // the default patch

  // The editor's widget commands: store the position and derive the values.
  void set_slider(int index, int pos);
  void set_choice(int index, int value);  // index 0..4: VCO1, VCO2, LFO wave, slope, mode
  void set_box(int index, int value);     // index 0..2: trigger, sync'ed, clip
  void apply(const MSynthPatch& patch);
  // Recomputes the values that depend on the sample rate.
  void rate_changed() { apply(patch); }

  MSynthPatch patch;  // the widget values
  float S[msynth_sliders] = {};
  int vco1_wave = 0, vco2_wave = 0, lfo_wave = 0;
  int filter_mode = 0;    // 0 lowpass, 1 bandpass, 2 highpass
  int sync_periods = 0;   // VCO2 cycles per VCO1 cycle that sound, 0 off
  bool lfo_synced = false, clip = false;
  bool glide_on = false, vco3_ring = false, lfo_ring = false, fm_on = false, db24 = true;
  bool eg1_instant = false, eg2_instant = false;
  OscShape vco1_shape, vco2_shape, lfo_shape;

 private:
  void update_sync();
};

// Settings edited by the GUI while the audio thread plays them. The audio
// thread copies them when the GUI is not writing, so a change is heard from
// the next period on.
class SharedSettings {
 public:
  template <typename Fn>
  void edit(Fn fn) {
    std::lock_guard<std::mutex> g(m);
    fn(s);
  }
  MSynthSettings get() const {
    std::lock_guard<std::mutex> g(m);
    return s;
  }
  bool try_copy(MSynthSettings* out) const;

 private:
  mutable std::mutex m;
  MSynthSettings s;
};

class MSynth {
 public:
  explicit MSynth(int colour);

  // Both: no keys held. Full also clears phases, filter and envelopes.
  void reset(bool full);
  void note_on(int key, float freq);  // freq in Hz
  void note_off();
  // Adds frames samples x gain to buf; false when silent.
  bool render(float* buf, int frames, float gain);

  // Plays another synth's settings (null: its own again).
  void share_settings(const SharedSettings* other);
  const SharedSettings* settings() const { return shared.load(std::memory_order_acquire); }

  SharedSettings own;
  int colour;
  // For the live display, after each render: VCO1's increment, VCO2's with
  // its modulation, the cutoff relative to the note's angular step.
  std::atomic<float> shown_inc1{0}, shown_inc2{0}, shown_cutoff{0};

 private:
  struct Env {
    int state = 2;  // 0 attack, 1 decay, 2 release, 3 sustain
    float v = 0;
    void step(float a, float d, float s, float r);
  };
  struct Svf {
    float low = 0, band = 0;
  };
  float osc(int wave, const OscShape& sh, float& p, float inc, bool* wrapped, int sync);
  void refresh();

  std::atomic<const SharedSettings*> shared;
  MSynthSettings cur;  // the audio thread's copy
  int held = 0, last_key = 0, glide_dir = 0;
  Env eg1, eg2;
  float ph1 = 0, ph2 = 0, ph3 = 0, ph_lfo = 0;
  float flutter[3] = {};
  int noise_at = 0;
  float freq = 0, target = 0;
  Svf f1, f2;
  // Taken at note on.
  int w1 = 0, w2 = 0, wl = 0;
  float lfo_inc = 0, fm = 0, am3 = 0, fm3 = 0, aml = 0, lfo_vco2 = 0, lfo_filter = 0;
  float eg1_lfo = 0, eg2_vco2 = 0, lvl1 = 0, lvl2 = 0, lvl_noise = 0, q = 1;
  bool fm_on = false, ring3 = false, ring_lfo = false;
};

// MSynth::render, then 'vcfd' (sounding) or 'clvd' (silent) with the colour.
bool render_msynth(MSynth* synth, float* buf, int frames, float gain);

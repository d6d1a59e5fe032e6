/*
 * Plays one note at a time from a set of slider positions. The settings code turns widget
 * positions into the numbers the synthesis needs, under a mutex when the GUI edits; the audio side
 * copies them with try_lock at each note and each render. Notes only set the target pitch, the
 * envelope states and a number of values frozen until the next note; render then does the work per
 * sample, from oscillators through the filter to the amplitude envelope, and updates pitch and
 * envelopes every 16 samples.
 */
#include "sound/msynth.h"

#include <cmath>

#include "score/intfuncs.h"
#include "sound/msynth_tables.h"
#include "sound/rate.h"
#include "sound/uev_post.h"

// Sets a triangle that climbs to 1 at b, falls to -1 at c and returns to 0. A width of 0.2 gives b
// 0.1, c 0.9, rise 10 and fall 2.5; the divisions need a width strictly between 0 and 1.
void OscShape::set(float width) {
  w = width;
  b = w / 2;
  c = 1 - w / 2;
  rise = 1 / b;
  fall = 2 / (1 - w);
}

MSynthSettings::MSynthSettings() { apply(default_msynth_patch()); }

void MSynthSettings::update_sync() {
  // S[3] is VCO2's pitch ratio: 5 gives 2 sounding cycles, 1 or less still gives 1. osc caps the
  // count at 3.
  int m = static_cast<int>(S[3]);
  sync_periods = !patch.v[msynth_trigger] ? 0 : m > 1 ? m / 2 : 1;
}

void MSynthSettings::set_slider(int i, int pos) {
  if (i < 0 || i >= msynth_sliders) return;
  int x = minmax(0, pos, msynth_max(i));
  patch.v[i] = static_cast<unsigned char>(x);
  S[i] = msynth_slider_value(i, x, sample_rate);
  switch (i) {
    case 1: vco1_shape.set(S[1]); break;
    case 2: fm_on = x > 0; break;
    case 3: update_sync(); break;
    case 4: vco2_shape.set(S[4]); break;
    // The top position of sliders 6 and 10 switches from amplitude modulation to ring modulation.
    case 6: vco3_ring = x == 9; break;
    case 9: lfo_shape.set(S[9]); break;
    case 10: lfo_ring = x == 9; break;
    case 16: eg1_instant = x == 0; break;
    case 21: glide_on = x > 0; break;
    case 22: eg2_instant = x == 0; break;
    default: break;
  }
}

void MSynthSettings::set_choice(int i, int value) {
  if (i < 0 || i > 4) return;
  int x = minmax(0, value, msynth_max(msynth_sliders + i));
  patch.v[msynth_sliders + i] = static_cast<unsigned char>(x);
  switch (i) {
    case 0: vco1_wave = x; break;
    case 1: vco2_wave = x; break;
    case 2: lfo_wave = x; break;
    case 3: db24 = x == 0; break;
    default: filter_mode = x == 0 ? 1 : x == 1 ? 0 : 2; break;
  }
}

void MSynthSettings::set_box(int i, int value) {
  if (i < 0 || i > 2) return;
  bool on = value != 0;
  patch.v[msynth_trigger + i] = on;
  if (i == 0) update_sync();
  else if (i == 1) lfo_synced = on;
  else clip = on;
}

// Goes through the setters so that each value is clamped and its derived values follow.
// rate_changed passes the object's own patch; that works because a setter stores back the value it
// has just been given.
void MSynthSettings::apply(const MSynthPatch& p) {
  patch.colour = p.colour;
  for (int i = 0; i < msynth_sliders; ++i) set_slider(i, p.v[i]);
  for (int i = 0; i < 5; ++i) set_choice(i, p.v[msynth_sliders + i]);
  for (int i = 0; i < 3; ++i) set_box(i, p.v[msynth_trigger + i]);
}

bool SharedSettings::try_copy(MSynthSettings* out) const {
  // Never waits, so the audio thread cannot be held up by an edit; on failure out is untouched and
  // refresh plays on with its former copy.
  if (!m.try_lock()) return false;
  *out = s;
  m.unlock();
  return true;
}

MSynth::MSynth(int col) : colour(col), shared(&own) {
  msynth_noise();
  cur = own.get();
}

void MSynth::share_settings(const SharedSettings* other) {
  shared.store(other ? other : &own, std::memory_order_release);
}

void MSynth::refresh() { settings()->try_copy(&cur); }

void MSynth::reset(bool full) {
  held = 0;
  last_key = 0;
  if (!full) return;
  ph1 = ph2 = ph3 = ph_lfo = 0;
  flutter[0] = flutter[1] = flutter[2] = 0;
  f1 = f2 = Svf{};
  eg1 = eg2 = Env{};
  glide_dir = 0;
}

// With a key already held and glide on, the pitch slides from where it is and the envelopes
// continue from decay; otherwise they start again, and without a held key the pitch jumps to f.
void MSynth::note_on(int key, float f) {
  refresh();
  const MSynthSettings& s = cur;
  if (held > 0) {
    glide_dir = key > last_key ? 1 : key < last_key ? -1 : 0;
    if (s.glide_on) eg1.state = eg2.state = 1;
  } else {
    glide_dir = 0;
    freq = f;
  }
  if (held == 0 || !s.glide_on) {
    if (s.eg1_instant) eg1 = {1, 0.9f};
    else eg1.state = 0;
    if (s.eg2_instant) eg2 = {1, 0.9f};
    else eg2.state = 0;
    if (s.lfo_synced) ph_lfo = 0;
  }
  ++held;
  last_key = key;
  target = f;
  // The values from here on are frozen for the note; those render reads from cur, such as envelope
  // rates and cutoff, follow the sliders during it.
  w1 = s.vco1_wave;
  w2 = s.vco2_wave;
  wl = s.lfo_wave;
  lfo_inc = s.S[8] / float(sample_rate);
  fm = s.S[2];
  fm_on = s.fm_on;
  am3 = s.S[6];
  ring3 = s.vco3_ring;
  fm3 = s.S[7];
  aml = s.S[10];
  ring_lfo = s.lfo_ring;
  lfo_vco2 = s.S[11];
  lfo_filter = s.S[12];
  eg1_lfo = s.S[20];
  eg2_vco2 = s.S[26];
  lvl1 = s.S[13];
  lvl2 = s.S[14];
  lvl_noise = s.S[15];
  q = s.S[29];
}

void MSynth::note_off() {
  if (held > 0) --held;
}

void MSynth::Env::step(float a, float d, float s, float r) {
  switch (state) {
    case 0:
      v += a + a * (1 - v);
      if (v > 0.9f) {
        v = 0.9f;
        state = 1;
      }
      break;
    case 1:
      v -= (v - s) * d;
      if (v - s < 0.05f) state = 3;
      break;
    case 2:
      // Release falls by a fraction r down to 0.1 and then by a constant 0.1 * r, because a pure
      // fraction would never reach 0. With r 0.2, 0.5 goes to 0.4, but 0.1 to 0.08.
      v -= v > 0.1f ? v * r : 0.1f * r;
      break;
    default:
      if (s < 0.05f) v -= 0.1f * r;
      break;
  }
  if (v < 0) v = 0;
}

namespace {

float sine(float p) {
  if (p < 0.5f) return 8 * p * (1 - 2 * p);
  if (p > 0.5f) return -8 * (p - 0.5f) * (1 - 2 * (p - 0.5f));
  return 0;
}

// Brings p into [0, top) whatever its value (NaN gives 0).
float wrap(float p, float top) {
  if (p >= 0 && p < top) return p;
  p -= top * std::floor(p / top);
  // A tiny negative p can round up to top itself, which must not be returned.
  return p >= 0 && p < top ? p : 0;
}

float soft_clip(float b) {
  if (b <= 0) return b >= -6 ? b + b * b / 12 : -3;
  return b <= 6 ? b - b * b / 12 : 3;
}

// One state-variable stage; returns the output by filter mode.
template <bool Clip>
float svf(float& low, float& band, float in, float c, float q, int mode) {
  low += c * (Clip ? soft_clip(band) : band);
  float high = in - low - q * band;
  band += c * high;
  return mode == 0 ? low : mode == 1 ? band : high;
}

}  // namespace

float MSynth::osc(int wave, const OscShape& sh, float& p, float inc, bool* wrapped, int sync) {
  *wrapped = false;
  if (wave == 3) {  // noise: the phase runs over the table
    p = wrap(p, 5000);
    int k = imin(static_cast<int>(20 * p), msynth_noise_len - 1);
    p += inc;
    return msynth_noise().a[k];
  }
  if (p < 0) p = wrap(p, 1);
  // With sync p runs on past 1, since it then counts cycles: with sync 2, 1.3 sounds as 0.3 and
  // 2.1 is silent until render zeroes the phase.
  if (p >= 1) {
    *wrapped = true;
    if (!sync) p = wrap(p, 1);
  }
  float x = p;
  if (sync) {
    // VCO2 in hard sync: cycles beyond the sync count are silent until VCO1
    // restarts the phase.
    int cycle = p < 4 ? static_cast<int>(p) : 4;
    if (cycle >= imin(sync, 3)) {
      p += inc;
      return wave == 2 ? -0.7f : 0;
    }
    x = p - float(cycle);
  }
  float v;
  switch (wave) {
    case 0: v = sine(x); break;
    case 1: v = x < sh.b ? x * sh.rise : x > sh.c ? sh.rise * (x - sh.c) - 1 : 1 - (x - sh.b) * sh.fall; break;
    case 2:
      v = x < 0.01f ? 140 * x - 0.7f : x < sh.w ? 0.7f : x < sh.w + 0.01f ? 0.7f - 140 * (x - sh.w) : -0.7f;
      break;
    case 4:
      for (int k = 0; k < 3; ++k) flutter[k] = wrap(flutter[k] + inc * (k == 0 ? 1 : k == 1 ? 1.7f : 2.7f), 1);
      v = (sine(flutter[0]) + sine(flutter[1]) + sine(flutter[2])) / 3;
      break;
    default: v = 0; break;
  }
  p += inc;
  return v;
}

bool MSynth::render(float* buf, int n, float gain) {
  refresh();
  const MSynthSettings& s = cur;
  if (held == 0) {
    eg1.state = eg2.state = 2;
    if (eg1.v < 0.01f) {
      f1 = f2 = Svf{};
      return false;
    }
  }
  const float rate = float(sample_rate);
  const MSynthNoise& noise = msynth_noise();
  float inc1 = 0, inc2 = 0, inc3 = 0, base = 0, amount = 0, w = 1;
  float vco2_inc = 0, c = 0.005f;
  for (int j = 0; j < n; ++j) {
    if (j % 16 == 0) {
      if (!s.glide_on || glide_dir == 0) {
        freq = target;
        glide_dir = 0;
      } else if (glide_dir > 0) {
        // With S[21] below 1 the division raises the pitch: 0.99 takes 440 to about 444.4.
        freq /= s.S[21];
        if (freq >= target) freq = target, glide_dir = 0;
      } else {
        freq *= s.S[21];
        if (freq <= target) freq = target, glide_dir = 0;
      }
      w = freq * 6.28f / rate;
      base = w * s.S[28];
      amount = w * s.S[27];
      inc1 = s.S[0] * freq / rate;
      inc2 = s.S[3] * freq / rate;
      inc3 = s.S[5] * freq / rate;
      eg1.step(s.S[16], s.S[17], s.S[18], s.S[19]);
      eg2.step(s.S[22], s.S[23], s.S[24], s.S[25]);
      // One NaN or infinity would stay in the filter's feedback for good, so the state is cleared
      // within 16 samples.
      if (!std::isfinite(f1.low + f1.band + f2.low + f2.band)) f1 = f2 = Svf{};
    }
    bool wrapped;
    float l = osc(wl, s.lfo_shape, ph_lfo, lfo_inc, &wrapped, 0);
    l *= (eg1.v - 1) * eg1_lfo + 1;
    float o1 = osc(w1, s.vco1_shape, ph1, inc1, &wrapped, 0);
    // Must come before the next osc call, which overwrites wrapped.
    if (wrapped && s.sync_periods) ph2 = 0;
    vco2_inc = inc2 * (l * lfo_vco2 + 1) * (eg2.v * eg2_vco2 + 1);
    if (fm_on) vco2_inc *= o1 * fm + 1;
    float o2 = osc(w2, s.vco2_shape, ph2, vco2_inc, &wrapped, s.sync_periods);
    float o3 = osc(0, s.vco1_shape, ph3, inc3, &wrapped, 0);
    if (++noise_at >= msynth_noise_len) noise_at = 0;
    float mix = noise.b[noise_at] * lvl_noise + o2 * lvl2 + o1 * lvl1;
    mix *= ring3 ? o3 : o3 * am3 + 1;
    mix *= ring_lfo ? l : l * aml + 1;
    c = (eg2.v * amount + base) * (o3 * fm3 + l * lfo_filter + 1);
    c = c > 0.825f ? 0.825f : c >= 0.005f ? c : 0.005f;  // NaN gives the floor
    float out;
    if (!s.db24) {
      out = svf<false>(f1.low, f1.band, mix, c, q, s.filter_mode);
    } else {
      // Two stages, tuned a factor 1.2 below and above c; with c capped at 0.825 the second gets
      // at most 0.99. clip acts only here, not at 12 dB.
      float o = svf<false>(f1.low, f1.band, mix, c / 1.2f, q, s.filter_mode);
      out = s.clip ? svf<true>(f2.low, f2.band, o, c * 1.2f, q, s.filter_mode)
                   : svf<false>(f2.low, f2.band, o, c * 1.2f, q, s.filter_mode);
    }
    buf[j] += out * gain * eg1.v * s.S[30];
  }
  shown_inc1.store(inc1, std::memory_order_relaxed);
  shown_inc2.store(vco2_inc, std::memory_order_relaxed);
  shown_cutoff.store(w > 0 ? c / w : 0, std::memory_order_relaxed);
  return true;
}

bool render_msynth(MSynth* synth, float* buf, int frames, float gain) {
  bool sounding = synth->render(buf, frames, gain);
  post_uev(sounding ? 'vcfd' : 'clvd', synth->colour, 0);
  return sounding;
}

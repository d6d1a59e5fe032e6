/*
 * Builds two arrays of filtered random numbers from fixed seeds, and turns the editor's slider
 * positions into the numbers the synthesizer uses and the texts shown beside them. The value
 * function clamps the position, then picks a table entry or a formula by slider index. The text
 * function clamps the same way and formats either that value or a table entry, so a change to a
 * slider has to be matched in both switches.
 */
#include "sound/msynth_tables.h"

#include <cstdint>
#include <cstdio>

#include "score/intfuncs.h"
#include "sound/msynth_patch.h"
#include "sound/xorshift.h"

namespace {

// A position indexes its table directly, so a table needs msynth_max(i) + 1 entries, and the text
// tables must keep the order of the numbers they stand for.
const float detune[9] = {1.0f, 1.002f, 1.003f, 1.004f, 1.006f, 1.008f, 1.01f, 1.015f, 1.02f};
const char* const detune_text[9] = {"0", "0.002", "0.003", "0.004", "0.006",
                                    "0.008", "0.01",  "0.015", "0.02"};
const float fm_depth[7] = {0, 0.1f, 0.2f, 0.4f, 0.8f, 1.5f, 2.0f};
const float pitch_mult[11] = {1.0f / 2, 2.0f / 3, 3.0f / 4, 1, 4.0f / 3, 3.0f / 2, 2, 3, 4, 6, 8};
const char* const pitch_text[11] = {"1/2", "2/3", "3/4", "1", "4/3", "3/2", "2", "3", "4", "6", "8"};
const float lfo_freq[16] = {0.2f, 0.3f, 0.5f, 0.8f, 1.2f, 2, 3, 5, 8, 12, 20, 30, 50, 80, 120, 200};
const float mod_depth[10] = {0, 0.02f, 0.04f, 0.08f, 0.15f, 0.3f, 0.5f, 0.7f, 1.4f, 2.0f};
const float eg_rate[11] = {200, 100, 60, 30, 20, 10, 5, 3, 2, 1.2f, 0.6f};
const float glide_time[7] = {0, 0.1f, 0.2f, 0.5f, 1, 2, 4};
const float damping[8] = {1.4f, 1.0f, 0.6f, 0.4f, 0.3f, 0.2f, 0.14f, 0.1f};
const float master[9] = {0, 0.1f, 0.15f, 0.25f, 0.4f, 0.6f, 0.8f, 1.0f, 1.5f};

float shape(int x) {
  float w = float(x) / 8;
  return w < 0.05f ? 0.05f : w > 0.95f ? 0.95f : w;
}

// Uniform values in [-0.5, 0.5) from a fixed seed.
struct Uniform {
  XorShift32 gen;
  explicit Uniform(uint32_t seed) { gen.state = seed; }
  float next() { return gen.unit() - 0.5f; }
};

MSynthNoise* build_noise() {
  auto* t = new MSynthNoise;
  constexpr int lead = 100;
  Uniform rnd(0x2545f491);
  float lead_in[lead];
  for (float& u : lead_in) u = rnd.next();
  // The last hundred entries take the lead-in's inputs again, so that the
  // tables run on from their end into their start without a jump.
  auto input = [&](int i) { return i >= msynth_noise_len - lead ? lead_in[i - (msynth_noise_len - lead)] : rnd.next(); };
  float v = 0;
  // Settles the filter before entry 0 is written. The same 100 inputs end the table, and as
  // 0.6^100 is next to nothing, the state after the last entry matches the state before the first.
  for (float u : lead_in) v = u + 0.6f * v;
  for (int i = 0; i < msynth_noise_len; ++i) {
    v = input(i) + 0.6f * v;
    // With inputs up to 0.5 in size, v stays within 0.5 / (1 - 0.6) = 1.25 and the entry within
    // 2.5.
    t->a[i] = 2 * v;
  }
  // input holds rnd and lead_in by reference, so from here on it draws from the second seed and
  // repeats the new lead-in.
  rnd = Uniform(0x9e3779b9);
  for (float& u : lead_in) u = rnd.next();
  float p = 0, q = 0;
  auto step = [&](float u) {
    // e takes p and q from the previous step, so it must be computed before either changes.
    float e = u - (p + q) / 20;
    p = 0.98f * p + 0.4f * e;
    q = e + 0.6f * q;
  };
  for (float u : lead_in) step(u);
  for (int i = 0; i < msynth_noise_len; ++i) {
    step(input(i));
    t->b[i] = p + q;
  }
  return t;
}

}  // namespace

const MSynthNoise& msynth_noise() {
  static const MSynthNoise* t = build_noise();
  return *t;
}

float msynth_slider_value(int i, int pos, int rate) {
  int x = minmax(0, pos, msynth_max(i));
  float r = float(rate > 0 ? rate : 44100);
  switch (i) {
    case 0: return detune[x];
    case 1: case 4: case 9: return shape(x);
    case 2: return fm_depth[x];
    case 3: case 5: return pitch_mult[x];
    case 6: case 10: return x == 9 ? 0 : float(x) / 8;
    case 7: case 12: case 26: return mod_depth[x];
    case 8: return lfo_freq[x];
    case 11: return mod_depth[x] * 0.35f;
    case 13: case 14: case 15: return float(x) / 5;
    // Rate per second times the seconds in 16 samples: 200 at 44100 Hz gives 200 * 16 / 44100 =
    // 0.073.
    case 16: case 17: case 19: case 22: case 23: case 25: return eg_rate[x] * 16 / r;
    case 18: case 24: return 0.09f * float(x);
    case 20: return float(imin(x, 2)) / 2;
    // Position 0 has a time of 0 and would divide by zero. 0.1 s at 44100 Hz gives 1 - 16 / 4410 =
    // 0.9964.
    case 21: return x == 0 ? 0 : 1 - 16 / (glide_time[x] * r);
    case 27: return mod_depth[x] * 20;
    case 28: return float(x - 4);
    case 29: return damping[x];
    case 30: return master[x];
    default: return 0;
  }
}

void msynth_slider_text(int i, int pos, char* buf, int size) {
  int x = minmax(0, pos, msynth_max(i));
  size_t n = size > 0 ? size_t(size) : 0;
  float v = msynth_slider_value(i, x, 44100);
  switch (i) {
    case 0: std::snprintf(buf, n, "%s", detune_text[x]); break;
    case 1: case 4: case 9: std::snprintf(buf, n, "%.2f", double(v)); break;
    case 2: std::snprintf(buf, n, "%.1f", double(v)); break;
    case 3: case 5: std::snprintf(buf, n, "%s", pitch_text[x]); break;
    case 6: case 10:
      if (x == 9) std::snprintf(buf, n, "ring mod.");
      else std::snprintf(buf, n, "%.0f%%", double(v) * 100);
      break;
    case 7: case 26: std::snprintf(buf, n, "%.0f%%", double(v) * 100); break;
    case 8: std::snprintf(buf, n, "%.1f", double(v)); break;
    case 11: std::snprintf(buf, n, "+/- %.3f", double(v)); break;
    case 12: std::snprintf(buf, n, "+/- %.2f", double(v)); break;
    case 13: case 14: case 15: std::snprintf(buf, n, "%.1f", double(v)); break;
    case 16: case 17: case 19: case 22: case 23: case 25:
      // Shows a time, the inverse of the table's rate, so 0.6 reads 1.67; v depends on the sample
      // rate and would not do.
      std::snprintf(buf, n, "%.2f", 1.0 / double(eg_rate[x]));
      break;
    case 18: case 24: std::snprintf(buf, n, "%.0f%%", 10.0 * x); break;
    case 21:
      if (x == 0) std::snprintf(buf, n, "0");
      else std::snprintf(buf, n, "%.2f", double(glide_time[x]));
      break;
    case 27: std::snprintf(buf, n, "%.1f", double(v)); break;
    case 28: std::snprintf(buf, n, "%.1f", double(x - 5)); break;
    case 29: std::snprintf(buf, n, "%.1f", 1.0 / double(v)); break;
    case 30: std::snprintf(buf, n, "%.2f", double(v)); break;
    // Slider 20 has no case here and gets an empty string too.
    default: if (n) buf[0] = 0; break;
  }
}

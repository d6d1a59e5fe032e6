/*
 * Turns the string model's output for a colour into 16-bit samples and publishes, for each colour,
 * an atomic pointer to the buffer its notes play. render fills the buffer first and then calls
 * use; its release store pairs with the acquire load in current, so a thread that reads a newly
 * stored pointer also sees the samples behind it.
 */
#include "sound/phm_samples.h"

#include <cmath>
#include <vector>

#include "score/intfuncs.h"
#include "score/msg.h"

namespace {
int16_t to_sample(float v, int scale) {
  // At scale 20000 a value of 0.5 becomes 10000, and 1.6 becomes 32000, which is cut to 30000.
  float s = v * static_cast<float>(scale);
  if (!(s > -30000.0f)) return s != s ? 0 : -30000;  // NaN gives 0
  if (s > 30000.0f) return 30000;
  return static_cast<int16_t>(s);
}
}  // namespace

bool render_phm(WaveBuf* buf, const PhmParams& params, int scale) {
  int len = phm_length(params);
  SampleData* data = new_sample_data(len);
  if (!data) {
    report("render_phm: out of memory");
    return false;
  }
  std::vector<float> values(static_cast<size_t>(len));
  // The count obj_render returns replaces len, so the loop converts only values that were
  // rendered.
  len = obj_render(params, values.data(), len);
  for (int i = 0; i < len; ++i) data->samples[i] = to_sample(values[static_cast<size_t>(i)], scale);
  buf->set(data, true);
  return true;
}

PhmParams phm_params(const ColourSettings& s) {
  return {s.phm_speed, s.phm_tension, s.phm_decay, s.phm_dirty};
}

PhmSamples::PhmSamples() {
  for (int c = 0; c < nr_colours; ++c) cur[c].store(&own[c]);
}

bool PhmSamples::render(int c, WaveBuf* buf) {
  c = minmax(0, c, nr_colours - 1);
  if (!buf) buf = &own[c];
  bool ok = render_phm(buf, phm_params(col2settings(c)), scale);
  use(c, buf);
  return ok;
}

bool PhmSamples::render_all(int new_scale) {
  scale = new_scale;
  // Stops at the first colour that fails; later colours keep their earlier samples although scale
  // has already changed.
  for (int c = 0; c < nr_colours; ++c)
    if (!render(c)) return false;
  return true;
}

void PhmSamples::reset() {
  for (int c = 0; c < nr_colours; ++c) use(c, &own[c]);
}

const WaveBuf* PhmSamples::current(int c) const {
  return cur[minmax(0, c, nr_colours - 1)].load(std::memory_order_acquire);
}

void PhmSamples::use(int c, const WaveBuf* buf) {
  cur[minmax(0, c, nr_colours - 1)].store(buf ? buf : &own[minmax(0, c, nr_colours - 1)],
                                         std::memory_order_release);
}

PhmSamples& phm_samples() {
  static PhmSamples* set = new PhmSamples;
  return *set;
}

bool init_phm_samples() { return phm_samples().render_all(20000); }

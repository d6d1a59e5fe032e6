/*
 * Turns a frame of 16-bit samples into a MIDI note number. init_window_and_bins has to run first,
 * since the other steps read its window, bin unit and bin limits. analyse_frame then sums the
 * magnitude spectra, picks up to three peaks, derives a fundamental from their ratios and converts
 * it to a note. Frequencies are handled as fractional bin numbers until that last step. Scratch
 * buffers live in FrameWork and can be reused between frames.
 */
#include "tonescan/analysis.h"

#include <cmath>
#include <cstdio>

#include "tonescan/fft.h"

void init_window_and_bins(WaveAnalysis& wa) {
  int n = wa.win;
  wa.window.resize(n);
  // A Hamming window; n must be greater than 1 because of the division by n - 1.
  for (int i = 0; i < n; ++i) wa.window[i] = static_cast<float>(0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1)));
  // The bin spacing in units of 261.6 Hz, the pitch of note 60. Note 72 has the ratio 2 and so
  // lies at bin 2 / u.
  wa.u = static_cast<float>(wave_rate / (n * 261.6));
  wa.low_bin = 0;
  wa.high_bin = n / 2;
  // A min or max of 0 means no limit on that side.
  if (wa.min) {
    int b = static_cast<int>(std::pow(2.0, (wa.min - 60) / 12.0) / wa.u);
    wa.low_bin = b > 2 ? b : 2;
  }
  if (wa.max) {
    double b = std::pow(2.0, (wa.max - 60) / 12.0) / wa.u;
    wa.high_bin = b < n / 2 ? static_cast<int>(b) : n / 2;
  }
}

// Fits a parabola through three neighbouring values and gives its top, counted in bins from a. For
// 0, 4, 2 that is (8 - 1) / (8 - 2) = 1.17. Two nearly equal values put the top halfway between
// them.
bool peak_offset(float a, float b, float c, float& offset) {
  if (a > b || b < c) return false;
  if (std::fabs(a - b) < 0.01f) offset = 0.5f;
  else if (std::fabs(b - c) < 0.01f) offset = 1.5f;
  else {
    float e = b - a, f = c - a;
    offset = (2 * e - f / 2) / (2 * e - f);
  }
  return true;
}

bool near_ratio(float a, float b) {
  float r = a / b;
  return r > 0.94f && r < 1.06f;
}

void frame_spectrum(const WaveAnalysis& wa, FrameWork& work, const int16_t* first, const int16_t* second) {
  int n = wa.win, h = n / 2;
  work.buf.resize(n);
  work.mag.assign(h, 0.0f);
  for (const int16_t* src : {first, second}) {
    // A null source is skipped; with two sources the magnitudes add up.
    if (!src) continue;
    float* x = work.buf.data();
    for (int i = 0; i < n; ++i) x[i] = src[i] * wa.window[i];
    real_fft(x, n);
    for (int k = 0; k < h; ++k) work.mag[k] += std::sqrt(x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]);
  }
}

namespace {
int level(float m) { return static_cast<int>(std::rint(m)); }
}  // namespace

int find_peaks(const WaveAnalysis& wa, const float* m, int max, float* peaks, int frame) {
  const int h = wa.half();
  const int thr = static_cast<int>(max * wa.th);
  int count = 0;
  bool skip = false;
  for (int i = wa.low_bin > 2 ? wa.low_bin : 2; i < wa.high_bin;) {
    if (level(m[i]) <= thr) {
      skip = false;
      ++i;
      continue;
    }
    if (skip) {
      ++i;
      continue;
    }
    // Callers provide room for three peaks.
    if (count == 3) break;
    // Climbs until the rounded level falls, so the top is bin j - 1. As i is at least 2, j - 2
    // stays a valid index.
    int j = i + 1;
    while (j < h && level(m[j]) >= level(m[j - 1])) ++j;
    if (j >= h) {
      skip = true;
      i = j;
      continue;
    }
    float off = 0;
    if (!peak_offset(m[j - 2], m[j - 1], m[j], off)) {
      // No usable top here: the rest of this stretch is ignored until the level drops to the
      // threshold.
      skip = true;
    } else {
      peaks[count] = (j - 2) + off;
      if (wa.debug)
        std::printf("called=%d i=%2d toploc[%d]=%.1f (%.1f %.1f %.1f)\n", frame, i, count, peaks[count], m[j - 2],
                    m[j - 1], m[j]);
      ++count;
    }
    // Runs down the far side of the peak so that the same slope is not taken for another one.
    i = j;
    while (i + 1 < h && level(m[i]) >= thr && m[i + 1] <= m[i]) ++i;
    ++i;
  }
  return count;
}

bool find_fundamental(const WaveAnalysis& wa, const float* peaks, int npeaks, float& f) {
  if (npeaks == 0) return false;
  bool valid = true;
  f = peaks[0];
  for (int i = 0; i < npeaks; ++i) {
    float p = peaks[i];
    if (p <= 1) {
      valid = false;
      break;
    }
    if (i == 0) continue;
    static const float ratio[] = {1.5f, 2, 3, 4};
    // A second peak at 1.5 times the first suggests harmonics 3 and 2 of a lower tone: peaks 20
    // and 30 give 30 / 3 = 10. The other ratios just refine f from the higher peak.
    static const float divisor[] = {3, 2, 3, 4};
    int r = 0;
    while (r < 4 && !near_ratio(p, ratio[r] * f)) ++r;
    if (r == 4) {
      // An unrelated peak above 4 * f is tolerated and ends the search; a lower one makes the
      // frame invalid.
      valid = p > 4 * f;
      break;
    }
    float nf = p / divisor[r];
    if (nf >= wa.low_bin) f = nf;
  }
  if (wa.debug) std::printf("freq=%.1f valid=%d\n", f, valid);
  return valid;
}

int midi_number(const WaveAnalysis& wa, float f) {
  double v = std::rint(12 * std::log2(2.0 * f * wa.u) + wa.c);
  // Written as a negated range test so that NaN also ends up as 0.
  if (!(v >= 1 && v <= 127)) return 0;
  return static_cast<int>(v);
}

FrameOutcome analyse_frame(const WaveAnalysis& wa, FrameWork& work, const int16_t* first, const int16_t* second,
                           int frame, FrameResult* store) {
  FrameOutcome out;
  frame_spectrum(wa, work, first, second);
  const float* m = work.mag.data();
  const int h = wa.half();
  for (int k = 0; k < h; ++k)
    if (level(m[k]) > out.max) out.max = level(m[k]);
  out.quiet = out.max < quiet_level;
  if (!out.quiet) {
    out.npeaks = find_peaks(wa, m, out.max, out.peaks, frame);
    out.valid = find_fundamental(wa, out.peaks, out.npeaks, out.fundamental);
    if (out.valid) out.midinr = midi_number(wa, out.fundamental);
  }
  if (store) {
    store->max = out.max;
    store->quiet = out.quiet;
    // A quiet frame leaves the stored note and peaks as they were. An assigned note is kept even
    // when the frame is analysed again.
    if (!out.quiet) {
      if (!store->assigned) store->midinr = static_cast<uint8_t>(out.midinr);
      if (out.npeaks) store->fundamental = out.fundamental;
      for (int i = 0; i < 3; ++i) store->peaks[i] = out.peaks[i];
      store->analysed = out.valid;
      store->last_peak = out.valid ? static_cast<uint8_t>(out.npeaks - 1) : no_peak;
    }
    int size = h < spectrum_bytes ? h : spectrum_bytes;
    store->spectrum_size = size;
    for (int k = 0; k < size; ++k) {
      // Scales the loudest bin to spectrum_height: with max 200 and height 40, level 50 becomes
      // 10. A max of 10 or less stores zeros, which also rules out a division by zero.
      int b = out.max > 10 ? level(m[k]) * wa.spectrum_height / out.max : 0;
      store->spectrum[k] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
    }
    store->last_spec_index = size - 1;
  }
  return out;
}

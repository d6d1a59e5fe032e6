// Renders an instrument's sustained value sample by sample, as the mixer does.
#pragma once

#include <cmath>
#include <vector>

#include "sound/instrument.h"

inline std::vector<float> render(Instrument& in, float incr, int n, float* ph) {
  std::vector<float> out(n);
  for (int i = 0; i < n; ++i) {
    in.next_sample(incr, ph);
    out[i] = in.sustain_value();
  }
  return out;
}

inline std::vector<float> render(Instrument& in, float incr, int n) {
  float ph[3] = {0, 0, 0};
  return render(in, incr, n, ph);
}

// Share of samples that repeat after lag samples.
inline double periodicity(const std::vector<float>& y, int lag, float tol = 0.02f) {
  int same = 0;
  for (size_t i = lag; i < y.size(); ++i) same += std::fabs(y[i] - y[i - lag]) < tol;
  return double(same) / double(y.size() - lag);
}

// Upward zero crossings.
inline int crossings(const std::vector<float>& y) {
  int n = 0;
  for (size_t i = 1; i < y.size(); ++i) n += y[i - 1] < 0 && y[i] >= 0;
  return n;
}

// Power of the signal at freq (Hz) at the given rate (Goertzel).
inline double goertzel(const std::vector<float>& y, double freq, double rate) {
  double w = 2 * M_PI * freq / rate, c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (float v : y) {
    double s = v + c * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return (s1 * s1 + s2 * s2 - c * s1 * s2) / (double(y.size()) * double(y.size()));
}

#include "tonescan/fft.h"

#include <cmath>
#include <utility>

void bit_reverse(float* data, int n) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    int bit = n >> 1;
    while (bit && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

void fft(float* data, int n) {
  bit_reverse(data, n);
  for (int len = 1; len < n; len *= 2) {
    // Twiddle factors w = exp(-i pi k / len) by the trigonometric recurrence.
    double theta = -M_PI / len;
    double s = std::sin(0.5 * theta);
    double wpr = -2.0 * s * s, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (int k = 0; k < len; ++k) {
      for (int i = k; i < n; i += 2 * len) {
        int j = i + len;
        double tr = wr * data[2 * j] - wi * data[2 * j + 1];
        double ti = wr * data[2 * j + 1] + wi * data[2 * j];
        data[2 * j] = static_cast<float>(data[2 * i] - tr);
        data[2 * j + 1] = static_cast<float>(data[2 * i + 1] - ti);
        data[2 * i] = static_cast<float>(data[2 * i] + tr);
        data[2 * i + 1] = static_cast<float>(data[2 * i + 1] + ti);
      }
      double t = wr;
      wr += t * wpr - wi * wpi;
      wi += wi * wpr + t * wpi;
    }
  }
}

void real_fft(float* data, int n) {
  int h = n / 2;
  // The n reals as h complex values z_m = x_2m + i x_2m+1, transformed at half length.
  fft(data, h);
  double scale = 1.0 / n;
  double z0r = data[0], z0i = data[1];
  data[0] = static_cast<float>((z0r + z0i) * scale);
  data[1] = static_cast<float>((z0r - z0i) * scale);
  // Split Z into the transforms E (even samples) and O (odd samples):
  // X_k = E_k + w^k O_k, X_{h-k} = conj(E_k - w^k O_k), w = exp(-2 pi i / n).
  double theta = -2.0 * M_PI / n;
  double s = std::sin(0.5 * theta);
  double wpr = -2.0 * s * s, wpi = std::sin(theta);
  double wr = 1.0 + wpr, wi = wpi;
  for (int k = 1; k <= h / 2; ++k) {
    int m = h - k;
    double ar = data[2 * k], ai = data[2 * k + 1];
    double br = data[2 * m], bi = data[2 * m + 1];
    double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
    double or_ = 0.5 * (ai + bi), oi = -0.5 * (ar - br);
    double tr = wr * or_ - wi * oi, ti = wr * oi + wi * or_;
    data[2 * k] = static_cast<float>((er + tr) * scale);
    data[2 * k + 1] = static_cast<float>((ei + ti) * scale);
    if (m != k) {
      data[2 * m] = static_cast<float>((er - tr) * scale);
      data[2 * m + 1] = static_cast<float>((-ei + ti) * scale);
    }
    double t = wr;
    wr += t * wpr - wi * wpi;
    wi += wi * wpr + t * wpi;
  }
}

/*
 * Compares the in-place FFT for real input with a direct Fourier sum, which fixes both its scale
 * of 1/n and its packed layout. A cosine with a known peak then checks the scale on its own, and
 * the bit reversal step is tested for its order and for undoing itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "tonescan/fft.h"

namespace {

std::vector<std::complex<double>> naive_dft(const std::vector<float>& x) {
  const int n = static_cast<int>(x.size());
  // Real input makes the upper half of the spectrum a mirror image, so bins 0 to n/2 say
  // everything.
  std::vector<std::complex<double>> out(n / 2 + 1);
  for (int k = 0; k <= n / 2; ++k)
    for (int i = 0; i < n; ++i) out[k] += static_cast<double>(x[i]) * std::polar(1.0, -2 * M_PI * k * i / n);
  return out;
}

TEST(RealFft, MatchesNaiveDftScaledByOneOverN) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> dist(-30000, 30000);
  for (int n : {4, 8, 16, 64, 512, 2048}) {
    std::vector<float> x(n);
    for (float& v : x) v = dist(rng);
    std::vector<std::complex<double>> want = naive_dft(x);
    std::vector<float> data = x;
    real_fft(data.data(), n);
    // Error bound relative to the input's scale: the largest |X_k| / n is at most 30000.
    const double tol = 30000 * 1e-5;
    // Bins 0 and n/2 are purely real for real input, so their two values share the first pair; bin
    // k from 1 on lies at 2k and 2k + 1.
    EXPECT_NEAR(data[0], want[0].real() / n, tol) << "n " << n;
    EXPECT_NEAR(data[1], want[n / 2].real() / n, tol) << "n " << n << " Nyquist in X_0's imaginary part";
    for (int k = 1; k < n / 2; ++k) {
      EXPECT_NEAR(data[2 * k], want[k].real() / n, tol) << "n " << n << " k " << k;
      EXPECT_NEAR(data[2 * k + 1], want[k].imag() / n, tol) << "n " << n << " k " << k;
    }
  }
}

TEST(RealFft, FullScaleSineAtBinCentreHasHalfItsAmplitude) {
  const int n = 8192;
  std::vector<float> data(n);
  // Exactly 100 periods fit into n, so all the power falls on bin 100, at floats 200 and 201, and
  // none leaks into bin 101. Half the amplitude, 16383.5, is there; the mirrored bin holds the
  // other half.
  for (int i = 0; i < n; ++i) data[i] = 32767 * static_cast<float>(std::cos(2 * M_PI * 100 * i / n));
  real_fft(data.data(), n);
  EXPECT_NEAR(std::hypot(data[200], data[201]), 32767 / 2.0, 0.5);
  EXPECT_NEAR(std::hypot(data[202], data[203]), 0, 0.5);
}

TEST(Fft, BitReverseIsItsOwnInverse) {
  // 16 complex numbers take 32 floats. Each value equals its index and so shows where it came
  // from.
  std::vector<float> data(2 * 16);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
  bit_reverse(data.data(), 16);
  EXPECT_EQ(data[2 * 1], 2 * 8);   // index 0001 -> 1000
  EXPECT_EQ(data[2 * 3 + 1], 2 * 12 + 1);  // index 0011 -> 1100
  bit_reverse(data.data(), 16);
  for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i], static_cast<float>(i));
}

}  // namespace

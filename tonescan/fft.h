// Radix-2 FFT of real frames.
#pragma once

// Reorders n complex values (interleaved re, im) into bit-reversed index order.
void bit_reverse(float* data, int n);
// In-place forward complex FFT of n complex values (interleaved re, im), n a power of two.
void fft(float* data, int n);
// Spectrum of n real values, n a power of two of at least 4: on return data
// holds X_0 .. X_{n/2-1} as interleaved (re, im), scaled by 1/n; the imaginary
// part of X_0 is replaced by the real X_{n/2}.
void real_fft(float* data, int n);

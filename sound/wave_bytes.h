// Little-endian fields and samples of the WAVE format.
#pragma once

#include <cstdint>
#include <cstdio>

inline bool read_wave_bytes(FILE* f, unsigned char* b, size_t n) { return std::fread(b, 1, n, f) == n; }

// v is assigned only after all four bytes have arrived, so a short read leaves the caller's value
// as it was.
inline bool read_le32(FILE* f, uint32_t& v) {
  unsigned char b[4];
  if (!read_wave_bytes(f, b, 4)) return false;
  // Each byte is widened before its shift, because a byte of 128 or more shifted by 24 does not
  // fit in an int.
  v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}

inline bool read_le16(FILE* f, uint32_t& v) {
  unsigned char b[2];
  if (!read_wave_bytes(f, b, 2)) return false;
  v = uint32_t(b[0]) | uint32_t(b[1]) << 8;
  return true;
}

// Bytes 0xff 0xff form 65535, which the cast turns into -1.
inline int16_t le_sample(const unsigned char* p) { return static_cast<int16_t>(uint16_t(p[0] | p[1] << 8)); }

inline void put_le32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline void put_le16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

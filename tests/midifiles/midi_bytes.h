// Builds standard MIDI file bytes for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, highest first, as MIDI files store their numbers.
inline void put_be(Bytes& b, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Writes a variable-length number of 7 bits a byte. The groups are collected lowest first and
// written in reverse, with the top bit set on all but the last: 200 gives 0x81 0x48. Five groups
// are enough for 32 bits.
inline void put_vlq(Bytes& b, uint32_t v) {
  uint8_t g[5];
  int n = 0;
  do {
    g[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) b.push_back(static_cast<uint8_t>(g[n] | (n ? 0x80 : 0)));
}
inline Bytes smf_header(int ntrks, int division, int format = 1) {
  Bytes b = {'M', 'T', 'h', 'd'};
  put_be(b, 6, 4);
  put_be(b, static_cast<uint32_t>(format), 2);
  put_be(b, static_cast<uint32_t>(ntrks), 2);
  put_be(b, static_cast<uint32_t>(division), 2);
  return b;
}
inline Bytes smf_chunk(const char* tag, const Bytes& body) {
  Bytes b(tag, tag + 4);
  put_be(b, static_cast<uint32_t>(body.size()), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}
// A track of events: {delta, bytes...}, with the end-of-track meta appended.
struct Ev {
  // Ticks since the event before, not since the start of the track.
  uint32_t delta;
  Bytes bytes;
};
// Event bytes go in unchanged, so a test can leave out a status byte or pass eot as false to build
// an irregular track.
inline Bytes smf_track(const std::vector<Ev>& evs, bool eot = true) {
  Bytes body;
  for (const Ev& e : evs) {
    put_vlq(body, e.delta);
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  if (eot) body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
  return smf_chunk("MTrk", body);
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

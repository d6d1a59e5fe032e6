// Builds WAVE files byte by byte so that each header field can be spoilt;
// lists the files a test left in a folder.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

struct WaveFields {
  std::string riff = "RIFF";
  std::string wavefmt = "WAVEfmt ";
  uint32_t fmt_size = 16;
  uint32_t format = 1;
  uint32_t channels = 1;
  uint32_t rate = 44100;
  uint32_t byte_rate = 88200;
  uint32_t bits = 16;
  std::string extra_chunk;  // placed between "fmt " and "data"
  std::string data_tag = "data";
  int64_t data_size = -1;   // -1: the real size of samples
  std::vector<int16_t> samples;
};

inline void put_le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

inline std::string wave_bytes(const WaveFields& w) {
  std::string s = w.riff;
  uint32_t data_bytes = static_cast<uint32_t>(w.samples.size() * 2);
  put_le(s, 36 + data_bytes, 4);
  s += w.wavefmt;
  put_le(s, w.fmt_size, 4);
  put_le(s, w.format, 2);
  put_le(s, w.channels, 2);
  put_le(s, w.rate, 4);
  put_le(s, w.byte_rate, 4);
  put_le(s, w.channels * w.bits / 8, 2);
  put_le(s, w.bits, 2);
  s += w.extra_chunk;
  s += w.data_tag;
  put_le(s, w.data_size < 0 ? data_bytes : static_cast<uint32_t>(w.data_size), 4);
  for (int16_t v : w.samples) put_le(s, static_cast<uint16_t>(v), 2);
  return s;
}

inline std::vector<int16_t> ramp(int n, int step = 97) {
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>((i * step) % 60001 - 30000);
  return v;
}

// Names in a folder, without "." and "..".
inline std::vector<std::string> dir_entries(const std::string& path) {
  std::vector<std::string> v;
  DIR* d = opendir(path.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.') v.emplace_back(e->d_name);
  closedir(d);
  return v;
}

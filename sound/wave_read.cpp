/*
 * Reads a WAVE file strictly front to back and hands the samples to the buffer only after the last
 * byte has arrived, so a failure on the way changes nothing there. The helpers record a numbered
 * error in e, and read_wave turns it into one message at the end. read_wave_file builds the path
 * and opens and closes the file around that.
 */
#include "sound/wave_read.h"

#include "sound/wave_bytes.h"
#include <cstdint>
#include <cstring>
#include <vector>

#include "score/input_file.h"
#include "score/msg.h"

namespace {

constexpr int wave_rate = 44100;

// Two numbers tell a short file from a wrong one: for "RIFF", 1 means the bytes could not be read
// and 2 that they differ. b holds eight bytes, just enough for "WAVEfmt ", so a longer tag needs a
// larger array.
bool tag_ok(FILE* f, const char* tag, int read_err, int value_err, int* e) {
  size_t n = std::strlen(tag);
  unsigned char b[8];
  if (!read_wave_bytes(f, b, n)) {
    *e = read_err;
    return false;
  }
  if (std::memcmp(b, tag, n) != 0) {
    *e = value_err;
    return false;
  }
  return true;
}

// Reads a field; false with *e set when it cannot be read.
bool field(FILE* f, int bytes, uint32_t* v, int read_err, int* e) {
  if (bytes == 4 ? read_le32(f, *v) : read_le16(f, *v)) return true;
  *e = read_err;
  return false;
}

// Reads up to size bytes of samples; false when fewer are there.
bool read_samples(FILE* f, uint32_t size, std::vector<int16_t>* out) {
  std::vector<unsigned char> bytes;
  constexpr size_t chunk = 1 << 16;
  size_t want = size;
  while (bytes.size() < want) {
    // A size of 100000 is read as 65536 and then 34464 bytes; a false size in a short file costs
    // at most one chunk beyond the data present.
    size_t n = want - bytes.size() < chunk ? want - bytes.size() : chunk;
    size_t at = bytes.size();
    bytes.resize(at + n);
    size_t got = std::fread(bytes.data() + at, 1, n, f);
    if (got != n) return false;
  }
  // An odd last byte is dropped: 7 bytes give 3 samples.
  out->resize(want / 2);
  for (size_t i = 0; i < out->size(); ++i)
    (*out)[i] = le_sample(&bytes[2 * i]);
  return true;
}

}  // namespace

bool read_wave(FILE* f, WaveBuf* buf) {
  int e = 0;
  uint32_t v = 0;
  // Each check either passes or sets e (a numbered error) or reports its own
  // message and sets e to -1.
  auto bad = [&](const char* fmt, uint32_t value, int extra = -1) {
    if (extra >= 0) report(fmt, int(value), extra);
    else report(fmt, int(value));
    e = -1;
    return false;
  };
  // The lambda is called on the spot and its result ignored; returning early just skips the
  // remaining checks, and the outcome is in e.
  [&] {
    if (!tag_ok(f, "RIFF", 1, 2, &e)) return false;
    // The RIFF size is read only to move past it; the next field overwrites v.
    if (!field(f, 4, &v, 3, &e)) return false;
    if (!tag_ok(f, "WAVEfmt ", 4, 5, &e)) return false;
    if (!field(f, 4, &v, 6, &e)) return false;
    if (v != 16) return (e = 7), false;
    if (!field(f, 2, &v, 8, &e)) return false;
    if (v != 1) return bad("format = %d, should be 1", v);
    if (!field(f, 2, &v, 11, &e)) return false;
    if (v != 1) return bad("nr channels = %d, should be 1", v);
    if (!field(f, 4, &v, 13, &e)) return false;
    if (v != wave_rate) return bad("rate = %d, must be %d", v, wave_rate);
    if (!field(f, 4, &v, 15, &e)) return false;
    // Mono with two bytes per sample makes 2 * 44100 = 88200 bytes per second.
    if (v != 2 * wave_rate) return bad("byte/sec = %d, must be 2*%d", v, wave_rate);
    if (!field(f, 2, &v, 16, &e)) return false;
    if (!field(f, 2, &v, 17, &e)) return false;
    if (v != 16) return bad("bits per sample is %d, must be 16", v);
    if (!tag_ok(f, "data", 18, 19, &e)) return false;
    if (!field(f, 4, &v, 20, &e)) return false;
    return true;
  }();
  if (e == 0) {
    std::vector<int16_t> samples;
    // v still holds the last field read, the size of the data chunk.
    if (!read_samples(f, v, &samples)) {
      e = 21;
    } else {
      SampleData* data = new_sample_data(static_cast<int>(samples.size()));
      if (!data) {
        report("wave file: out of memory");
        return false;
      }
      // An empty vector may give a null pointer, which memcpy does not accept even for zero bytes.
      if (!samples.empty()) std::memcpy(data->samples, samples.data(), samples.size() * 2);
      buf->set(data, true);
      return true;
    }
  }
  if (e > 0) report("format error (nr %d) in wave file", e);
  return false;
}

bool read_wave_file(const char* dir, const char* name, WaveBuf* buf) {
  char path[max_sample_path + 2];
  int n = dir ? std::snprintf(path, sizeof path, "%s/%s", dir, name)
              : std::snprintf(path, sizeof path, "%s", name);
  // snprintf returns the length the whole path needs even when it had to cut it, so a path of 201
  // characters or more is refused before anything is opened.
  if (n < 0 || n > max_sample_path) {
    report("sample path longer than %d characters: %s", max_sample_path, name);
    return false;
  }
  FILE* f = open_input(path, "file '%s' not found");
  if (!f) return false;
  bool ok = read_wave(f, buf);
  std::fclose(f);
  return ok;
}

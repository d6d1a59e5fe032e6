/*
 * Writes a 44-byte header with the sizes of an empty file, appends the frames behind it and
 * patches the two size fields at the end. The open flag ties the steps together: append and finish
 * return false without a successful create, and a failed append clears the flag, so finish then
 * fails too.
 */
#include "sound/wave_dump.h"

#include <cstring>

#include "sound/wave_bytes.h"

namespace {

constexpr uint32_t header_rest = 36;  // RIFF size of an empty file

}  // namespace

bool WaveDump::create(const char* path) {
  if (open) file.abandon();
  open = false;
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  put_le32(h + 4, header_rest);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le32(h + 16, 16);
  put_le16(h + 20, 1);       // PCM
  put_le16(h + 22, 2);       // channels
  put_le32(h + 24, 44100);   // rate
  put_le32(h + 28, 176400);  // bytes per second
  put_le16(h + 32, 4);       // block align
  put_le16(h + 34, 16);      // bits
  std::memcpy(h + 36, "data", 4);
  put_le32(h + 40, 0);
  if (!file.open(path)) return false;
  if (!file.write(h, sizeof h)) {
    file.abandon();
    return false;
  }
  open = true;
  byte_count = header_rest;
  return true;
}

bool WaveDump::append(const void* bytes, int count) {
  if (!open) return false;
  // The RIFF sizes are 32-bit: a longer export cannot be described.
  if (count < 0 || uint64_t(byte_count) + uint64_t(count) > 0xffffffffu || !file.write(bytes, size_t(count))) {
    file.abandon();
    open = false;
    return false;
  }
  byte_count += uint32_t(count);
  return true;
}

bool WaveDump::finish() {
  if (!open) return false;
  // Cleared before the writes, so a second finish or a later abandon does nothing, however this
  // one ends.
  open = false;
  unsigned char v[4];
  put_le32(v, byte_count);
  bool ok = file.write_at(4, v, 4);
  // With 400 data bytes byte_count is 436: offset 4 gets 436 and offset 40 gets 400.
  put_le32(v, byte_count - header_rest);
  ok = file.write_at(40, v, 4) && ok;
  if (!ok) {
    file.abandon();
    return false;
  }
  return file.commit();
}

WaveDump& wave_dump() {
  static WaveDump* d = new WaveDump;
  return *d;
}

void WaveDump::abandon() {
  if (open) file.abandon();
  open = false;
}

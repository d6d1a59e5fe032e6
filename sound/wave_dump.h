// WaveDump: the WAVE export file (stereo, 16-bit, 44100 Hz). The header's
// sizes are filled in by finish; until then the data goes to a temporary
// file, so a failed or killed export leaves an earlier file of that name as it was.
#pragma once

#include <cstdint>

#include "score/safe_file.h"

struct WaveDump {
  // GUI thread: opens the file and writes the 44-byte header.
  bool create(const char* path);
  // Player thread: writes count bytes of frames. A failure closes the file
  // (the export is lost) and returns false.
  bool append(const void* bytes, int count);
  // GUI thread: writes the sizes and closes; false when the file is not open
  // (an append failed) or this last step failed.
  bool finish();
  // GUI thread: drops an export that will not be written (the old file stays).
  void abandon();

  // The file's name and why its last step failed.
  const char* name() const { return file.name().c_str(); }
  const char* reason() const { return file.reason(); }

  bool open = false;
  uint32_t byte_count = 0;  // 36 + data bytes

 private:
  SafeFile file;
};

// The program's export file.
WaveDump& wave_dump();

// Reading of WAVE sample files: mono, 16-bit PCM, 44100 Hz, the "data"
// chunk right behind "fmt ".
#pragma once

#include <cstdio>

#include "sound/wavebuf.h"

// Longest directory + "/" + name of a sample file.
constexpr int max_sample_path = 200;

// Parses a WAVE file into buf (owned, position 0). A mismatch is reported
// through the message sink ("format error (nr %d) in wave file" or the field's own
// message) and leaves buf unchanged. The data size is never trusted: memory
// grows only with the bytes actually read.
bool read_wave(FILE* file, WaveBuf* buf);

// Reads dir/name, or name alone when dir is null. "file '%s' not found" when
// it cannot be opened; a path longer than max_sample_path is refused.
bool read_wave_file(const char* dir, const char* name, WaveBuf* buf);

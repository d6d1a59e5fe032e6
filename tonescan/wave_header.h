// Strict reader of the 44-byte header of a 16-bit 44100 Hz mono or stereo WAVE file.
#pragma once

#include <cstdio>

#include "tonescan/wave_analysis.h"

enum class HeaderResult { ok, not_opened, not_regular, bad };

// Opens path and reads its header into wa (wave_in stays open on success);
// only a regular file is opened.
// Format errors are reported through the message sink.
HeaderResult read_wave_header(WaveAnalysis& wa, const char* path);
// The same checks on an open stream; on success the stream stands at the first sample.
bool read_wave_header(WaveAnalysis& wa, FILE* in);

// Samples per channel and frame count from the data size and N; "no samples"
// and false when the data holds no sample.
bool set_frame_count(WaveAnalysis& wa);

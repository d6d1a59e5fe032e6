// Command line of the converter.
#pragma once

#include <string>

#include "tonescan/wave_analysis.h"

enum class ArgsResult { run, help, error };

// Reads the arguments from left to right into wa. On error the message to
// give through err is left in error.
ArgsResult parse_args(WaveAnalysis& wa, int argc, const char* const* argv, std::string& error);

// Smallest FFT size of 512 .. 8192 that is not below value; 0 when value is
// outside 500 .. 8192.
int fft_size_for(long value);
bool is_fft_size(long n);

void print_usage();

// Number parsing shared with the settings file. Integers read like a leading
// decimal number (text without digits is 0, overflow saturates); false only
// for numbers: no finite value.
int parse_int(const char* text);
bool parse_float(const char* text, float& value);

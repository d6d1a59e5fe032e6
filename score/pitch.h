// Score lines with signs versus MIDI note numbers, key signatures and key names.
// Line 0 is B7 (MIDI 107), line 44 is G1 (MIDI 31); sign 0 natural, 1 sharp, 2 flat.
#pragma once

#include <cstdint>

constexpr int sclin_max = 45;   // note lines of a score
constexpr int nr_keys = 13;     // C Db D Eb E F F# Gb G Ab A Bb B
constexpr int nr_key_names = 52;
constexpr int nr_std_meters = 6;

enum SignsMode { signs_mixed = 0, signs_sharps = 1, signs_flats = 2 };

extern const uint8_t key_sigs[nr_keys][7];    // columns for the letters B A G F E D C
extern const uint8_t key_signs_mode[nr_keys];
extern const char* const key_names[nr_key_names];
extern const int std_meters[nr_std_meters];   // columns per measure

int lnr_to_midinr(int line, int sign);
bool midinr_to_lnr(uint8_t midinr, uint8_t& line, uint8_t& sign, int signs_mode);
// The same conversion for any int: fails for negative numbers and lines off the score.
bool midinr_to_lnr_int(int midinr, int& line, int& sign, int signs_mode);
int signs2key(int flat_mask, int sharp_mask);
bool keyname_to_nr(const char* name, int& key);
// Index of meter in std_meters, -1 when it is not a standard meter.
int std_meter_index(int meter);

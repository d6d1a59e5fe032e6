/*
 * Converts between score lines with signs and MIDI note numbers, and looks up keys and meters in
 * fixed tables. Lines count downwards, one letter each, so an octave is 7 lines against 12
 * semitones. lnr_to_midinr computes the number from that; midinr_to_lnr_int takes letter and sign
 * from the midi_rows entry that signs_mode selects.
 */
#include "score/pitch.h"

#include <cstring>

#include "score/msg.h"

// 0 leaves the letter natural, 1 makes it sharp, 2 flat: the row for D has a 1 under F and C.
const uint8_t key_sigs[nr_keys][7] = {
    {0, 0, 0, 0, 0, 0, 0},  // C
    {2, 2, 2, 0, 2, 2, 0},  // Db
    {0, 0, 0, 1, 0, 0, 1},  // D
    {2, 2, 0, 0, 2, 0, 0},  // Eb
    {0, 0, 1, 1, 0, 1, 1},  // E
    {2, 0, 0, 0, 0, 0, 0},  // F
    {0, 1, 1, 1, 1, 1, 1},  // F#
    {2, 2, 2, 0, 2, 2, 2},  // Gb
    {0, 0, 0, 1, 0, 0, 0},  // G
    {2, 2, 0, 0, 2, 2, 0},  // Ab
    {0, 0, 1, 1, 0, 0, 1},  // A
    {2, 0, 0, 0, 2, 0, 0},  // Bb
    {0, 1, 1, 1, 0, 1, 1},  // B
};

const uint8_t key_signs_mode[nr_keys] = {0, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1};

// Two spellings of the same 26 keys: 13 major, then their relative minors in the same order, so a
// (13) shares the signature of C (0).
const char* const key_names[nr_key_names] = {
    "C", "Db",  "D", "Eb",  "E",  "F",  "F#",  "Gb",  "G",  "Ab", "A",  "Bb",  "B",
    "a", "bb",  "b", "c",   "c#", "d",  "d#",  "eb",  "e",  "f",  "f#", "g",   "g#",
    "C", "Des", "D", "Es",  "E",  "F",  "Fis", "Ges", "G",  "As", "A",  "Bes", "B",
    "a", "bes", "b", "c",   "cis", "d", "dis", "es",  "e",  "f",  "fis", "g",  "gis",
};

const int std_meters[nr_std_meters] = {6, 8, 12, 16, 24, 32};

namespace {
// Semitones of each line letter below the B above it: B A G F E D C.
const int semitones[7] = {0, 2, 4, 6, 7, 9, 11};

struct MidiRow {
  // Letter steps up from C for each of the 12 semitones.
  int offset[12];
  int sign[12];
};
const MidiRow midi_rows[3] = {
    {{0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0}},  // mixed
    {{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}, {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0}},  // sharps
    {{0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6}, {0, 2, 0, 2, 0, 0, 2, 0, 2, 0, 2, 0}},  // flats
};

// Rounds down where / rounds toward zero: line -1 gives octave -1 and letter 6, thus MIDI 108.
int floor_div(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
}  // namespace

int lnr_to_midinr(int line, int sign) {
  int octave = floor_div(line, 7);
  int letter = line - 7 * octave;
  int nr = 107 - semitones[letter] - 12 * octave;
  if (sign == 1) ++nr;
  else if (sign == 2) --nr;
  return nr;
}

bool midinr_to_lnr_int(int midinr, int& line, int& sign, int signs_mode) {
  if (signs_mode < 0 || signs_mode > 2) {
    report("midinr_to_lnr: signs_mode = %d", signs_mode);
    signs_mode = 0;
  }
  if (midinr < 0) return false;
  const MidiRow& row = midi_rows[signs_mode];
  int q = midinr / 12, r = midinr % 12;
  int l = 62 - 7 * q - row.offset[r];
  if (l < 0 || l >= sclin_max) return false;
  line = l;
  sign = row.sign[r];
  return true;
}

bool midinr_to_lnr(uint8_t midinr, uint8_t& line, uint8_t& sign, int signs_mode) {
  int l, s;
  if (!midinr_to_lnr_int(midinr, l, s, signs_mode)) return false;
  line = static_cast<uint8_t>(l);
  sign = static_cast<uint8_t>(s);
  return true;
}

int signs2key(int flat_mask, int sharp_mask) {
  for (int key = 0; key < nr_keys; ++key) {
    int flats = 0, sharps = 0;
    for (int col = 0; col < 7; ++col) {
      // The letter B is bit 6 and C is bit 0; a lone F sharp is sharp_mask 8 and finds key 8, G.
      int bit = 1 << (6 - col);
      if (key_sigs[key][col] == 2) flats |= bit;
      if (key_sigs[key][col] == 1) sharps |= bit;
    }
    if (flats == flat_mask && sharps == sharp_mask) return key;
  }
  return 0;
}

bool keyname_to_nr(const char* name, int& key) {
  for (int i = 0; i < nr_key_names; ++i) {
    if (name && std::strcmp(name, key_names[i]) == 0) {
      // Folds both spellings together: Des at 27 gives 1. Minor keys give 13 to 25, past the rows
      // of key_sigs.
      key = i % 26;
      return true;
    }
  }
  report("unknown key %s", name ? name : "");
  key = 0;
  return false;
}

int std_meter_index(int meter) {
  for (int i = 0; i < nr_std_meters; ++i)
    if (std_meters[i] == meter) return i;
  return -1;
}

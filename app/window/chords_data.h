// The chords and scales list ("chords-and-scales") and the key tables of the
// chords window: reading the file, degrees, circle of keys, row colours and names.
// X-free; messages go through report().
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int max_scale_entries = 100;
constexpr int scale_notes = 24;     // note 0 the root, 12 the octave, up to 23
constexpr int scale_name_max = 30;  // characters kept of a name
constexpr const char* chords_file_name = "chords-and-scales";

enum ScaleType : int { scale_type_no = 0, scale_type_chord = 1, scale_type_scale = 2 };

struct ScaleEntry {
  std::string name;
  bool notes[scale_notes] = {};
  bool two_octaves = false;  // some note above 12
  int type = scale_type_no;
};

// Reads entries from an open file and appends them to out (at most
// max_scale_entries in all). A format error reports its message and ends the
// reading; the entries read before it stay.
void read_scale_entries(FILE* file, std::vector<ScaleEntry>& out);
// Replaces out with the entries of dir/chords-and-scales; false only when the
// file cannot be opened (out is then left alone).
bool read_scales(const char* dir, std::vector<ScaleEntry>& out);

// Key tables, by key index 0..12 (C Db D Eb E F F# Gb G Ab A Bb B).
int key_semitone(int key);
extern const char* const chord_key_names[13];
extern const char* const relative_minor_names[13];
extern const int key_accidentals[13];   // number of accidentals
extern const int key_sign_picture[13];  // 0 none, 1 sharp, 2 flat
extern const int circle_keys[12];       // key index at circle position 0 (top), clockwise
int key_circle_pos(int key);

// Degree 1..7 of semitone row_semi in the major scale of key, 0 when outside.
int major_degree(int row_semi, int key);

// Circle of keys: marker and label points of position 0..11 around (95, 95).
struct CirclePoint {
  int x, y;
};
CirclePoint circle_marker(int pos);
CirclePoint circle_label(int pos);

constexpr uint32_t chord_row_none = 0xFFFFFFFFu;  // no row line
constexpr uint32_t chord_row_root = 0x0000FF, chord_row_note = 0xC0C0C0,
                   chord_row_upper = 0x00C000;
// The 24 row colours of a white-keys view for an entry (index 23 - i belongs
// to semitone i above the key).
void scale_row_colours(const ScaleEntry& e, bool octave_swap, uint32_t (&rows)[scale_notes]);

// The name shown in a view's name strip for an entry in key (a key index).
std::string chord_or_scale_text(const ScaleEntry& e, int key);

// MIDI file import: the notes of a standard MIDI file go into tunes as a
// channel map says; without a map, a template listing the file's program
// changes is written instead.
#pragma once

struct Score;

struct MidiIn {
  bool read_mapf = false;  // a map exists and is used
  int key = 0;             // key index of keyname_to_nr
  int acc = 2;             // 1 sharp, 2 flat: signs mode for placing notes
  int shift = 0;           // semitones
};

struct MidiInHooks {
  // Makes a tune of that name; null: a tune appended to the tunes list.
  Score* (*new_tune)(const char* name) = nullptr;
  // The map's time factor sets the global meter; null: ignored.
  void (*set_meter)(int meter) = nullptr;
};
extern MidiInHooks midi_in_hooks;

constexpr int max_import_tunes = 40;
constexpr int max_import_alerts = 20;  // repeated messages of one import

// Imports midi_path with the map at map_path (when mi.read_mapf), or writes
// the map template there. False after a reported failure; the tunes and notes
// made so far are kept.
bool read_mf(MidiIn& mi, const char* midi_path, const char* map_path);

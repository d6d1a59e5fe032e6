// Channel maps of the MIDI import: per channel, from which MIDI time on its
// notes go to which tune, colour, group and transposition (".gm-map" files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int midi_channels = 16;
constexpr int midi_perc_channel = 9;  // channel 10
constexpr int map_groups = 3;
constexpr int map_max_shift = 48;  // semitones either way

struct GmMapEntry {
  int64_t time = 0;  // ticks
  int chan = 0;      // channel 0..15; for a recorded program change the program
  int group = 0;
  int shift = 0;
  int colour = 0;
  std::string tune;
};

// Map settings of the first line.
struct GmMapSettings {
  int key = 0;      // key index of keyname_to_nr
  int acc = 2;      // 1 sharp, 2 flat
  int shift = 0;    // semitones
  double tinc = 1;  // time factor
  bool use_tinc = false;
};

// One list per channel, ordered by time, with the cursor of the entry in force.
struct GmMap {
  std::vector<GmMapEntry> chan[midi_channels];
  size_t cursor[midi_channels] = {};

  void clear();
  // Adds e before the first entry with a later time; false (nothing added)
  // when an entry of that time is already there.
  bool insert(int ch, const GmMapEntry& e);
  void rewind();
  // Moves channel ch's cursor over the entries whose time is below tick.
  // Null when the channel has no entries.
  const GmMapEntry* advance(int ch, int64_t tick);
  const GmMapEntry* current(int ch) const;
};

// Reads a map file into settings and map; false after a reported failure.
bool read_gm_map(const char* path, GmMapSettings& settings, GmMap& map);
// The same on text; name is used in the messages.
bool parse_gm_map(const std::string& text, const char* name, GmMapSettings& settings, GmMap& map);
// The template listing the recorded program changes of map; a channel with
// notes (bit ch of note_channels) but no program change gets a line at time 0
// with the General MIDI default, program 1.
std::string gm_map_template(const GmMap& programs, uint16_t note_channels);

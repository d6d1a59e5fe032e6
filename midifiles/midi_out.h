// MIDI file export: the note lists of a play re-sorted per (group, colour)
// into the tracks of a format-1 standard MIDI file, sampled notes as General
// MIDI percussion on channel 10.
#pragma once

#include <vector>

#include "score/safe_file.h"

struct NoteBufs;
struct NoteEvent;

constexpr int midi_groups = 3;
constexpr int midi_colours = 6;

struct MidiEvent {
  const NoteEvent* ev;
  int time;  // units
  bool on;
};

class MidiOut {
 public:
  // Opens path (through a temporary file that replaces it only after a
  // complete write) with ticks_per_unit ticks per time unit. Refuses nupq <= 0,
  // meter <= 0 and a time factor <= 0 (tempo 0). False after a report.
  bool open(const char* path, int ticks_per_unit, int nupq, int meter, int time_factor);
  // Writes the tracks of the note lists and closes the file; "midi file
  // created" on success. False, with an existing file kept, on a failure.
  bool export_midi(const NoteBufs& bufs);
  // Closes without writing: the target stays as it was.
  void close();
  bool is_open() const { return file.is_open(); }

  int pan[midi_colours] = {30, 100, 30, 100, 30, 100};

 private:
  SafeFile file;
  std::vector<unsigned char> out;  // the file's bytes
  size_t track_at = 0;             // where the current track's events begin in out
  int last_time = 0;
  int track_nr = 0;
  int last_channel = -1;
  int ticks_per_unit = 3;
  int meter = 8;
  int nupq = 4;
  int time_factor = 0;
  bool warned = false;
  int channel_of[midi_groups][midi_colours];
  int cur_program[midi_groups][midi_colours];
  std::vector<MidiEvent> lists[midi_groups][midi_colours];
  std::vector<MidiEvent> perc;
  std::vector<MidiEvent> scratch;  // for merging a list's runs

  void sort_events(const NoteBufs& bufs);
  void sort_list(std::vector<MidiEvent>& l);
  void put(std::initializer_list<int> bytes);
  void put_text(const char* text);
  void put_varlen(unsigned v);
  void delta(int time);
  void tempo_track();
  void start_track();
  void start_perc_track();
  void note_event(const MidiEvent& m, int colour, int group, bool is_perc);
  void end_track();
  int channel(bool is_perc, int group, int colour);
};

MidiOut& midi_out();

// 6,000,000 / tempo (tempo/10 of the App), 0 for a tempo of 0 or less.
int midi_time_factor(int tempo);

// The MIDI keyboard thread: reads a raw MIDI device or an ALSA sequencer port
// and plays the live voices. At most one thread runs; when it ends by itself
// (a device that fails) it posts uev_uncheck_midi so that the GUI thread
// unchecks the keyboard check box.
#pragma once

#include <cstdint>
#include <string>

constexpr int uev_uncheck_midi = 'ukbd';
// Second parameter of uev_uncheck_midi: the box is unchecked, or it stays as
// it is (the sequencer could not be set up).
enum KeybEnd : int { keyb_end_uncheck = 0, keyb_end_keep_box = 1 };

struct KeybOptions {
  bool sequencer = false;              // the ALSA sequencer instead of a raw device
  std::string device = "/dev/midi1";  // midi_input
  bool print = false;                 // -mm: trace the bytes on standard output
};

// GUI thread. Starts the thread; false, with a message, while the previous
// one is still ending.
bool start_midi_keyboard(const KeybOptions& opt);
// Number of the thread started last; its uev_uncheck_midi carries it as the
// first parameter, so that a late event of an older thread can be told apart.
int midi_keyboard_generation();
// Asks the thread to end: the raw reader ends within 100 ms, the sequencer
// reader within one poll timeout.
void stop_midi_keyboard();
bool midi_keyboard_alive();
// Stops the thread and waits for its end (tests, program exit).
void join_midi_keyboard();

// Acts on one message decoded from a sequencer event (tests call it directly).
void seq_message(const uint8_t* bytes, int n, bool print);
// Reads a raw MIDI byte stream from fd until the run flag clears or the read
// fails (the thread body after the open; tests call it on a pipe).
void read_midi_dev(int fd, bool print);

// The user's settings file ~/.lirnrc, read once before the display opens.
#pragma once

#include <string>

enum OutputPort : int { port_jack = 15, port_alsa = 16 };
enum MidiMode : char { midi_raw = 'R', midi_seq = 'S' };

struct Config {
  std::string help_browser = "epiphany";
  int font_size = 10;
  char midi_mode = midi_raw;
  std::string midi_input = "/dev/midi1";
  int output_port = port_alsa;
  std::string pcm_dev_name = "default";
};

extern Config conf;

// HOME + "/.lirnrc"; empty when HOME is unset or empty.
std::string conf_path();

// Reads the file into conf; stores at most room messages and returns their
// number. Without a file a default one is written (never over an existing one).
int read_conf(std::string* msgs, int room);

// The file written when none exists.
extern const char* const default_conf_text;

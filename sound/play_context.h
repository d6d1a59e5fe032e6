// The state of a play shared by the GUI thread and the audio threads: what
// the application sets before it starts a play (score, tempo, task, only
// colour, repeat), the flags polled while it runs, and the play position.
#pragma once

#include <atomic>
#include <cstdint>

struct Score;

enum PlayTask : int { task_audio = 0, task_wave = 11, task_midi = 12, task_ps = 13, task_abc = 14 };

// General MIDI program (-1 unmapped) and percussion key (0 unmapped) per
// (group, colour), read by the fill in a MIDI export.
struct MidiMaps {
  int program[3][6];
  int perc[3][6];
  MidiMaps() { set_defaults(); }
  void set_defaults();
};

struct PlayContext {
  std::atomic<Score*> score{nullptr};  // the played score
  std::atomic<int> tempo{11};          // tempo/10
  std::atomic<int> only_colour{-99};   // negative: all colours play
  std::atomic<bool> only_sampled{false};  // with only_colour: "sampled notes"
  std::atomic<bool> stop{false};
  std::atomic<bool> repeat{false};
  std::atomic<int> task{task_audio};   // PlayTask
  std::atomic<int> output_port{15};    // output_port_jack or output_port_alsa
  std::atomic<bool> is_playing{false};  // a play or export runs
  std::atomic<bool> jack_run{false};   // the JACK callback renders
  std::atomic<bool> clipped{false};    // set when a sample was clamped in this play
  std::atomic<bool> export_failed{false};  // a WAVE export write failed
  bool verbose = false;
  const char* alsa_device = "default";
  MidiMaps midi;

  // Play position.
  std::atomic<int> cur_col{0};         // last column whose settings have run
  std::atomic<int> keyb_pos{0};        // column reached by the audio
  std::atomic<int64_t> periods{0};     // periods rendered
  std::atomic<int> pass_len{0};        // pass length of the keyboard recording

  // Timed settings of a column (show: with redraw events); null: none.
  bool (*exec_info_col)(int col, Score* sc, bool show) = nullptr;
  // Oscilloscope input, every 8th frame (audio thread; must not block).
  void (*scope_sample)(int value) = nullptr;
};

PlayContext& play_ctx();

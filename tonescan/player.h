// The play thread: sends the recording from the selected frame on to the ALSA
// device and reports its position to the GUI thread as user events.
#pragma once

#include <atomic>
#include <cstdint>

#include "tonescan/wave_overview.h"

constexpr int uev_play_position = 'updi';  // (old column, new column)
constexpr int uev_play_ended = 'arro';     // (0, 0)

using PostFn = void (*)(int tag, int a, int b);

// Shared by the GUI thread and the play thread.
struct PlayState {
  std::atomic<bool> playing{false};
  std::atomic<bool> stop_request{false};
  std::atomic<int> selected_column{-1};  // overview column of the selected frame
  std::atomic<int> play_column{-1};      // last column posted by the play thread
};

struct PlayJob {
  WaveView wave;
  int frame = 0;   // selected frame: playing starts at frame / frames x S
  int frames = 1;
  const char* device = "default";
  PostFn post = nullptr;
};

// Runs one play to its end or a stop request on the calling thread: the
// device is opened, periods written, 'updi' posted as the position moves;
// at the end (also when the device did not open) 'arro' is posted and the
// playing flag cleared.
void play_wave(const PlayJob& job, PlayState& state);

// GUI side of the PLAY button. Returns true when a play thread was started,
// false when this press asked a running play to stop.
bool toggle_play(const PlayJob& job, PlayState& state);

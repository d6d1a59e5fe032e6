// Listening to one WAVE sample: through the JACK client "Lirn play"
// (play_wfile, running flag is_listening) or an ALSA thread (wave_listen,
// running flag the App's playing flag).
#pragma once

#include <atomic>

#include "sound/wavebuf.h"

class JackOut;

constexpr int output_port_jack = 15;
constexpr int output_port_alsa = 16;

struct ListenConfig {
  std::atomic<int> output_port{output_port_alsa};
  std::atomic<bool>* is_playing = nullptr;   // the App's playing flag
  std::atomic<bool>* stop = nullptr;         // the App's stop flag
  void (*scope)(int value) = nullptr;        // takes every 8th value
  void (*scope_reset)() = nullptr;           // GUI thread: a listening starts
  const char* alsa_device = "default";
};

// Set up by the application before anything is listened to.
ListenConfig& listen_config();
// The sample being listened to; the GUI changes it only while neither
// is_listening nor the playing flag is set.
WaveBuf& listen_buf();
extern std::atomic<bool> is_listening;

// Fill function of "Lirn play": one period of the listening buffer on both
// outputs; false at its end or when the stop flag is set.
bool play_wfile(float* first, float* second);
// Opens "Lirn play" with end tag 'wfd'; null when it does not run or connect.
JackOut* open_listen_jack(bool auto_connect);

// Body of the ALSA listening thread.
void wave_listen();
// Sets the playing flag, then starts the listening thread; false when a
// play or a listening is already running.
bool start_wave_listen();
// Waits for the listening thread (after it ended or the stop flag was set).
void join_wave_listen();

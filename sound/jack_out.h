// JACK output: a client with the ports "out-left" and "out-right" whose
// process callback pulls one period from a fill function.
#pragma once

#include <jack/types.h>

#include <atomic>

// Renders period_size frames into the two buffers; false at the end of the play.
using FillFn = bool (*)(float* first, float* second);

class JackOut {
 public:
  // Opens and activates the client without starting a server and, unless
  // auto_connect is false, connects it to the first "playback_1"/"playback_2"
  // ports. is_open() tells whether it succeeded. While *running is set each
  // period comes from fill; when fill reports the end, the callback clears
  // *running and posts end_tag once.
  JackOut(const char* name, FillFn fill, int end_tag, std::atomic<bool>* running,
          bool auto_connect = true);
  ~JackOut();
  JackOut(const JackOut&) = delete;
  JackOut& operator=(const JackOut&) = delete;

  bool is_open() const { return client != nullptr && !shut_down.load(); }

  // Called after the running flag was cleared: returns once the process
  // callback is no longer inside the fill function (at most about a second).
  void wait_idle() const;

  int process(jack_nframes_t nframes);
  int buffer_size_changed(jack_nframes_t nframes);
  void on_shutdown();

  char name[64] = {};
  bool connected = false;
  std::atomic<bool>* running;
  FillFn fill;
  std::atomic<FillFn> idle_fill{nullptr};  // the periods while *running is clear; null: silence
  int end_tag;
  int server_buffer_size = 0;  // the server's when it differs from period_size
  int server_sample_rate = 0;  // the server's when it differs from sample_rate
  jack_client_t* client = nullptr;
  jack_port_t* left = nullptr;
  jack_port_t* right = nullptr;
  jack_status_t status = jack_status_t(0);

 private:
  void connect_ports();
  std::atomic<bool> in_fill{false};
  std::atomic<bool> shut_down{false};
  jack_nframes_t current_size = 0;
};

// Picks the first names containing "playback_1" and "playback_2" from a
// null-terminated port list; true when both were found.
bool pick_playback_ports(const char* const* ports, const char** first, const char** second,
                         bool print);

// Opens the player client "Lirn" (fill, end tag 'done') and adopts the server's
// rate and buffer size. Without a server: null, and the user is told
// "Please start jackd and restart lirn".
JackOut* open_player_jack(FillFn fill, std::atomic<bool>* running, bool auto_connect);

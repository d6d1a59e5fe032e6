// A private JACK server on the dummy driver for tests: started with its own
// name (exported as JACK_DEFAULT_SERVER), stopped and unset at the end.
// Two servers opening clients at the same moment can refuse them: give test
// programs that use it the ctest property RESOURCE_LOCK jackd.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

struct JackServer {
  JackServer(int rate = 48000, int period = 256, int playback_ports = 2);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;
  bool ready = false;  // a client could connect
  std::string name;
  pid_t pid = -1;
};

// Points JACK clients at a server name that nobody runs.
struct NoJackServer {
  NoJackServer();
  ~NoJackServer();
};

// A client "recorder" with the inputs in_1 and in_2 that keeps the first
// `cap` frames arriving on each.
struct JackRecorder {
  explicit JackRecorder(int cap = 48000);
  ~JackRecorder();
  JackRecorder(const JackRecorder&) = delete;
  JackRecorder& operator=(const JackRecorder&) = delete;
  const int cap;
  std::vector<float> in[2];
  std::atomic<int> frames{0};
  jack_client_t* client = nullptr;
  jack_port_t* ports[2] = {};
};

// A private JACK server on the dummy driver for tests: started with its own
// name (exported as JACK_DEFAULT_SERVER), stopped and unset at the end.
// Two servers opening clients at the same moment can refuse them: give test
// programs that use it the ctest property RESOURCE_LOCK jackd.
#pragma once

#include <sys/types.h>

#include <string>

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

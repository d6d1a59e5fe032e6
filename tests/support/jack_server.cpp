/*
 * Starts a jackd process under a name of its own, waits until a client can connect, and records
 * what other clients play into it. The server name travels through the JACK_DEFAULT_SERVER
 * variable, which the probe and the recorder both rely on, so a server must be constructed before
 * its recorder. Recording runs in JACK's process callback and tells the test its progress through
 * an atomic frame count.
 */
#include "tests/support/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
// Together with the process id this keeps names apart, both between test programs running side by
// side and between servers in one program.
int serial = 0;

void quiet(const char*) {}

bool server_answers() {
  jack_set_error_function(quiet);  // refusals are expected while it starts
  jack_status_t st;
  // Without this option the probe could start a server itself and then report success.
  jack_client_t* c = jack_client_open("lirn-probe", JackNoStartServer, &st);
  if (!c) return false;
  jack_client_close(c);
  return true;
}
}  // namespace

JackServer::JackServer(int rate, int period, int playback_ports) {
  name = "lirn-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  std::string r = std::to_string(rate), p = std::to_string(period);
  std::string np = std::to_string(playback_ports);
  pid = fork();
  if (pid == 0) {
    int fd = open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    dup2(fd, 2);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    execlp("jackd", "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", r.c_str(),
           "-p", p.c_str(), "-P", np.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  if (pid < 0) return;
  // Up to 100 tries with 50 ms between them, so at least 5 seconds before giving up. ready then
  // stays false, and the test has to check it.
  for (int i = 0; i < 100 && !ready; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int st;
    // jackd has ended already, for example with 127 because it is not installed. It is reaped
    // here, and pid becomes -1 so that the destructor signals no unrelated process.
    if (waitpid(pid, &st, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    ready = server_answers();
  }
}

JackServer::~JackServer() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    int st;
    // Allows about 2 seconds (100 times 20 ms) for an orderly exit before SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (waitpid(pid, &st, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
  }
  unsetenv("JACK_DEFAULT_SERVER");
}

NoJackServer::NoJackServer() {
  std::string n = "lirn-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", n.c_str(), 1);
}
NoJackServer::~NoJackServer() { unsetenv("JACK_DEFAULT_SERVER"); }

namespace {
// Copies one period and drops what exceeds the cap: at frame 47872 of 48000, a period of 256 adds
// 128 frames. The count is stored after the samples, so a reader that loads it finds that many
// complete.
int record(jack_nframes_t n, void* arg) {
  auto* r = static_cast<JackRecorder*>(arg);
  int at = r->frames.load();
  for (int c = 0; c < 2; ++c) {
    auto* buf = static_cast<float*>(jack_port_get_buffer(r->ports[c], n));
    for (jack_nframes_t i = 0; i < n && at + int(i) < r->cap; ++i) r->in[c][at + i] = buf[i];
  }
  r->frames.store(std::min(r->cap, at + int(n)));
  return 0;
}
}  // namespace

// The buffers get their full size here, so the callback never has to allocate. client stays null
// when no server answers.
JackRecorder::JackRecorder(int frames_cap) : cap(frames_cap), in{std::vector<float>(cap), std::vector<float>(cap)} {
  jack_status_t st;
  client = jack_client_open("recorder", JackNoStartServer, &st);
  if (!client) return;
  ports[0] = jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  ports[1] = jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, record, this);
  jack_activate(client);
}

JackRecorder::~JackRecorder() {
  // Closing stops the callback before the buffers it writes to are destroyed.
  if (client) jack_client_close(client);
}

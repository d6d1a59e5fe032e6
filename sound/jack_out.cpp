/*
 * Connects the player to a JACK server and supplies it with audio one period at a time. The
 * constructor registers callbacks and ports, activates the client and may connect it; from then on
 * JACK calls process(), which renders through fill or idle_fill or writes silence. The atomic
 * running flag, shared with the owner, helps select between them, and in_fill lets wait_idle() see
 * when a callback has left the render code. open_player_jack() then adopts the server's rate and
 * buffer size into the program's globals.
 */
#include "sound/jack_out.h"

#include <jack/jack.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "sound/instruments.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "score/msg.h"

namespace {
const char* const port_type = JACK_DEFAULT_AUDIO_TYPE;  // "32 bit float mono audio"

int process_cb(jack_nframes_t n, void* arg) { return static_cast<JackOut*>(arg)->process(n); }
int bufsize_cb(jack_nframes_t n, void* arg) {
  return static_cast<JackOut*>(arg)->buffer_size_changed(n);
}
void shutdown_cb(void* arg) { static_cast<JackOut*>(arg)->on_shutdown(); }
void error_cb(const char* msg) { report("jack error: %s", msg); }
void thread_init_cb(void*) { flush_denormals(); }

void zero(float* buf, jack_nframes_t n) { std::memset(buf, 0, n * sizeof(float)); }
}  // namespace

JackOut::JackOut(const char* nm, FillFn fill_fn, int tag, std::atomic<bool>* run, bool auto_connect)
    : running(run), fill(fill_fn), end_tag(tag) {
  std::snprintf(name, sizeof name, "%s", nm);
  client = jack_client_open(name, JackNoStartServer, &status);
  if (!client) {
    report("Jack server not running?");
    return;
  }
  jack_set_error_function(error_cb);
  int rate = static_cast<int>(jack_get_sample_rate(client));
  if (rate != sample_rate) {
    std::printf("Sample rate %d set to %d\n", sample_rate, rate);
    // Just noted here; open_player_jack() copies it to sample_rate once the client is known to be
    // usable.
    server_sample_rate = rate;
  }
  current_size = jack_get_buffer_size(client);
  int size = static_cast<int>(current_size);
  if (size != period_size) {
    std::printf("Buffer size %d set to %d\n", period_size, size);
    server_buffer_size = size;
  }
  std::fflush(stdout);
  // Callbacks and ports come before jack_activate(): process() may run at once from then on, and
  // it uses left and right.
  jack_set_process_callback(client, process_cb, this);
  jack_set_buffer_size_callback(client, bufsize_cb, this);
  jack_set_thread_init_callback(client, thread_init_cb, this);
  jack_on_shutdown(client, shutdown_cb, this);
  left = jack_port_register(client, "out-left", port_type, JackPortIsOutput, 0);
  right = jack_port_register(client, "out-right", port_type, JackPortIsOutput, 0);
  if (!left || !right || jack_activate(client) != 0) {
    // A client that cannot run counts as no client.
    report("Cannot activate client");
    jack_client_close(client);
    // A null client makes is_open() false and keeps the destructor from closing it a second time.
    client = nullptr;
    return;
  }
  if (!auto_connect) {
    connected = true;
    return;
  }
  connect_ports();
}

void JackOut::connect_ports() {
  const char** ports = jack_get_ports(client, nullptr, port_type, 0);
  if (!ports || !ports[0]) {
    report("No ports: ports=%p ports[0]=%d", static_cast<void*>(ports), 0);
    if (ports) jack_free(ports);
    return;
  }
  const char* target1 = nullptr;
  const char* target2 = nullptr;
  if (pick_playback_ports(ports, &target1, &target2, true)) {
    if (jack_connect(client, jack_port_name(left), target1) != 0 ||
        jack_connect(client, jack_port_name(right), target2) != 0)
      report("Cannot connect output ports");
  } else {
    report("No alsa ports");
    report("Expected: %s, %s", target1 ? target1 : "?", target2 ? target2 : "?");
  }
  // target1 and target2 point into this list, so it is released after the connects and messages
  // have used them.
  jack_free(ports);
  connected = true;
}

bool pick_playback_ports(const char* const* ports, const char** first, const char** second,
                         bool print) {
  *first = *second = nullptr;
  for (int i = 0; ports && ports[i]; ++i) {
    if (print) std::printf("port[%d]=%s\n", i, ports[i]);
    if (!*first && std::strstr(ports[i], "playback_1")) *first = ports[i];
    if (!*second && std::strstr(ports[i], "playback_2")) *second = ports[i];
    if (*first && *second) break;
  }
  if (print) std::fflush(stdout);
  // On failure a name that was found stays set, which lets connect_ports() show which one is
  // missing.
  return *first && *second;
}

JackOut::~JackOut() {
  if (client) jack_client_close(client);
}

int JackOut::process(jack_nframes_t nframes) {
  auto* first = static_cast<float*>(jack_port_get_buffer(left, nframes));
  auto* second = static_cast<float*>(jack_port_get_buffer(right, nframes));
  // Set before running is read. The caller of wait_idle() clears running first and then looks at
  // in_fill, so with these sequentially consistent accesses either this call sees the cleared flag
  // and skips fill, or the caller sees in_fill and waits.
  in_fill.store(true);
  // The fill renders period_size frames: anything else would overrun the ports.
  bool render = running->load() && fill && nframes == static_cast<jack_nframes_t>(period_size);
  if (!render) {
    FillFn idle = idle_fill.load();
    if (idle && !running->load() && nframes == static_cast<jack_nframes_t>(period_size))
      idle(first, second);
    else {
      zero(first, nframes);
      zero(second, nframes);
    }
    in_fill.store(false);
    return 0;
  }
  if (!fill(first, second)) {
    // End of the play: report it once; the next periods are silent.
    running->store(false);
    post_uev(end_tag, 0, 0);
  }
  in_fill.store(false);
  return 0;
}

int JackOut::buffer_size_changed(jack_nframes_t nframes) {
  // The first call comes with activation; later ones are real changes, which
  // the engine follows while its buffers are large enough.
  if (nframes != current_size) {
    // A size above max_period_size leaves period_size as it was, so process() finds a mismatch and
    // writes silence.
    current_size = nframes;
    if (nframes <= static_cast<jack_nframes_t>(max_period_size))
      period_size = static_cast<int>(nframes);
  }
  return 0;
}

void JackOut::on_shutdown() {
  shut_down.store(true);
  report("jack shutdown");
}

void JackOut::wait_idle() const {
  // A thousand sleeps of 1 ms bound the wait if in_fill stays set, and a shutdown ends it early.
  for (int i = 0; i < 1000 && in_fill.load() && !shut_down.load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

JackOut* open_player_jack(FillFn fill, std::atomic<bool>* running, bool auto_connect) {
  auto* out = new JackOut("Lirn", fill, 'done', running, auto_connect);
  if (!out->is_open()) {
    delete out;
    report("Please start jackd and restart lirn");
    return nullptr;
  }
  // Checked before the assignments below, so a refusal here adopts neither value.
  // server_buffer_size is 0 when the sizes already agreed.
  if (out->server_buffer_size > max_period_size) {
    report("Jack buffer size %d is above %d frames", out->server_buffer_size, max_period_size);
    delete out;
    return nullptr;
  }
  if (out->server_buffer_size > 0) period_size = out->server_buffer_size;
  // sample_rate has to be final before instruments_rate_changed(), which re-derives the
  // instruments' values from it.
  if (out->server_sample_rate > 0) sample_rate = out->server_sample_rate;
  set_rate_consts();
  instruments_rate_changed();
  return out;
}

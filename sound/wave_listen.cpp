/*
 * Plays the shared listening buffer along one of two paths: play_wfile fills one JACK period per
 * call, while wave_listen loops on its own thread and writes ALSA periods. Both start from the
 * buffer's position, hold a SampleReadGuard while they touch samples, then store the new position
 * and post 'scop'. The JACK path ends by clearing is_listening, the ALSA path by clearing the
 * playing flag that start_wave_listen set.
 */
#include "sound/wave_listen.h"

#include <thread>
#include <vector>

#include "sound/alsa_out.h"
#include "sound/jack_out.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "score/msg.h"

std::atomic<bool> is_listening{false};

namespace {

std::atomic<bool> own_playing{false};
std::atomic<bool> own_stop{false};
// Never destroyed: a joinable thread left at exit must not end the program.
std::thread& listen_thread() {
  static std::thread* t = new std::thread;
  return *t;
}
double jack_frac = 0;  // the part of a sample the JACK listener has passed

std::atomic<bool>& playing_flag() {
  ListenConfig& c = listen_config();
  return c.is_playing ? *c.is_playing : own_playing;
}
bool stop_set() {
  ListenConfig& c = listen_config();
  return (c.stop ? *c.stop : own_stop).load();
}
// The rest of a JACK period from frame i on: the port buffers still hold an
// earlier period.
void silence(float* first, float* second, int i) {
  for (; i < period_size; ++i) first[i] = second[i] = 0;
}
void to_scope(int v) {
  if (auto fn = listen_config().scope) fn(v);
}

}  // namespace

ListenConfig& listen_config() {
  static ListenConfig* c = new ListenConfig;
  return *c;
}

WaveBuf& listen_buf() {
  static WaveBuf* b = new WaveBuf;
  return *b;
}

bool play_wfile(float* first, float* second) {
  if (listen_config().output_port.load() != output_port_jack) {
    silence(first, second, 0);
    report("play_wfile: output_port?");
    is_listening.store(false);
    return false;
  }
  WaveBuf& lb = listen_buf();
  SampleReadGuard reading;
  const SampleData* d = lb.data();
  const int len = d ? d->length : 0;
  // Input samples per output frame: with differs set and a sample_rate of 48000 this is 0.91875,
  // so 1024 frames use up 940.8 samples.
  const double step = rate_consts.differs ? 44100.0 / sample_rate : 1.0;
  const int pos = lb.position.load(std::memory_order_relaxed);
  double off = jack_frac;
  for (int i = 0; i < period_size; ++i, off += step) {
    int k = pos + static_cast<int>(off);
    if (k < 0 || k >= len) {
      silence(first, second, i);
      lb.position.store(k, std::memory_order_relaxed);
      jack_frac = 0;
      post_uev('scop', 0, 0);
      is_listening.store(false);
      return false;
    }
    int v = d->samples[k];
    first[i] = second[i] = float(v) / 30000;
    if (i % 8 == 0) to_scope(v * 20000 / 30000 / 700);
  }
  // The whole samples move the position and the fraction waits for the next period: an off of
  // 940.8 advances by 940 and leaves 0.8. Dropping the fraction would make the playback lag a
  // little more with each period.
  int whole = static_cast<int>(off);
  jack_frac = off - whole;
  lb.position.store(pos + whole, std::memory_order_relaxed);
  post_uev('scop', 0, 0);
  if (stop_set()) {
    jack_frac = 0;
    is_listening.store(false);
    return false;
  }
  return true;
}

JackOut* open_listen_jack(bool auto_connect) {
  // Reset before the client is created, since play_wfile is handed to it as fill function and
  // starts from this value.
  jack_frac = 0;
  auto* out = new JackOut("Lirn play", play_wfile, 'wfd', &is_listening, auto_connect);
  if (!out->is_open() || !out->connected) {
    delete out;
    return nullptr;
  }
  return out;
}

void wave_listen() {
  std::atomic<bool>& playing = playing_flag();
  if (listen_config().output_port.load() != output_port_alsa) {
    report("wave_listen: output_port?");
    playing.store(false);
    return;
  }
  {
    AlsaOut out(listen_config().alsa_device);
    if (out.opened) {
      // A frame is two 16-bit values, thus four bytes of out.size.
      const int frames = static_cast<int>(out.size / 4);
      std::vector<short> period(static_cast<size_t>(frames) * 2);
      WaveBuf& lb = listen_buf();
      int pos = lb.position.load(std::memory_order_relaxed);
      bool end = false;
      while (!end && !stop_set()) {
        {
          // The guard's block closes before out.write, so the sample data is not held during the
          // device write.
          SampleReadGuard reading;
          const SampleData* d = lb.data();
          const int len = d ? d->length : 0;
          for (int i = 0; i < frames; ++i) {
            int k = pos + i;
            short v = k >= 0 && k < len ? static_cast<short>(d->samples[k] / 2) : 0;
            // The period that passes the end is still filled up with zeros and written. With 1024
            // frames and 1500 samples, the second period holds 476 samples and 548 zeros, and then
            // the loop stops.
            end = end || k >= len;
            period[2 * size_t(i)] = period[2 * size_t(i) + 1] = v;
            if (i % 8 == 0) to_scope(v / 700);
          }
        }
        pos += frames;
        lb.position.store(pos, std::memory_order_relaxed);
        post_uev('scop', 0, 0);
        out.write(period.data());
      }
    }
  }
  playing.store(false);
}

bool start_wave_listen() {
  std::atomic<bool>& playing = playing_flag();
  // The exchange tests and sets in one step, so of two simultaneous callers only one goes on.
  if (playing.exchange(true)) return false;  // set before the thread runs
  // A thread whose body has returned stays joinable until it is joined, and assigning over a
  // joinable std::thread ends the program.
  if (listen_thread().joinable()) listen_thread().join();
  listen_thread() = std::thread(wave_listen);
  return true;
}

void join_wave_listen() {
  if (listen_thread().joinable()) listen_thread().join();
}

// Latency of the MIDI keyboard: from a note-on byte written to a FIFO (the
// raw device) to the live voice taken, and to the first period that sounds.
// A stand-in audio thread renders mix_live_period every 256 frames at 48000
// Hz; `in_next_period` is the share of notes heard in the first period that
// starts after the keyboard thread took the voice (1 means every one).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/live_voices.h"
#include "sound/midi_keyboard.h"
#include "sound/mixer.h"
#include "sound/rate.h"

namespace {
using Clock = std::chrono::steady_clock;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_FifoToVoice(benchmark::State& state) {
  period_size = 256;
  sample_rate = 48000;
  set_rate_consts();
  alloc_sound_bufs();
  char tmpl[] = "/tmp/lirn-kb-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("mkdtemp");
    return;
  }
  std::string fifo = std::string(tmpl) + "/midi";
  mkfifo(fifo.c_str(), 0600);
  KeybOptions opt;
  opt.device = fifo;
  start_midi_keyboard(opt);
  int wfd = -1;
  for (int i = 0; i < 1000 && wfd < 0; ++i) {
    wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (wfd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (wfd < 0) {
    state.SkipWithError("no reader on the FIFO");
    join_midi_keyboard();
    return;
  }

  // The stand-in audio thread: one period every 256 / 48000 s.
  const auto period = std::chrono::nanoseconds(1000000000LL * 256 / 48000);
  std::atomic<bool> audio_run{true};
  std::atomic<int64_t> periods{0};
  std::atomic<int64_t> heard_start_ns{-1};  // start of the first period that sounded
  std::thread audio([&] {
    std::vector<float> l(256), r(256);
    auto next = Clock::now();
    while (audio_run.load()) {
      next += period;
      std::this_thread::sleep_until(next);
      auto start = Clock::now();
      mix_live_period(l.data(), r.data());
      periods++;
      float peak = 0;
      for (float v : l) peak = std::max(peak, std::fabs(v));
      if (peak > 0 && heard_start_ns.load() < 0)
        heard_start_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count());
    }
  });

  LiveVoices& lv = live_voices();
  std::vector<double> to_voice, to_sound;
  int next_period = 0, notes = 0;
  unsigned seed = 12345;
  for (auto _ : state) {
    seed = seed * 1103515245 + 12345;
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + seed % 5000));
    lv.reset();
    std::this_thread::sleep_for(2 * period);  // a period of silence first
    heard_start_ns.store(-1);
    const uint8_t on[3] = {0x90, 69, 100};
    auto t0 = Clock::now();
    if (write(wfd, on, 3) != 3) break;
    while (lv.voice_of(69) < 0) {
    }
    auto t1 = Clock::now();
    while (heard_start_ns.load() < 0) std::this_thread::yield();
    auto heard = Clock::time_point(std::chrono::nanoseconds(heard_start_ns.load()));
    to_voice.push_back(us(t1 - t0));
    to_sound.push_back(us(heard - t0));
    if (heard >= t1 && heard - t1 <= period + std::chrono::microseconds(500)) ++next_period;
    ++notes;
    const uint8_t off[3] = {0x80, 69, 0};
    if (write(wfd, off, 3) != 3) break;
    while (lv.voice_of(69) >= 0) {
    }
  }
  audio_run = false;
  audio.join();
  close(wfd);
  join_midi_keyboard();
  unlink(fifo.c_str());
  rmdir(tmpl);
  if (notes == 0) return;
  std::sort(to_voice.begin(), to_voice.end());
  std::sort(to_sound.begin(), to_sound.end());
  state.counters["voice_p50_us"] = to_voice[to_voice.size() / 2];
  state.counters["voice_p99_us"] = to_voice[to_voice.size() * 99 / 100];
  state.counters["voice_max_us"] = to_voice.back();
  state.counters["sound_p50_us"] = to_sound[to_sound.size() / 2];
  state.counters["sound_max_us"] = to_sound.back();
  state.counters["period_us"] = us(period);
  state.counters["in_next_period"] = double(next_period) / notes;
}
BENCHMARK(BM_FifoToVoice)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();

// The keyboard tests' fixture: a FIFO standing in for the raw MIDI device,
// the model and the mixer's buffers reset, the posted events counted.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sound/event_ring.h"
#include "sound/live_voices.h"
#include "sound/midi_keyboard.h"
#include "sound/uev_post.h"
#include "tests/sound/play_fixture.h"
#include "tests/support/capture.h"

namespace keyboard_test {

using namespace std::chrono_literals;

// Plain globals because the hook is a bare function pointer with no room for a fixture; atomic so
// that posts may come from another thread.
inline std::atomic<int> unchecks{0}, dones{0};
inline void count_posts(int tag, int, int) {
  if (tag == uev_uncheck_midi) unchecks++;
  if (tag == 'done') dones++;
}

// Draining the ring between tries lets a condition that depends on its events come true. The limit
// counts sleeps of 1 ms, so the real wait can be longer.
template <class F>
bool wait_for(F cond, int ms = 3000) {
  for (int i = 0; i < ms; ++i) {
    if (cond()) return true;
    drain_mixer_ring();
    std::this_thread::sleep_for(1ms);
  }
  return cond();
}

class Keyboard : public PlayFixture {
 protected:
  void SetUp() override {
    PlayFixture::SetUp();
    period_size = 1024;
    alloc_sound_bufs();
    live_voices().reset();
    live_voices().colour = 0;
    play_ctx().keyb_pos = 0;
    unchecks = 0;
    dones = 0;
    set_uev_post(count_posts);
    fifo = dir.file("midi");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  }
  // Closing the write end gives the reader end of file. The hook and the voices are reset after
  // the join, once the reader thread is gone.
  void TearDown() override {
    close_writer();
    join_midi_keyboard();
    set_uev_post(nullptr);
    live_voices().reset();
    live_voices().recording.reset();
    PlayFixture::TearDown();
  }
  bool start_fifo() {
    KeybOptions o;
    o.device = fifo;
    if (!start_midi_keyboard(o)) return false;
    // The reader opens without waiting for a writer; retry until it has.
    return wait_for([&] {
      // A non-blocking open for writing fails on a FIFO that nobody reads yet, so wfd stays -1 and
      // the next try repeats it.
      if (wfd < 0) wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return wfd >= 0;
    });
  }
  void send(std::initializer_list<int> bytes) {
    std::vector<uint8_t> b(bytes.begin(), bytes.end());
    ASSERT_EQ(write(wfd, b.data(), b.size()), ssize_t(b.size()));
  }
  void close_writer() {
    if (wfd >= 0) close(wfd);
    wfd = -1;
  }
  // Negative when no voice holds the key.
  int held(int key) { return live_voices().voice_of(key); }

  TempDir dir;
  std::string fifo;
  int wfd = -1;
};

}  // namespace keyboard_test

// Counts every operator new of the program while a play renders.
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "sound/event_ring.h"
#include "sound/msynths.h"
#include "sound/phm_samples.h"
#include "sound/player.h"
#include "sound/uev_post.h"
#include "tests/sound/play_fixture.h"

namespace {
std::atomic<long> news{0};
}  // namespace

// The replacements pair malloc with free; GCC cannot see that and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

void drop(int, int, int) {}

using MixerAlloc = PlayFixture;

TEST_F(MixerAlloc, SteadyPlayAllocatesNothing) {
  period_size = 1024;
  alloc_sound_bufs();
  init_phm_samples();
  instruments().reverb.attach(col2instr(1), 4, 2);
  colour_settings[4].mode = mode_msynth;
  // Every kind of note, a glide and sampled notes, on the mixing thread's ring.
  for (int c = 0; c < 40; c += 2)
    for (int col = 0; col < nr_colours; ++col) {
      GenNote n{5 + 6 * col, c, 2, 0, col, 0};
      n.sampled = col == 3;
      if (n.sampled) n.dur = 1;
      if (col == 2 && c % 8 == 0) n.porta_delta = 1, n.porta_dist = 0;
      place_note(sc, n);
    }
  play_ctx().score = sc;
  ASSERT_TRUE(prepare_play(0, 0));
  set_uev_post(drop);
  std::atomic<long> during{-1};
  std::thread t([&] {
    mark_mixing_thread();
    std::vector<int16_t> frames(2 * period_size);
    mix_period_frames(frames.data());  // the first period starts the thread's own state
    long before = news.load();
    int periods = 0;
    while (mix_period_frames(frames.data()) && periods < 400) {
      ++periods;
      if (periods % 16 == 0) drain_mixer_ring();  // the GUI side, here in between
    }
    during = news.load() - before;
    EXPECT_GT(periods, 100);
  });
  t.join();
  drain_mixer_ring();
  set_uev_post(nullptr);
  EXPECT_EQ(during.load(), 0);
  instruments().reverb.attach(nullptr, 0, 0);
  play_ctx().score = nullptr;
}

}  // namespace

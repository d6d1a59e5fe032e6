// Choosing wave files and re-rendering the physical model while a mixer
// thread plays the colour's samples.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/panels/ctrl_base.h"
#include "app/panels/panel_tags.h"
#include "app/panels/wave_choice.h"
#include "sound/phm_samples.h"
#include "sound/wave_samples.h"
#include "sound/wavebuf.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

// Gives every sample in the file the same value, so that any one sample tells a reader which file
// it came from and how long the data must be.
void put_flat(const TempDir& dir, const char* name, int16_t value, int n) {
  WaveFields w;
  w.samples.assign(size_t(n), value);
  write_file(dir.file(name), wave_bytes(w));
}

TEST(SampleSwap, ChoosingAndRenderingWhileTheMixerPlays) {
  TempDir dir;
  put_flat(dir, "1low.wav", 100, 5000);
  put_flat(dir, "2high.wav", 200, 7000);
  sample_dirs().clear();
  ASSERT_TRUE(sample_dirs().add_dir(dir.path.c_str()));
  ASSERT_TRUE(sample_dirs().rescan());
  const int col = 3;
  ASSERT_TRUE(choose_wave_file(col, 0));
  phm_samples().render(col);

  std::atomic<bool> done{false};
  std::atomic<int> periods{0}, torn{0};
  std::thread mixer([&] {
    while (!done.load()) {
      // A new guard is taken in each round, and both data pointers are fetched and used only while
      // it lives.
      SampleReadGuard reading;
      const SampleData* w = wave_samples().current(col)->data();
      const SampleData* p = phm_samples().current(col)->data();
      if (w) {
        for (int i = 1; i < w->length; ++i)
          if (w->samples[i] != w->samples[0]) {
            torn.fetch_add(1);
            break;
          }
        // The value 100 belongs with 5000 samples and 200 with 7000, so a length from one file
        // beside data from the other counts as torn.
        if (w->length != (w->samples[0] == 100 ? 5000 : 7000)) torn.fetch_add(1);
      }
      long sum = 0;
      if (p)
        for (int i = 0; i < p->length; ++i) sum += p->samples[i];
      if (p && p->length == 0) torn.fetch_add(1);
      // Using the sum here keeps the reads of the rendered samples from being optimised away.
      periods.fetch_add(sum == 12345678 ? 2 : 1);
    }
  });
  // Runs at least 60 rounds, and longer until the mixer has played 50 periods, so a slowly started
  // thread still overlaps the swaps.
  for (int k = 0; k < 60 || periods.load() < 50; ++k) {
    ASSERT_TRUE(choose_wave_file(col, k % 2));
    panel_checkbox_cmd(tag_dirty, col, k % 2 == 1);
    panel_slider_cmd(tag_phm_decay, col, 1 + k % 5, 1, nullptr, true);
    // For k = 7 the two values are 3 and 2.
    panel_hvslider_cmd(tag_speed_tension, col, 1 + k % 5, 1 + (k / 5) % 5, nullptr, nullptr, true);
    collect_retired_samples();
  }
  done = true;
  mixer.join();
  // The mixer has ended, so no guard is left and this call must empty the retired list.
  collect_retired_samples();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(retired_sample_count(), 0);
  for (WaveBuf& b : wave_samples().bufs) b.clear();
  collect_retired_samples();
  sample_dirs().clear();
}

}  // namespace

/*
 * Checks the samples rendered from the colour settings: their length, loudness and silence, and
 * which buffer a colour currently plays. The first tests compute from parameters or render
 * straight into a WaveBuf, while the last follows PhmSamples from its own buffers to a record
 * buffer and back. The colour settings are global, so a test that changes them has to put them
 * back.
 */
#include "sound/phm_samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Restores the colour settings a test changed.
struct SettingsKeeper {
  ColourSettings saved[nr_colours];
  SettingsKeeper() { std::copy(colour_settings, colour_settings + nr_colours, saved); }
  ~SettingsKeeper() { std::copy(saved, saved + nr_colours, colour_settings); }
};

int peak(const WaveBuf& b) {
  int m = 0;
  // The sample is an int before abs, so -32768 gives 32768 without overflow.
  for (int i = 0; i < b.length(); ++i) m = std::max(m, std::abs(int(b.data()->samples[i])));
  return m;
}

TEST(PhmString, LengthFollowsTheDecay) {
  // The steps are uneven: decays 1 to 5 give 1, 2, 4, 6 and 10 times 2646 samples, and decay 0
  // gives none.
  int want[6] = {0, 2646, 5292, 10584, 15876, 26460};
  for (int d = 0; d < 6; ++d) {
    PhmParams p;
    p.decay = d;
    EXPECT_EQ(phm_length(p), want[d]) << d;
  }
  PhmParams wild;
  wild.decay = 99;  // positions beyond the table are clamped
  EXPECT_EQ(phm_length(wild), 26460);
}

TEST(PhmString, EveryColourSoundsAndStaysInRange) {
  PhmSamples set;
  ASSERT_TRUE(set.render_all(20000));
  for (int c = 0; c < nr_colours; ++c) {
    SCOPED_TRACE(c);
    const WaveBuf* b = set.current(c);
    EXPECT_EQ(b, &set.own[c]);
    EXPECT_EQ(b->length(), phm_length(phm_params(colour_settings[c])));
    EXPECT_GT(peak(*b), 500);
    EXPECT_LE(peak(*b), 30000);
    // The last hundred samples fade to silence.
    EXPECT_LT(std::abs(int(b->data()->samples[b->length() - 1])), 400);
  }
}

TEST(PhmString, SettingsThatGiveSilence) {
  PhmParams still = phm_params(colour_settings[2]);
  // Speed 0 keeps the length set by the decay but makes every sample zero; decay 0 further down
  // gives an empty buffer, and rendering still succeeds.
  still.speed = 0;
  WaveBuf b;
  ASSERT_TRUE(render_phm(&b, still, 20000));
  EXPECT_GT(b.length(), 0);
  EXPECT_EQ(peak(b), 0);

  PhmParams none = phm_params(colour_settings[2]);
  none.decay = 0;
  ASSERT_TRUE(render_phm(&b, none, 20000));
  EXPECT_EQ(b.length(), 0);
}

TEST(PhmString, DirtyClipsAtHalfTheScale) {
  for (int c = 0; c < nr_colours; ++c) {
    PhmParams p = phm_params(colour_settings[c]);
    p.dirty = true;
    p.tension = 5;
    p.speed = 5;
    WaveBuf b;
    ASSERT_TRUE(render_phm(&b, p, 20000));
    EXPECT_LE(peak(b), 10000) << c;
    EXPECT_GT(peak(b), 0) << c;
  }
}

TEST(PhmSamples, RecordBufferBecomesCurrentUntilReset) {
  // A failed ASSERT returns from the test early; the destructor restores the settings on that path
  // too.
  SettingsKeeper keep;
  PhmSamples set;
  set.render_all(20000);
  WaveBuf record;
  int start_len = set.own[4].length();
  // Changed after render_all, so own[4] keeps the length of the earlier decay and only the record
  // buffer gets the 26460 samples of decay 5.
  colour_settings[4].phm_decay = 5;
  ASSERT_TRUE(set.render(4, &record));
  EXPECT_EQ(set.current(4), &record);
  EXPECT_EQ(record.length(), 26460);
  EXPECT_EQ(set.own[4].length(), start_len);
  set.reset();
  EXPECT_EQ(set.current(4), &set.own[4]);
}

}  // namespace

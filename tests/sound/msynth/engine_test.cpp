/*
 * Renders MSynth objects into plain float buffers and checks level, pitch, filter cutoff and
 * shared settings. Tests change settings inside own.edit, start a note with note_on and then pull
 * audio, mostly one 1024-sample period at a time through period_of. A synth carries its note on
 * from one render call to the next, so the number and order of rendered blocks is part of what is
 * tested.
 */
#include "sound/msynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/rate.h"

namespace {

constexpr int period = 1024;

// The sum is kept in double so that adding many small squares loses little precision. v must not
// be empty, as the mean divides by its size.
float rms(const std::vector<float>& v) {
  double s = 0;
  for (float x : v) s += double(x) * x;
  return float(std::sqrt(s / double(v.size())));
}

// The buffer starts at zero because render adds to what is there; whatever is nonzero afterwards
// came from the synth.
std::vector<float> period_of(MSynth& m, bool* sounding = nullptr) {
  std::vector<float> buf(period, 0.0f);
  bool s = m.render(buf.data(), period, 0.3f);
  if (sounding) *sounding = s;
  return buf;
}

// ASSERT_TRUE only leaves this helper: after a failed parse the settings stay unedited and the
// calling test runs on.
void set_patch(MSynth& m, const char* text) {
  MSynthPatch p;
  ASSERT_TRUE(p.parse(m.colour, text));
  m.own.edit([&](MSynthSettings& s) { s.apply(p); });
}

TEST(MSynth, ReleasedNoteFadesToSilence) {
  MSynth m(0);
  bool sounding;
  period_of(m, &sounding);
  EXPECT_FALSE(sounding);  // nothing played yet
  m.note_on(57, 220);
  float held = 0;
  for (int i = 0; i < 20; ++i) held = rms(period_of(m, &sounding));
  EXPECT_TRUE(sounding);
  EXPECT_GT(held, 0.01f);
  m.note_off();
  std::vector<float> levels;
  // Only sounding periods are recorded. The limit of 400, about 9 s at 44100 Hz, ends the loop if
  // the note never dies.
  while (levels.size() < 400) {
    std::vector<float> b = period_of(m, &sounding);
    if (!sounding) {
      for (float x : b) ASSERT_EQ(x, 0.0f);  // a silent synth adds nothing
      break;
    }
    levels.push_back(rms(b));
  }
  ASSERT_FALSE(sounding) << "still sounding after 400 periods";
  ASSERT_GT(levels.size(), 5u);
  EXPECT_LT(levels.back(), held / 10);
  EXPECT_LT(levels[levels.size() / 2], levels[1]);
}

TEST(MSynth, GlideMovesTheFrequencyIn16SampleSteps) {
  for (int glide : {0, 1}) {
    SCOPED_TRACE(glide);
    MSynth m(1);
    m.own.edit([&](MSynthSettings& s) { s.set_slider(21, glide); });
    // shown_inc1 includes this factor, so it is divided out below to get back the frequency of the
    // key.
    const float detune = m.own.get().S[0];
    m.note_on(57, 220);
    period_of(m);
    m.note_on(69, 440);  // the first key is still held
    std::vector<float> freqs;
    for (int i = 0; i < 400; ++i) {
      std::vector<float> b(16, 0.0f);
      m.render(b.data(), 16, 0.3f);
      freqs.push_back(m.shown_inc1.load() * float(sample_rate) / detune);
    }
    if (!glide) {
      EXPECT_NEAR(freqs[0], 440, 0.01);
      continue;
    }
    // 0.1 s: one step of 16 samples multiplies by 1 / (1 - 16 / 4410).
    EXPECT_NEAR(freqs[0], 220 / (1 - 16.0f / 4410), 0.01);
    for (size_t i = 1; i < freqs.size(); ++i) ASSERT_GE(freqs[i], freqs[i - 1]);
    // 101 steps from 220 Hz reach only about 318 Hz. Doubling the frequency takes about 191 steps,
    // so the last of the 400 blocks has arrived at 440.
    EXPECT_LT(freqs[100], 440);
    EXPECT_NEAR(freqs.back(), 440, 0.01);
  }
}

TEST(MSynth, CutoffAndOutputStayInRangeForExtremePatches) {
  const char* patches[] = {msynth_default_patch,
                           "F5,fffff,fff,fff,fffffff,fff,fffff,f,ffffff,fffff,f",
                           "F5,00000,000,000,0000000,000,00000,0,000000,00000,0",
                           "F5,82631,a28,a98,f389981,555,0aaa2,6,0aaa88,f7001,8",
                           "F5,82631,a28,a98,f489981,555,0aaa2,6,0aaa88,f7101,8"};
  for (const char* text : patches) {
    for (float f : {20.0f, 440.0f, 4000.0f, 20000.0f}) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(f));
      MSynth m(2);
      set_patch(m, text);
      m.note_on(60, f);
      for (int i = 0; i < 30; ++i) {
        std::vector<float> b = period_of(m);
        for (float x : b) ASSERT_TRUE(std::isfinite(x));
        float w = f * 6.28f / float(sample_rate);
        // shown_cutoff is relative to the note's frequency; times w it becomes an angle per
        // sample, whose limits are the same for low and high notes. The 0.1% margins below absorb
        // rounding.
        float c = m.shown_cutoff.load() * w;
        ASSERT_GE(c, 0.005f * 0.999f);
        ASSERT_LE(c, 0.825f * 1.001f);
      }
    }
  }
}

TEST(MSynth, SharedSettingsAreFollowedFromTheNextPeriod) {
  MSynth a(0), b(3);
  // b keeps a pointer to a's settings, so a must outlive the sharing. Passing nullptr later
  // returns b to its own settings, which the edits of a never touched.
  b.share_settings(&a.own);
  a.note_on(60, 262);
  b.note_on(60, 262);
  a.own.edit([](MSynthSettings& s) { s.set_slider(28, 12); });
  EXPECT_EQ(period_of(a), period_of(b));  // same settings, same sound
  a.own.edit([](MSynthSettings& s) { s.set_slider(30, 0); });  // master amplitude 0
  EXPECT_EQ(rms(period_of(b)), 0.0f);
  b.share_settings(nullptr);
  EXPECT_GT(rms(period_of(b)), 0.001f);
}

TEST(MSynth, HardSyncSilencesVco2AfterItsCycles) {
  // VCO2 alone: a pulse at 8 x VCO1 through a highpass. With the trigger on,
  // three of its eight cycles per VCO1 cycle sound and the rest stays at the
  // pulse's low level, which the highpass removes.
  const char* free_text = "F5,00000,a22,000,0000000,050,07a80,0,0aa700,f0020,7";
  const char* sync_text = "F5,00001,a22,000,0000000,050,07a80,0,0aa700,f0020,7";
  MSynth free_running(0), synced(0);
  set_patch(free_running, free_text);
  set_patch(synced, sync_text);
  EXPECT_EQ(free_running.own.get().sync_periods, 0);
  EXPECT_EQ(synced.own.get().sync_periods, 4);
  free_running.note_on(60, 100);
  synced.note_on(60, 100);
  for (int i = 0; i < 5; ++i) {
    period_of(free_running);
    period_of(synced);
  }
  // The rms goes with the root of the sounding share: three cycles of eight give about sqrt(3/8) =
  // 0.61, while four would give 0.71 and miss the upper bound.
  float ratio = rms(period_of(synced)) / rms(period_of(free_running));
  EXPECT_GT(ratio, 0.45f);
  EXPECT_LT(ratio, 0.7f);
  // Turning the trigger off lets VCO2 run free again.
  synced.own.edit([](MSynthSettings& s) { s.set_box(0, 0); });
  EXPECT_EQ(synced.own.get().sync_periods, 0);
}

}  // namespace

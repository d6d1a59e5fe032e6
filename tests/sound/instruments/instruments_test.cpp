/*
 * Checks the coloured instruments by their defaults, by what their setters store and by the sound
 * they give. Apart from the colour lookup, the tests build their own InstrumentSet, adjust it and
 * step it with next_sample() or render(). Phases belong to the caller, so a plain render() starts
 * again from zero. Two pieces of state outlive a set and have to be put back after a change:
 * sample_rate, which RateGuard handles, and the blue flags in colour_settings[2]. Pitch and timbre
 * are judged by repeat lag, by zero crossings or by power at multiples of F0.
 */
#include "sound/instruments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sound/colour_settings.h"
#include "sound/rate.h"
#include "tests/support/capture.h"
#include "tests/sound/instruments/render.h"

namespace {

// One table cycle every 100 samples: the fundamental is 441 Hz at 44100 Hz.
constexpr float incr_100 = 512.0f / 100;

// Switches the global sample rate for one scope. The destructor also runs when a failed ASSERT
// leaves the test early, so later tests still start at 44100. It restores that fixed rate and not
// the previous one, so guards must not be nested.
struct RateGuard {
  explicit RateGuard(int rate) {
    sample_rate = rate;
    set_rate_consts();
  }
  ~RateGuard() {
    sample_rate = 44100;
    set_rate_consts();
  }
};

TEST(Instruments, DefaultsOfEachColour) {
  InstrumentSet s;
  struct Case {
    const char* name;
    Instrument& in;
    int attack, decay, location;
  };
  for (const Case& c : {Case{"black", s.black, 0, 1, 2}, {"brown", s.brown, 0, 1, 3},
                        {"red", s.red, 3, 2, 3}, {"green", s.green, 1, 3, 3},
                        {"blue", s.blue, 0, 4, 2}, {"purple", s.purple, 2, 2, 2}}) {
    EXPECT_EQ(c.in.attack, c.attack) << c.name;
    EXPECT_EQ(c.in.decay, c.decay) << c.name;
    EXPECT_EQ(c.in.location, c.location) << c.name;
    EXPECT_EQ(c.in.note_limit, 0) << c.name;
    EXPECT_EQ(c.in.reverb, nullptr) << c.name;
  }
  EXPECT_FLOAT_EQ(s.black.ratio, 3.0f);
  EXPECT_FLOAT_EQ(s.black.index, 1.0f / 256);
  EXPECT_FLOAT_EQ(s.green.ratio, 2.01f);
  EXPECT_EQ(s.red.start_wave, warped_wave(4, 3));
  EXPECT_EQ(s.red.sustain_wave, warped_wave(3, 3));
  EXPECT_EQ(s.green.wave1, warped_wave(2, 3));
  EXPECT_EQ(s.green.wave2, warped_wave(3, 2));
  // The instrument points at the global flag and holds no copy, so flipping colour_settings[2]
  // reaches a set that already exists.
  EXPECT_EQ(s.blue.chorus_box, &colour_settings[2].blue_chorus);
  EXPECT_EQ(s.reverb.type, 4);
  EXPECT_EQ(s.reverb.taps, Reverb::long_taps);
}

// col2instr() looks into the shared instruments(), so the expected pointers come from there and
// not from a local set. The order of want is the colour numbering: 2 is blue and 5 is brown. Other
// numbers fall back to black and leave a message.
TEST(Instruments, ColourLookup) {
  MessageCapture alerts;
  InstrumentSet& s = instruments();
  Instrument* want[6] = {&s.black, &s.red, &s.blue, &s.green, &s.purple, &s.brown};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(col2instr(c), want[c]) << c;
  // Checked before the bad numbers are tried, to show that the six valid colours raise no message.
  EXPECT_TRUE(alerts.copy().empty());
  EXPECT_EQ(col2instr(7), &s.black);
  EXPECT_EQ(col2instr(-1), &s.black);
  EXPECT_TRUE(alerts.has("col2instr: instr 7?"));
  EXPECT_TRUE(alerts.has("col2instr: instr -1?"));
}

// Each instrument in a steady setting repeats with the table cycle and not
// with a half or a third of it: its pitch is incr x sample_rate / 512.
TEST(Instruments, PitchFollowsTheIncrement) {
  struct Case {
    std::string name;
    // Adjusts the set it is given and returns a reference into it, so the set has to outlive the
    // render.
    std::function<Instrument&(InstrumentSet&)> setup;
  };
  const std::vector<Case> cases = {
      {"fm", [](InstrumentSet& s) -> Instrument& { return s.black; }},
      {"fm ratio 2 index 2",
       [](InstrumentSet& s) -> Instrument& {
         s.black.set_ratio(1, false);
         s.black.set_index(3);
         return s.black;
       }},
      {"red clean", [](InstrumentSet& s) -> Instrument& { return s.red; }},
      {"red W[1][2]",
       [](InstrumentSet& s) -> Instrument& {
         s.red.set_sustain_wave(1, 2);
         return s.red;
       }},
      {"blue", [](InstrumentSet& s) -> Instrument& { return s.blue; }},
      {"purple clean", [](InstrumentSet& s) -> Instrument& { return s.purple; }},
      {"purple dist'ed",
       [](InstrumentSet& s) -> Instrument& {
         s.purple.set_sound(2);
         return s.purple;
       }},
  };
  for (const Case& c : cases) {
    InstrumentSet s;
    std::vector<float> y = render(c.setup(s), incr_100, 4000);
    EXPECT_GT(periodicity(y, 100), 0.97) << c.name;
    // A tone an octave too high would also repeat after 100 samples, since 50 divides 100. The lag
    // of 100 therefore proves the pitch only together with the failing lags of 50 and about a
    // third.
    EXPECT_LT(periodicity(y, 50), 0.8) << c.name;
    EXPECT_LT(periodicity(y, 33), 0.8) << c.name;
  }
  // A modulator at half the carrier's speed puts the pitch an octave lower.
  InstrumentSet s;
  // Position -1 is ratio 0.5: in 100 samples the modulator gets through half its cycle, so carrier
  // and modulator line up again only after 200.
  s.black.set_ratio(-1, false);
  std::vector<float> y = render(s.black, incr_100, 4000);
  EXPECT_GT(periodicity(y, 200), 0.97);
  EXPECT_LT(periodicity(y, 100), 0.8);
}

TEST(Instruments, FmWithoutIndexIsASineAtHalfTheNominalFrequency) {
  // Increments are frequency x 256 / rate over a 512-entry table.
  struct Case {
    int rate;
    double nominal;
  };
  for (Case c : {Case{44100, 440.0}, {44100, 3951.2}, {48000, 49.0}, {8000, 261.65}}) {
    RateGuard rg(c.rate);
    InstrumentSet s;
    s.black.set_index(0);
    // For 440 Hz at 44100 this is 2.554 entries per sample, so 512 entries take about 200.5
    // samples, which is 220 Hz, half the nominal value.
    float incr = float(c.nominal * 256 / c.rate);
    std::vector<float> y = render(s.black, incr, 4 * c.rate);
    // Four seconds are rendered, so the crossings are divided by 4 to give Hz, and the tolerance
    // of 0.5 Hz allows for two miscounted crossings.
    EXPECT_NEAR(crossings(y) / 4.0, c.nominal / 2, 0.5) << c.nominal << " at " << c.rate;
  }
}

TEST(Instruments, GreenPairsTheWaveWithItsRatio) {
  InstrumentSet s;
  s.green.set_wave1(1, 2);  // two periods per cycle: strongest at 2 F0
  s.green.set_wave2(1, 2);
  s.green.set_ratio(0, 3);  // 3.001
  double f0 = incr_100 * 44100.0 / 512;
  std::vector<float> y = render(s.green, incr_100, 44100);
  // The reference is taken between the expected partials, at 661.5 and 1984.5 Hz. The waves
  // themselves should show at 882 and about 2647 Hz.
  double noise = goertzel(y, 1.5 * f0, 44100) + goertzel(y, 4.5 * f0, 44100);
  EXPECT_GT(goertzel(y, 2 * f0, 44100), 50 * noise);
  EXPECT_GT(goertzel(y, 2 * 3.001 * f0, 44100), 50 * noise);
}

TEST(Instruments, GreenAtRatioOnePointZeroZeroOneBeatsSlowly) {
  InstrumentSet s;
  // Only equal waves can nearly cancel when they drift into opposition; wave 1 is left at its
  // default, W[2][3].
  s.green.set_wave2(2, 3);  // the same wave as wave 1
  s.green.set_ratio(0, 0);  // 1.001: the two waves drift one cycle apart in 100000 samples
  std::vector<float> y = render(s.green, incr_100, 100000);
  std::vector<float> peaks;  // loudness (rms) per 1000 samples
  // A window of 1000 samples holds ten whole cycles of wave 1, so the rms does not ripple with
  // where the window cuts the wave.
  for (size_t at = 0; at + 1000 <= y.size(); at += 1000) {
    double e = 0;
    for (size_t i = at; i < at + 1000; ++i) e += double(y[i]) * y[i];
    peaks.push_back(float(std::sqrt(e / 1000)));
  }

  float lo = *std::min_element(peaks.begin(), peaks.end());
  float hi = *std::max_element(peaks.begin(), peaks.end());
  EXPECT_GT(hi, 2 * lo);
  // Slow: neighbouring windows hardly differ.
  for (size_t i = 1; i < peaks.size(); ++i) EXPECT_LT(std::fabs(peaks[i] - peaks[i - 1]), 0.1f);
}

TEST(Instruments, BrightRedAddsATwoPointZeroOneOscillator) {
  InstrumentSet s;
  // W[1][2] has two periods per table cycle, which puts the main tone at 882 Hz and the added
  // oscillator at 2 x 2.01 x 441, about 1773 Hz. The power at 3 F0, 1323 Hz, serves as the quiet
  // reference.
  s.red.set_sustain_wave(1, 2);
  s.red.set_tone(1);
  double f0 = incr_100 * 44100.0 / 512;
  std::vector<float> y = render(s.red, incr_100, 44100);
  EXPECT_GT(goertzel(y, 2 * 2.01 * f0, 44100), 20 * goertzel(y, 3 * f0, 44100));
  EXPECT_GT(goertzel(y, 2 * f0, 44100), 20 * goertzel(y, 3 * f0, 44100));
  s.red.set_tone(0);
  y = render(s.red, incr_100, 44100);
  EXPECT_LT(goertzel(y, 2 * 2.01 * f0, 44100), 1e-4 * goertzel(y, 2 * f0, 44100));
}

// Each purple harmonic slider feeds its own harmonic number, in the sustained
// sum and in the start-up sum.
TEST(Instruments, PurpleHarmonicsSoundAtTheirNumbers) {
  double f0 = incr_100 * 44100.0 / 512;
  const int numbers[5] = {1, 2, 3, 6, 9};
  for (int i = 0; i < 5; ++i) {
    InstrumentSet s;
    int pos[5] = {0, 0, 0, 0, 0};
    // Position 3 is the full level and the other sliders stay at 0, so whatever sounds comes from
    // this one slider.
    pos[i] = 3;
    s.purple.set_sustain_harm(pos);
    s.purple.set_startup_harm(pos);
    std::vector<float> y = render(s.purple, incr_100, 44100);
    // The parabolic sine's own overtones stay far below the harmonic chosen.
    double own = goertzel(y, numbers[i] * f0, 44100);
    EXPECT_GT(own, 0.01) << "slider " << i;
    for (int h : {1, 2, 3, 4, 6, 9}) {
      if (h != numbers[i]) {
        EXPECT_LT(goertzel(y, h * f0, 44100), own / 20) << "slider " << i << " at " << h;
      }
    }
    // With equal sliders the start-up and sustained sums must agree, and total, which holds both,
    // is twice either one. The phases start afresh here, and the second step moves further from
    // the sine's zero at phase 0.
    float ph[3] = {0, 0, 0};
    s.purple.next_sample(incr_100, ph);
    s.purple.next_sample(incr_100, ph);
    EXPECT_FLOAT_EQ(s.purple.startup, s.purple.sus_sum) << i;
    EXPECT_FLOAT_EQ(s.purple.total, 2 * s.purple.sus_sum) << i;
  }
}

TEST(Instruments, BlueBoxesAreReadAtEverySample) {
  InstrumentSet s;
  ColourSettings& blue = colour_settings[2];
  // Both flags are global, so they are cleared for a known start and again at the end for the
  // tests that follow.
  blue.blue_chorus = blue.blue_rich = false;
  const BlueWaves& w = s.blue.waves();
  float ph[3] = {0, 100, 0};
  s.blue.next_sample(10, ph);
  EXPECT_EQ(s.blue.output, w.smooth[10]);
  blue.blue_rich = true;
  s.blue.next_sample(10, ph);
  // The phase carries on from the previous call: 10, then 20, then 30 below, while the flags
  // change in between.
  EXPECT_EQ(s.blue.output, s.blue.waves().rich[20]);
  blue.blue_chorus = true;
  s.blue.next_sample(10, ph);
  // The chorus copy runs backwards, half a hertz apart.
  EXPECT_FLOAT_EQ(ph[1], 100 - 10 - 0.5f * 256 / 44100);
  // ph[1] stood still at 100 while the chorus was off. One step takes it to about 89.997, so the
  // copy is read at entry 89 and subtracted from entry 30.
  EXPECT_EQ(s.blue.output, s.blue.waves().rich[30] - s.blue.waves().rich[int(ph[1])]);
  blue.blue_chorus = blue.blue_rich = false;
}

TEST(Instruments, BlueLowpassRebuildsTheSmoothedAndRichWaves) {
  InstrumentSet s;
  const float* b = instr_tables().blue;
  for (int pos = 0; pos < 5; ++pos) {
    s.blue.set_lowpass(pos);
    int w = lowpass_widths[pos];
    EXPECT_EQ(s.blue.width, w);
    const BlueWaves& bw = s.blue.waves();
    for (int i : {0, 5, 100, 300, 511}) {
      // Adding 512 before the modulo keeps the left neighbour's index from going negative: for i =
      // 0 and w = 80 it is 432.
      float sm = (b[(i - w + 512) % 512] + b[i] + b[(i + w) % 512]) / 3;
      EXPECT_FLOAT_EQ(bw.smooth[i], sm) << pos << " " << i;
      // The second and third terms step through the smoothed wave at double and triple speed,
      // wrapped: i = 300 reads entries 300, 88 and 388.
      EXPECT_FLOAT_EQ(bw.rich[i],
                      0.7f * (bw.smooth[i] + bw.smooth[2 * i % 512] - bw.smooth[3 * i % 512]));
    }
  }
  s.blue.set_lowpass(9);
  EXPECT_EQ(s.blue.width, 80);
}

TEST(Instruments, SettersTakeTheirTables) {
  InstrumentSet s;
  // For the ratio, -1 is a real position meaning 0.5 and is not clamped to 0. The flag doubles
  // factor at this ratio but leaves it at 1 for ratio 8.
  s.black.set_ratio(-1, true);
  EXPECT_FLOAT_EQ(s.black.ratio, 0.5f);
  EXPECT_EQ(s.black.factor, 2);
  s.black.set_ratio(-1, false);
  EXPECT_EQ(s.black.factor, 1);
  s.black.set_ratio(7, true);
  EXPECT_FLOAT_EQ(s.black.ratio, 8.0f);
  EXPECT_EQ(s.black.factor, 1);
  s.black.set_index(7);
  EXPECT_FLOAT_EQ(s.black.index, 10.0f / 512);
  s.black.set_modmod(0, 3);
  EXPECT_FALSE(s.black.modmod);
  s.black.set_modmod(5, 3);
  EXPECT_TRUE(s.black.modmod);
  EXPECT_FLOAT_EQ(s.black.mm_depth, 0.8f);
  EXPECT_FLOAT_EQ(s.black.mm_freq, 10.0f);
  s.black.set_detune(4);
  EXPECT_FLOAT_EQ(s.black.detune, 10.0f * 256 / 44100);
  {
    RateGuard rg(48000);
    // The detune is stored in table entries per sample, not in Hz, so a new rate has to be
    // followed by rate_changed(): 10 Hz is 0.0580 at 44100 and 0.0533 at 48000.
    s.black.rate_changed();
    EXPECT_FLOAT_EQ(s.black.detune, 10.0f * 256 / 48000);
  }
  s.green.set_ratio(1, 2);
  EXPECT_FLOAT_EQ(s.green.ratio, 2.002f);
  s.red.set_start_amp(3);
  EXPECT_FLOAT_EQ(s.red.attack_tab[0].gain, 1.5f);
  EXPECT_FLOAT_EQ(s.red.attack_tab[2].gain, 1.3f);
  EXPECT_FLOAT_EQ(s.red.attack_tab[3].gain, 1.0f);
  const int start[5] = {3, 0, 0, 1, 2};
  s.purple.set_startup_harm(start);
  EXPECT_FLOAT_EQ(s.purple.start_amp[0], 1.0f);
  EXPECT_FLOAT_EQ(s.purple.start_amp[3], 0.25f);
  s.red.set_decay(5);
  EXPECT_EQ(s.red.decay, 40);
  s.red.set_attack(3);
  EXPECT_EQ(s.red.attack, 5);
  s.blue.set_dur_limit(3);
  EXPECT_EQ(s.blue.note_limit, 4);
  // Positions from outside are clamped to their tables.
  const int wild[5] = {-4, 9, 3, 100, -1};
  s.purple.set_sustain_harm(wild);
  EXPECT_FLOAT_EQ(s.purple.sus_amp[0], 0.0f);
  EXPECT_FLOAT_EQ(s.purple.sus_amp[1], 1.0f);
  s.black.set_ratio(40, false);
  EXPECT_FLOAT_EQ(s.black.ratio, 8.0f);
  s.black.set_index(-2);
  EXPECT_FLOAT_EQ(s.black.index, 0.0f);
  s.red.set_decay(-1);
  EXPECT_EQ(s.red.decay, 1);
  s.blue.set_dur_limit(12);
  EXPECT_EQ(s.blue.note_limit, 8);
  s.red.set_location(9);
  EXPECT_EQ(s.red.location, 4);
  s.red.set_start_wave(5, 5);
  EXPECT_EQ(s.red.start_wave, warped_wave(5, 4));
}

// At the extremes of every setting, of the pitch range and of the rate, every
// phase stays in its table and every value stays finite and bounded.
TEST(Instruments, ExtremesStayInTheirTables) {
  const float nominal[] = {0.0f, 49.0f, 3951.2f, 4186.4f};
  const int rates[] = {8000, 44100, 96000};
  for (int rate : rates) {
    RateGuard rg(rate);
    for (float f : nominal) {
      InstrumentSet s;
      s.black.set_ratio(7, false);
      s.black.set_index(7);
      s.black.set_modmod(5, 3);
      s.black.set_detune(5);
      s.brown.set_ratio(-1, true);
      s.brown.set_index(7);
      s.brown.set_modmod(5, 0);
      s.red.set_tone(1);
      s.red.set_start_wave(5, 4);
      s.green.set_ratio(3, 3);
      s.purple.set_sound(3);
      colour_settings[2].blue_chorus = colour_settings[2].blue_rich = true;
      Instrument* all[] = {&s.black, &s.brown, &s.red, &s.green, &s.blue, &s.purple};
      // At 8000 Hz the top pitch gives about 134 entries per sample. A modulator at ratio 8 then
      // moves about 1072, more than two tables, so taking off 512 once would not bring the phase
      // back.
      float incr = f * 256 / float(rate);
      for (Instrument* in : all) {
        float ph[3] = {0, 300, 300};
        for (int i = 0; i < 20000; ++i) {
          in->next_sample(incr, ph);
          // A NaN phase fails this too, as it compares false with both bounds. The assertion ends
          // the test at the first bad sample instead of reporting thousands.
          for (float p : ph) ASSERT_TRUE(p >= 0 && p < 512) << p << " rate " << rate << " f " << f;
          float v = in->sustain_value();
          ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= 6) << v;
          // The attack points are read as well because some follow sources that the sustain value
          // does not show, such as red's start wave.
          for (int k = 0; k < 4; ++k) ASSERT_LE(std::fabs(in->attack_tab[k].value()), 6.0f);
        }
      }
      colour_settings[2].blue_chorus = colour_settings[2].blue_rich = false;
    }
  }
  // Even a broken increment leaves the phases usable.
  InstrumentSet s;
  float ph[3] = {0, 0, 0};
  // The phases are carried from one bad increment to the next, so each must also leave a state
  // from which the next call can go on.
  for (float bad : {1e30f, -1e30f, std::nanf("")}) {
    s.black.next_sample(bad, ph);
    for (float p : ph) EXPECT_TRUE(p >= 0 && p < 512) << p;
  }
}

}  // namespace

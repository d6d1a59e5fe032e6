// Pitch accuracy on recordings synthesised by sox.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/capture.h"
#include "tests/tonescan/analysis/recording.h"
#include "tonescan/score_out.h"

namespace {

std::string hz(double f) { return std::to_string(f); }
// Equal temperament from A4: 69 gives 440 Hz, and 57, an octave lower, gives 220 Hz.
double midi_hz(int m) { return 440.0 * std::pow(2.0, (m - 69) / 12.0); }

// Every frame of path analysed with N gives expected (0 = no pitch).
::testing::AssertionResult all_frames(const std::string& path, int n, int expected, char ch = 0) {
  WaveAnalysis wa;
  wa.win = n;
  wa.ch = ch;
  if (!analyse_path(wa, path)) return ::testing::AssertionFailure() << "not analysed: " << path;
  std::vector<int> got = frame_pitches(wa);
  // Without this test an analysis that yields no frames would pass, since the loop below would
  // have nothing to compare.
  if (got.empty()) return ::testing::AssertionFailure() << "no frames";
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != expected)
      return ::testing::AssertionFailure() << "frame " << i << " of " << got.size() << ": " << got[i] << ", expected "
                                           << expected;
  return ::testing::AssertionSuccess();
}

struct Accuracy : ::testing::Test {
  TempDir dir;
  // The name becomes the file name in the test's own folder, so two tones that are needed together
  // must have different names.
  std::string tone(const std::string& name, std::vector<std::string> sound) {
    return synth(dir.file(name + ".wav"), sound);
  }
};

TEST_F(Accuracy, SineAtEveryMidiNumberGivesThatNumber) {
  for (int m = 40; m <= 100; ++m) {
    std::string path = tone(std::string("s").append(std::to_string(m)), {"0.6", "sine", hz(midi_hz(m))});
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(all_frames(path, 8192, m)) << "MIDI " << m << " at N 8192";
    // A bin is 44100 / 2048 = 21.5 Hz wide here but 5.4 Hz at N 8192. At MIDI 55, 196 Hz, the next
    // semitone is less than 12 Hz away; lower notes are checked with the long window only.
    if (m >= 55) {
      EXPECT_TRUE(all_frames(path, 2048, m)) << "MIDI " << m << " at N 2048";
    }
  }
}

struct ToneCase {
  std::vector<std::string> sound;
  int midinr;
};

TEST_F(Accuracy, HarmonicTonesGiveTheirFundamental) {
  // A sawtooth holds all harmonics and a square wave only the odd ones, so 110 Hz brings 220 and
  // 330 Hz in the first case but 330 and 550 Hz in the second. An overtone taken for the pitch
  // would give a higher number than the one listed.
  const ToneCase cases[] = {
      {{"1", "sawtooth", "110"}, 45}, {{"1", "sawtooth", "196"}, 55}, {{"1", "sawtooth", "330"}, 64},
      {{"1", "square", "110"}, 45},   {{"1", "square", "262"}, 60},   {{"1", "square", "440"}, 69},
  };
  int i = 0;
  for (const ToneCase& c : cases) {
    std::string path = tone(std::string("h").append(std::to_string(i++)), c.sound);
    EXPECT_TRUE(all_frames(path, 2048, c.midinr)) << c.sound[1] << " " << c.sound[2];
  }
}

TEST_F(Accuracy, ToneWithoutFundamentalGivesTheFundamental) {
  struct Case {
    double f0;
    std::vector<int> harmonics;
    int midinr;
  };
  // The first case sounds at 220, 330 and 440 Hz. Nothing is present at 110 Hz, yet that is their
  // common fundamental, MIDI 45.
  const Case cases[] = {{110, {2, 3, 4}, 45}, {146.83, {2, 3}, 50}, {196, {2, 3, 4}, 55}};
  int i = 0;
  for (const Case& c : cases) {
    // With -m sox mixes the files into one; the path added after the harmonics is the last
    // argument and therefore the output.
    std::vector<std::string> mix{"-m"};
    for (int h : c.harmonics) mix.push_back(tone(std::string("p").append(std::to_string(i)).append("_").append(std::to_string(h)),
                                                 {"1", "sine", hz(c.f0 * h)}));
    std::string path = dir.file("missing" + std::to_string(i++) + ".wav");
    mix.push_back(path);
    ASSERT_TRUE(sox(mix));
    EXPECT_TRUE(all_frames(path, 2048, c.midinr)) << c.f0;
  }
}

TEST_F(Accuracy, SilenceAndLowNoiseGiveNoNotes) {
  std::string silence = dir.file("silence.wav");
  // No input file is read: the null input -n supplies silence, and trim cuts it to one second.
  ASSERT_TRUE(sox({"-n", "-r", "44100", "-b", "16", "-c", "1", silence, "trim", "0", "1"}));
  EXPECT_TRUE(all_frames(silence, 2048, 0));
  // Brown noise keeps its power in the lowest bins, so it must be lower to stay quiet.
  const std::pair<const char*, const char*> noises[] = {
      {"whitenoise", "0.03"}, {"pinknoise", "0.02"}, {"brownnoise", "0.005"}};
  // Both window sizes are tried, since the length of the window changes how the power of noise
  // spreads over the bins.
  for (auto [kind, vol] : noises) {
    std::string noise = tone(kind, {"1", kind, "vol", vol});
    EXPECT_TRUE(all_frames(noise, 2048, 0)) << kind;
    EXPECT_TRUE(all_frames(noise, 8192, 0)) << kind;
  }
}

TEST_F(Accuracy, ToneWithGapGivesTwoNotes) {
  // The tone is 22050 samples long and the gap 6615. The same file is used on both sides of the
  // gap, so pitch and loudness cannot tell the notes apart; only the silence can.
  std::string a = tone("a", {"0.5", "sine", "440"});
  std::string gap = dir.file("gap.wav");
  ASSERT_TRUE(sox({"-n", "-r", "44100", "-b", "16", "-c", "1", gap, "trim", "0", "0.15"}));
  std::string both = dir.file("both.wav");
  ASSERT_TRUE(sox({a, gap, a, both}));
  WaveAnalysis wa;
  ASSERT_TRUE(analyse_path(wa, both));
  std::string out = dir.file("fft.sco");
  ASSERT_TRUE(write_score_file(wa, out.c_str()));
  // Frames 22..25 lie in the gap: A4 over frames 0..21 (22 / 6 -> 4 units)
  // and again from frame 26 (26 / 6 -> unit 4) to the end, frame 48.
  EXPECT_EQ(read_file(out), "4m8\n7m0e0g0k0 \"fft-tune\" 2L22N0d4i0s0c0g0 2L22N4d4i0s0c0g0 ");
}

TEST_F(Accuracy, StereoChannelsAreAnalysedApartOrAdded) {
  // 440 Hz is MIDI 69, and 659.26 Hz is 76, seven semitones higher. The 220 Hz expected for the
  // sum is MIDI 57, below both.
  std::string left = tone("left", {"1", "sine", "440"});
  std::string right = tone("right", {"1", "sine", "659.26"});
  std::string st = dir.file("stereo.wav");
  // -M puts each mono file into a channel of its own, in the order given, whereas -m would add
  // them into one.
  ASSERT_TRUE(sox({"-M", left, right, st}));
  // The first sample of a pair is the left side; both channels add their
  // spectra, and 440 Hz with 660 Hz is heard as the fifth above 220 Hz.
  EXPECT_TRUE(all_frames(st, 2048, 69, 'L'));
  EXPECT_TRUE(all_frames(st, 2048, 76, 'R'));
  EXPECT_TRUE(all_frames(st, 2048, 57));
}

}  // namespace

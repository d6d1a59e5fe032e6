/*
 * Checks how analysis settings are saved to a .tsq file and read back. Reading takes two passes:
 * read_settings takes the plain values, then, once the frame results exist, read_settings_pass2
 * takes the hand assignments, which are checked against the number of frames. Between the passes
 * wa.settings_in holds the open file. The fixture's Alerts object collects the messages, so tests
 * compare both the resulting values and the exact texts, and clear it between steps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/tonescan/analysis/recording.h"
#include "tonescan/score_out.h"
#include "tonescan/settings_file.h"

namespace {

using Lines = std::vector<std::string>;

struct Settings : ::testing::Test {
  TempDir dir;
  Alerts alerts;
  WaveAnalysis wa;
  void SetUp() override { name("x.wav"); }
  // Sets both names together, since the wave_file entry in the settings is compared with
  // wa.wave_file. Only the settings file gets a path in the temp directory; most tests need no
  // recording.
  void name(const std::string& wave) {
    wa.wave_file = wave;
    wa.settings_file = dir.file(wave + ".tsq");
  }
  void write(const std::string& text) { write_file(wa.settings_file, text); }
  std::string tsq() const { return wa.settings_file; }
  // Both passes over a file with frames frame results.
  void read_both(int frames) {
    // The order matters: the results must have their final size before the second pass, which
    // stores assignments by frame index and refuses an index outside them.
    read_settings(wa);
    wa.results.assign(frames, FrameResult{});
    read_settings_pass2(wa);
  }
};

TEST_F(Settings, WrittenLayout) {
  wa.win = 4096;
  wa.min = 40;
  wa.max = 100;
  wa.ch = 'L';
  // 47.25 is exact in binary, so printing one decimal is a tie and goes to the even digit: 47.2.
  wa.c = 47.25f;
  wa.th = 0.125f;
  wa.dur = 2;
  wa.signs = 2;
  wa.es = true;
  wa.results.assign(5, FrameResult{});
  wa.results[1].assigned = true;
  wa.results[1].midinr = 69;
  wa.results[1].assigned_pos = 20.43f;
  // An assigned frame without a pitch is still saved, as 4:0,0.0, so the decision that it has none
  // is kept.
  wa.results[4].assigned = true;  // no pitch
  ASSERT_TRUE(save_settings(wa));
  EXPECT_EQ(read_file(tsq()),
            "wave_file = x.wav\nwin = 4096\nmin = 40\nmax = 100\nch = L\nc = 47.2\nth = 0.125\ndur = 2.000\n"
            "signs = 2\nes = 1\nassigned_freq = 1:69,20.4 4:0,0.0\n");
  wa.ch = 0;
  wa.results.clear();
  ASSERT_TRUE(save_settings(wa));
  std::string text = read_file(tsq());
  // With ch 0 a zero byte is written after "ch = ". The length of 12 is needed because a plain C
  // string would end at that byte.
  EXPECT_NE(text.find(std::string("\nch = \0\nc = ", 12)), std::string::npos);
  EXPECT_TRUE(alerts.lines().empty());
}

TEST_F(Settings, ReadBackDecidesOverTheCommandLine) {
  WaveAnalysis saved;
  saved.wave_file = wa.wave_file;
  saved.settings_file = wa.settings_file;
  saved.win = 4096;
  saved.min = 40;
  saved.max = 90;
  saved.c = 50;
  saved.th = 0.3f;
  saved.dur = 1.5f;
  saved.signs = 1;
  saved.es = true;
  saved.ch = 'R';
  saved.results.assign(10, FrameResult{});
  saved.results[3].assigned = true;
  saved.results[3].midinr = 72;
  saved.results[3].assigned_pos = 24.5f;
  ASSERT_TRUE(save_settings(saved));

  wa.win = 1024;
  // The file wins over the command line, and since options were given, the user is told about the
  // changes listed below. min, max and signs change as well but bring no message.
  wa.options_given = true;
  read_both(10);
  EXPECT_EQ(wa.win, 4096);
  EXPECT_EQ(wa.min, 40);
  EXPECT_EQ(wa.max, 90);
  EXPECT_FLOAT_EQ(wa.c, 50);
  EXPECT_FLOAT_EQ(wa.th, 0.3f);
  EXPECT_FLOAT_EQ(wa.dur, 1.5f);
  EXPECT_EQ(wa.signs, 1);
  EXPECT_TRUE(wa.es);
  EXPECT_EQ(wa.ch, 'R');
  EXPECT_TRUE(wa.results[3].assigned);
  EXPECT_EQ(wa.results[3].midinr, 72);
  EXPECT_FLOAT_EQ(wa.results[3].assigned_pos, 24.5f);
  EXPECT_FALSE(wa.results[2].assigned);
  const std::string f = tsq();
  EXPECT_EQ(alerts.lines(), (Lines{f + ": -win parameter set to 4096", f + ": -ch parameter set to R",
                                 f + ": -th parameter set to 0.300", f + ": -dur parameter set to 1.500",
                                 f + ": -es set to 1"}));
  EXPECT_EQ(wa.settings_in, nullptr);
}

TEST_F(Settings, SameValuesAndNoOptionsGiveNoMessages) {
  // 0.2001 differs from the default 0.2 by 0.05 %, so it counts as the same and the old value
  // stays. The empty ch and assigned_freq entries are valid.
  write("wave_file = x.wav\nwin = 4096\nth = 0.2001\nch = \nes = 0\nassigned_freq =\n");
  read_both(3);
  EXPECT_EQ(wa.win, 4096);
  EXPECT_FLOAT_EQ(wa.th, 0.2f);  // within 0.1 %
  EXPECT_TRUE(alerts.lines().empty());
}

TEST_F(Settings, ZeroByteChannelReadsAsBothChannels) {
  // Starting from 'L' shows that the 0 expected below was really read.
  wa.ch = 'L';
  // The explicit length carries the zero byte into the string; the 40 bytes reach up to the last
  // equals sign.
  write(std::string("wave_file = x.wav\nch = \0\nassigned_freq =\n", 40));
  read_both(1);
  EXPECT_EQ(wa.ch, 0);
}

TEST_F(Settings, ProblemsStopReadingAndKeepWhatWasRead) {
  struct Case {
    std::string text;
    Lines messages;
    int win;
  };
  // In the first case 4096 stays because reading stops at the foreign wave name, before win = 512.
  // The third has no assigned_freq entry, so the end of the file is met as an empty keyword. The
  // fourth shows that blanks around "=", a line for each entry and a wave_file entry are all
  // optional.
  const Case cases[] = {
      {"win = 4096\nwave_file = other.wav\nwin = 512\n",
       {"error: wave file mismatch in config file", "config file error"}, 4096},
      {"win = 4096\nwindow = 512\n", {"unknown keyword 'window' in config file", "config file error"}, 4096},
      {"wave_file = x.wav\nwin = 8192\n", {"unknown keyword '' in config file", "config file error"}, 8192},
      {"win=512 assigned_freq = 0:60,5.0\n", {}, 512},
  };
  for (const Case& c : cases) {
    alerts.clear();
    // Reset so that a value from the case before can't pass for one read now.
    wa.win = 0;
    write(c.text);
    read_both(1);
    EXPECT_EQ(alerts.lines(), c.messages) << c.text;
    EXPECT_EQ(wa.win, c.win) << c.text;
  }
}

TEST_F(Settings, WaveNameWithBlanksMatches) {
  name("my song.wav");
  // The wave name has to be read up to the end of the line; stopping at the first blank would give
  // "my" and a mismatch.
  write("wave_file = my song.wav\nwin = 512\nassigned_freq =\n");
  read_both(1);
  EXPECT_TRUE(alerts.lines().empty());
  EXPECT_EQ(wa.win, 512);
}

TEST_F(Settings, BadValuesAreReportedAndIgnored) {
  // A bad value doesn't end the reading, unlike an unknown keyword: all ten are reported in file
  // order. 99999999999 doesn't fit a 32-bit int, and nan and inf are valid text for a float, so
  // both need checks of their own.
  write("wave_file = x.wav\nwin = 1000\nwin = 99999999999\nth = nan\nth = 0.01\ndur = 0\nmin = 101\nmax = -1\n"
        "c = inf\nsigns = 3\nch = X\nassigned_freq =\n");
  read_both(1);
  EXPECT_EQ(alerts.lines(),
            (Lines{"bad value win = 1000 in config file", "bad value win = 99999999999 in config file",
                   "bad value th = nan in config file", "bad value th = 0.01 in config file",
                   "bad value dur = 0 in config file", "bad value min = 101 in config file",
                   "bad value max = -1 in config file", "bad value c = inf in config file",
                   "bad value signs = 3 in config file", "bad value ch = X in config file"}));
  WaveAnalysis defaults;
  EXPECT_EQ(wa.win, 0);
  EXPECT_FLOAT_EQ(wa.th, defaults.th);
  EXPECT_FLOAT_EQ(wa.dur, defaults.dur);
  EXPECT_FLOAT_EQ(wa.c, defaults.c);
  EXPECT_EQ(wa.min, 0);
  EXPECT_EQ(wa.max, 0);
  EXPECT_EQ(wa.signs, 0);
  EXPECT_EQ(wa.ch, 0);
}

TEST_F(Settings, AssignmentsOutsideTheFramesOrRangesAreIgnored) {
  // The file has no win entry, so it is set here; position 1025.0 is then past 1024, half the
  // window.
  wa.win = 2048;
  write("wave_file = x.wav\nassigned_freq = 0:60,5.5 7:61,6.0 -1:62,7.0 2:128,8.0 2:-1,8.0 2:50,1025.0 "
        "2:50,nan 99999999999:1,1.0 3:64,9.0 4:x 4:65,10.0\n");
  read_both(5);
  EXPECT_EQ(alerts.lines(), (Lines{"array index=7 (expected 0 - 4)", "array index=-1 (expected 0 - 4)",
                                 "bad assigned_freq entry 2:128,8.0 in config file",
                                 "bad assigned_freq entry 2:-1,8.0 in config file",
                                 "bad assigned_freq entry 2:50,1025.0 in config file",
                                 "bad assigned_freq entry 2:50,nan in config file",
                                 "array index=99999999999 (expected 0 - 4)"}));
  std::vector<int> assigned;
  // Packs frame and pitch into one number: frame 3 with MIDI 64 gives 3064. Frame 2 is missing
  // because its four entries were all refused.
  for (int i = 0; i < 5; ++i)
    if (wa.results[i].assigned) assigned.push_back(i * 1000 + wa.results[i].midinr);
  EXPECT_EQ(assigned, (std::vector<int>{60, 3064}));  // reading stops at "4:x"
}

TEST_F(Settings, MissingOrUnwritableFile) {
  read_settings(wa);
  EXPECT_EQ(alerts.lines(), Lines{"warning: config file " + tsq() + " not found"});
  alerts.clear();
  wa.settings_file = dir.file("absent/x.wav.tsq");
  EXPECT_FALSE(save_settings(wa));
  EXPECT_EQ(alerts.lines(), Lines{"config file " + wa.settings_file + " not written: No such file or directory"});
}

TEST_F(Settings, APipeOrEndlessFileIsNotReadAndAFullDiskKeepsTheOldFile) {
  ASSERT_EQ(mkfifo(tsq().c_str(), 0644), 0);
  read_settings(wa);  // answered at once, no writer needed
  EXPECT_EQ(alerts.lines(), Lines{"'" + tsq() + "' is not a regular file: not read"});
  // Frees the name for the symlink. The later remove matters more: without it write() would follow
  // the link into /dev/zero.
  std::remove(tsq().c_str());
  ASSERT_EQ(symlink("/dev/zero", tsq().c_str()), 0);
  alerts.clear();
  read_settings(wa);
  EXPECT_EQ(alerts.lines(), Lines{"'" + tsq() + "' is not a regular file: not read"});
  EXPECT_EQ(wa.settings_in, nullptr);
  std::remove(tsq().c_str());
  write("wave_file = x.wav\n");
  alerts.clear();
  wa.results.assign(2000, FrameResult{});
  // Each entry takes at least 8 bytes, such as "0:0,0.0 ", so 2000 of them can't fit into 1024.
  for (FrameResult& r : wa.results) r.assigned = true;  // a long assignment list
  {
    FileSizeLimit limit(1024);
    EXPECT_FALSE(save_settings(wa));
  }
  EXPECT_EQ(alerts.lines(), Lines{"config file " + tsq() + " not written: File too large"});
  EXPECT_EQ(read_file(tsq()), "wave_file = x.wav\n");
}

TEST_F(Settings, LongWaveNameNeverMakesTheSettingsOverwriteIt) {
  // With the directory in front the path is longer than 100 characters. If the settings name were
  // cut at such a length, it would lose ".tsq" and name the recording itself.
  std::string wave = dir.file(std::string(99, 'w'));
  ASSERT_GT(wave.size(), 100u);
  wa.wave_file = wave;
  wa.settings_file = wave + ".tsq";
  write_file(wave, "RIFF");
  ASSERT_TRUE(save_settings(wa));
  EXPECT_EQ(read_file(wave), "RIFF");
  // rfind with position 0 looks at the start only, so this tests that the file begins with the
  // full name.
  EXPECT_EQ(read_file(wave + ".tsq").rfind("wave_file = " + wave + "\n", 0), 0u);
}

TEST_F(Settings, HandAssignmentsSurviveTheAnalysisAndSplitTheNotes) {
  std::string wave = synth(dir.file("a4.wav"), {"1", "sine", "440"});
  ASSERT_FALSE(wave.empty());
  wa.wave_file = wave;
  wa.settings_file = wave + ".tsq";
  write("wave_file = " + wave + "\nwin = 2048\nassigned_freq = 12:72,24.5 13:72,24.5 50:60,1.0\n");
  read_settings(wa);
  // The file must still be open here, because the assignments are read during the analysis, when
  // the number of frames is known.
  ASSERT_NE(wa.settings_in, nullptr);
  ASSERT_TRUE(analyse_path(wa, wave));
  EXPECT_EQ(alerts.lines(), Lines{"array index=50 (expected 0 - 41)"});
  // One second at win 2048 gives 42 frames, so index 50 is refused. The sound is 69 throughout;
  // frames 12 and 13 must keep the assigned 72 although they are analysed too.
  std::vector<int> want(42, 69);
  want[12] = want[13] = 72;
  EXPECT_EQ(frame_pitches(wa), want);
  EXPECT_TRUE(wa.results[12].analysed);
  std::string out = dir.file("fft.sco");
  ASSERT_TRUE(write_score_file(wa, out.c_str()));
  // Frames 0..11 (2 units), 12..13 (0 units: dropped), 14..41 (28 / 6 -> 5 units from unit 2).
  EXPECT_EQ(read_file(out), "4m8\n7m0e0g0k0 \"fft-tune\" 2L22N0d2i0s0c0g0 2L22N2d5i0s0c0g0 ");
}

}  // namespace

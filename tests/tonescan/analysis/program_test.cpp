// The -nogui flow of the tonescan program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/tonescan/analysis/recording.h"

namespace {

// LIRN_BIN_DIR has to be a string literal, because it is joined with "/tonescan" at compile time.
const std::string tonescan = LIRN_BIN_DIR "/tonescan";
// The score starts with this even when no note was found, so a test appends just the notes it
// expects.
const std::string header = "4m8\n7m0e0g0k0 \"fft-tune\" ";

// Each test has its own TempDir and the program runs inside it, so bare names such as "a4.wav"
// resolve there and an fft.sco from one test can't reach another. Runs within one test share the
// directory, and a later score replaces the earlier one.
struct Program : ::testing::Test {
  TempDir dir;
  // args is a copy, so putting the program's path in front of it leaves the caller's list alone.
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), tonescan);
    return run_program(dir.path, args);
  }
  std::string score() const { return read_file(dir.file("fft.sco")); }
  std::string tone(const std::string& name, std::vector<std::string> sound) {
    return synth(dir.file(name), sound);
  }
};

TEST_F(Program, OneSecondOfA4) {
  ASSERT_FALSE(tone("a4.wav", {"1", "sine", "440"}).empty());
  RunResult r = run({"-nogui", "a4.wav"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "42 FFT-samples (mono). Score file fft.sco created.\n");
  EXPECT_EQ(score(), header + "2L22N0d7i0s0c0g0 ");
  EXPECT_EQ(header.size(), 25u);
}

TEST_F(Program, OptionsShapeTheNotes) {
  ASSERT_FALSE(tone("a4.wav", {"1", "sine", "440"}).empty());
  ASSERT_FALSE(tone("bb4.wav", {"1", "sine", "466.16"}).empty());
  struct Case {
    std::vector<std::string> args;
    std::string notes;
  };
  const Case cases[] = {
      {{"-es", "a4.wav"}, "2L22N0d42i0s0c0g0 "},
      {{"-dur", "2", "a4.wav"}, "2L22N0d14i0s0c0g0 "},
      {{"-win", "8192", "a4.wav"}, "2L22N0d6i0s0c0g0 "},  // 9 frames of 4/6 unit
      {{"-win", "512", "a4.wav"}, "2L22N0d7i0s0c0g0 "},
      {{"-c", "60", "a4.wav"}, "2L15N0d7i0s0c0g0 "},  // an octave up
      {{"bb4.wav"}, "2L21N0d7i2s0c0g0 "},
      {{"-signs", "hi", "bb4.wav"}, "2L22N0d7i1s0c0g0 "},
      {{"-signs", "lo", "bb4.wav"}, "2L21N0d7i2s0c0g0 "},
      {{"-min", "72", "a4.wav"}, ""},  // below the lowest fundamental: no peak
      {{"-max", "60", "a4.wav"}, ""},
      {{"-c", "100", "a4.wav"}, ""},   // 121 would be off the score's lines
      {{"-c", "-60", "a4.wav"}, ""},   // below MIDI 1
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-nogui"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    // A pitch outside the limits is not an error: the status stays 0 and the header is written
    // alone.
    EXPECT_EQ(score(), header + c.notes) << c.args[0];
  }
}

TEST_F(Program, StereoChannelsAndTheirNames) {
  // sox -M puts its first input on the left side.
  std::string left = tone("left.wav", {"1", "sine", "440"});
  std::string right = tone("right.wav", {"1", "sine", "659.26"});
  ASSERT_TRUE(sox({"-M", left, right, dir.file("st.wav")}));
  struct Case {
    std::vector<std::string> args;
    std::string out, notes;
  };
  const Case cases[] = {
      {{}, "stereo", "2L29N0d7i0s0c0g0 "},
      {{"-ch", "L"}, "stereo, left channel", "2L22N0d7i0s0c0g0 "},
      {{"-ch", "R"}, "stereo, right channel", "2L18N0d7i0s0c0g0 "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-nogui", "st.wav"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = run(args);
    EXPECT_EQ(r.out, "42 FFT-samples (" + c.out + "). Score file fft.sco created.\n");
    EXPECT_EQ(score(), header + c.notes) << c.out;
  }
  // -ch on a mono file is ignored.
  RunResult r = run({"-nogui", "-ch", "L", "left.wav"});
  EXPECT_EQ(r.out, "42 FFT-samples (mono). Score file fft.sco created.\n");
}

// Lowest byte first; each cast keeps eight bits. 0x7FFFF000 becomes 00 F0 FF 7F.
std::string le32(unsigned v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST_F(Program, DataShorterThanTheHeaderSaysKeepsTheNotesFound) {
  // As sox leaves a header written to a pipe: data size 0x7FFFF000.
  std::string a4 = read_file(tone("a4.wav", {"1", "sine", "440"}));
  // The data chunk's size is at offset 40 of the 44-byte header; the samples after it stay as they
  // were.
  write_file(dir.file("pipe.wav"), a4.replace(40, 4, le32(0x7FFFF000)));
  RunResult r = run({"-nogui", "pipe.wav"});
  EXPECT_EQ(r.status, 0);
  // The first line is worked out from the header: 2147479552 bytes are 1073739776 samples, and
  // 1073739776 / 1024 - 1 = 1048573. The last line counts the frames the data really held.
  EXPECT_EQ(r.out,
            "size=2147479552 fft-samples=1048573\nwave data less then expected\n"
            "42 FFT-samples (mono). Score file fft.sco created.\n");
  EXPECT_EQ(score(), header + "2L22N0d7i0s0c0g0 ");
}

TEST_F(Program, RecordingShorterThanOneWindowIsOneFrame) {
  ASSERT_FALSE(tone("short.wav", {"0.03", "sine", "440"}).empty());  // 1323 samples
  // Without -es the single frame would be 1/6 unit, which rounds to 0 and leaves no note to
  // compare.
  RunResult r = run({"-nogui", "-es", "short.wav"});
  EXPECT_EQ(r.out, "1 FFT-samples (mono). Score file fft.sco created.\n");
  EXPECT_EQ(score(), header + "2L22N0d1i0s0c0g0 ");
}

TEST_F(Program, BadInputsEndWithStatusOne) {
  write_file(dir.file("8bit.wav"), wave_bytes(1, 44100, 8, std::vector<short>(100, 0)));
  write_file(dir.file("empty.wav"), wave_bytes(1, 44100, 16, {}));
  // Thirty bytes end inside the fmt chunk, before any data chunk.
  write_file(dir.file("cut.wav"), wave_bytes(1, 44100, 16, {1, 2}).substr(0, 30));
  struct Case {
    const char* file;
    std::string out;
  };
  const Case cases[] = {
      {"8bit.wav", "byte/sec = 44100, must be 2*44100\n"},
      {"empty.wav", "no samples\n"},
      {"cut.wav", "format error (nr 14) in wave file\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run({"-nogui", c.file});
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, c.out);
    // The cases share one directory that starts without fft.sco, so a score left by any refused
    // input would show here.
    EXPECT_NE(access(dir.file("fft.sco").c_str(), F_OK), 0) << c.file;
  }
}

TEST_F(Program, TheScoreFileIsNeverItsOwnInput) {
  const std::string wave = read_file(tone("tone.wav", {"0.2", "sine", "440"}));
  ASSERT_FALSE(wave.empty());
  // This is a valid recording under the score's name: if it were accepted, the run would overwrite
  // its own input.
  write_file(dir.file("fft.sco"), wave);
  ASSERT_EQ(symlink("fft.sco", dir.file("soft.wav").c_str()), 0);
  ASSERT_EQ(link(dir.file("fft.sco").c_str(), dir.file("hard.wav").c_str()), 0);
  // Comparing names can't catch the two links; that takes a comparison of the files they lead to.
  for (const char* name : {"fft.sco", "./fft.sco", "soft.wav", "hard.wav"}) {
    RunResult r = run({"-nogui", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, std::string("Error: input file ") + name + " is the score file fft.sco: please rename it\n");
    EXPECT_EQ(read_file(dir.file("fft.sco")), wave) << name;
  }
}

TEST_F(Program, UnwritableScoreFileIsAnError) {
  ASSERT_FALSE(tone("a4.wav", {"0.2", "sine", "440"}).empty());
  // A directory blocks the name for every user, root included, which file permissions would not.
  ASSERT_EQ(mkdir(dir.file("fft.sco").c_str(), 0755), 0);
  RunResult r = run({"-nogui", "a4.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error: Could not open file fft.sco: not a regular file\n");
}

// Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends, so the file
// type has to be checked before any reading or the run would hang.
TEST_F(Program, APipeOrEndlessWaveFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(dir.file("p.wav").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("z.wav").c_str()), 0);
  for (const std::string name : {"p.wav", "z.wav"}) {
    for (const char* mode : {"-nogui", "-db"}) {  // the window's run reads the header first too
      RunResult r = run({mode, name});
      EXPECT_EQ(r.status, 1) << name;
      EXPECT_EQ(r.out, "Error: '" + name + "' is not a regular file: not read\n");
    }
  }
  EXPECT_NE(access(dir.file("fft.sco").c_str(), F_OK), 0);
}

TEST_F(Program, AScoreFilePastAFileSizeLimitKeepsTheEarlierOne) {
  ASSERT_FALSE(tone("a4.wav", {"1", "sine", "440"}).empty());
  write_file(dir.file("fft.sco"), "earlier");
  // The score needs 25 + 17 = 42 bytes, so at a limit of 30 the header fits and the note doesn't.
  RunResult r = run_program(dir.path, {tonescan, "-nogui", "a4.wav"}, 30);  // the header alone is 25 bytes
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error: fft.sco not written: File too large\n");
  EXPECT_EQ(score(), "earlier");
}

TEST_F(Program, NoguiNeverTouchesTheSettingsFile) {
  ASSERT_FALSE(tone("a4.wav", {"0.5", "sine", "440"}).empty());
  // If these settings were read, win = 512 would give 85 frames instead of the 20 expected below.
  const std::string settings = "wave_file = other.wav\nwin = 512\nbogus\n";
  write_file(dir.file("a4.wav.tsq"), settings);
  RunResult r = run({"-nogui", "a4.wav"});
  EXPECT_EQ(r.out, "20 FFT-samples (mono). Score file fft.sco created.\n");
  EXPECT_EQ(read_file(dir.file("a4.wav.tsq")), settings);
}

TEST_F(Program, DebugTracesPeaksAndSegmentation) {
  ASSERT_FALSE(tone("a4.wav", {"0.1", "sine", "440"}).empty());
  RunResult r = run({"-nogui", "-db", "a4.wav"});
  EXPECT_EQ(r.status, 0);
  // One bin is 44100 / 2048 = 21.53 Hz wide, so 440 Hz is at 20.43: the peak is in bin 20 and is
  // refined to 20.4.
  EXPECT_NE(r.out.find("called=0 i=20 toploc[0]=20."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("freq=20.4 midinr=69\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mnr=69 the_mnr=0 time=0 st_t=0 dur=0 n_o=0\n"), std::string::npos) << r.out;
}

}  // namespace

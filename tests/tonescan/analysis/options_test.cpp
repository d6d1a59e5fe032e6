/*
 * Tests the command line of tonescan in two ways. Error messages, help and exit status are checked
 * by running the real program in a temporary folder and comparing what it prints. Accepted values
 * are checked by calling parse_args in the test process and looking at the fields of the
 * WaveAnalysis it filled. The first way shows what a user sees, the second what the analysis
 * receives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tonescan/options.h"

namespace {

const std::string tonescan = LIRN_BIN_DIR "/tonescan";

RunResult run(const std::string& dir, std::vector<std::string> args) {
  // args is the function's own copy, so the program path can be put in front without changing the
  // caller's table.
  args.insert(args.begin(), tonescan);
  return run_program(dir, args);
}

TEST(Options, ErrorsGiveTheirMessageAndStatusOne) {
  TempDir dir;
  // The file exists, though empty, so a case that names it cannot fail merely because it is
  // missing.
  write_file(dir.file("x.wav"), "");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The very large numbers check that values are clamped and do not wrap. Cut to 32 bits,
  // -4294965248 would become 2048 and 4294967424 would become 128, both of which look acceptable.
  // The nan cases matter because a comparison with nan is false, so a test for too small or too
  // large alone would let it pass.
  const Case cases[] = {
      {{}, "no wave file (use -h for help)"},
      {{"-nogui"}, "no wave file (use -h for help)"},
      {{"-gui", "x.wav"}, "option -gui is deprecated"},
      {{"x.wav", "-win"}, "-win parameter missing"},
      {{"-win", "499", "x.wav"}, "-win option = 499, expected 512 - 8192"},
      {{"-win", "9000", "x.wav"}, "-win option = 9000, expected 512 - 8192"},
      {{"-win", "abc", "x.wav"}, "-win option = 0, expected 512 - 8192"},
      {{"-win", "99999999999999999999", "x.wav"}, "-win option = 2147483647, expected 512 - 8192"},
      {{"-win", "-4294965248", "x.wav"}, "-win option = -2147483648, expected 512 - 8192"},
      {{"x.wav", "-min"}, "-min parameter missing"},
      {{"-min", "101", "x.wav"}, "-min value out-of-range"},
      {{"-min", "-1", "x.wav"}, "-min value out-of-range"},
      {{"x.wav", "-max"}, "-max parameter missing"},
      {{"-max", "129", "x.wav"}, "-max value out-of-range"},
      {{"-max", "4294967424", "x.wav"}, "-max value out-of-range"},
      {{"x.wav", "-ch"}, "-ch parameter missing"},
      {{"-ch", "X", "x.wav"}, "-ch must be L or R"},
      {{"-ch", "", "x.wav"}, "-ch must be L or R"},
      {{"x.wav", "-c"}, "-c parameter missing"},
      {{"-c", "nan", "x.wav"}, "bad -c value"},
      {{"-c", "inf", "x.wav"}, "bad -c value"},
      {{"x.wav", "-th"}, "-th parameter missing"},
      {{"-th", "0.04", "x.wav"}, "bad -th value (expected 0.05 - 1.0)"},
      {{"-th", "1.01", "x.wav"}, "bad -th value (expected 0.05 - 1.0)"},
      {{"-th", "nan", "x.wav"}, "bad -th value (expected 0.05 - 1.0)"},
      {{"x.wav", "-dur"}, "-dur parameter missing"},
      {{"-dur", "200", "x.wav"}, "bad -dur value"},
      {{"-dur", "0.09", "x.wav"}, "bad -dur value"},
      {{"-dur", "NAN", "x.wav"}, "bad -dur value"},
      {{"x.wav", "-signs"}, "-signs parameter missing"},
      {{"-signs", "up", "x.wav"}, "bad -signs value"},
      {{"-nog", "x.wav"}, "Unexpected option -nog (use -h for help)"},
      {{"-nogui2", "x.wav"}, "Unexpected option -nogui2 (use -h for help)"},
      {{"-", "x.wav"}, "Unexpected option - (use -h for help)"},
      {{"-nogui", "missing.wav"}, "missing.wav not opened"},
  };
  for (const Case& c : cases) {
    RunResult r = run(dir.path, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    // The whole output is compared, so a second message or a usage text after the error would fail
    // too.
    EXPECT_EQ(r.out, "Error: " + c.message + "\n");
  }
}

TEST(Options, HelpPrintsUsageAndSucceeds) {
  TempDir dir;
  // The bad option after -h must not be reported: help ends the parsing.
  RunResult r = run(dir.path, {"-nogui", "-h", "-bad"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can only match at the start, so this asks whether the output begins with
  // the text.
  EXPECT_EQ(r.out.rfind("Tonescan - create Lirn scorefile from WAVE file (mono or stereo, 44.1 KHz)\nUsage:\n"
                        "  tonescan [options...] <wave file>\nOptions:\n  -h           : print usage info and exit\n",
                        0),
            0u);
  const std::string tail =
      "  -es          : use each sample:\n"
      "                 samples/note-duration factor such that each valid sample yields 1 note unit\n"
      "  -signs hi|lo : preference for sharp or flat accidentals in output score file\n"
      "Output file:\n  fft.sco\n";
  // This has to stop the test first, since the subtraction below would wrap round for a shorter
  // output.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  // The option lines in the middle are not compared; the count of line ends still notices one that
  // is added or lost.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 19);
}

TEST(Options, WindowFlowReportsAMissingWaveFileOnTheTerminal) {
  TempDir dir;
  // No -nogui is given here, so the error has to reach standard output on the way to a window as
  // well. Other text may stand around it, hence the search.
  RunResult r = run(dir.path, {"x.wav"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Error: x.wav not opened"), std::string::npos) << r.out;
}

struct Parsed {
  std::vector<std::string> args;
  WaveAnalysis wa;
  ArgsResult result;
  std::string error;
};

Parsed parse(std::vector<std::string> args) {
  Parsed p;
  p.args = std::move(args);
  p.args.insert(p.args.begin(), "tonescan");
  std::vector<const char*> argv;
  // The pointers refer to the strings in p.args, so they are collected only after the program name
  // has been inserted, which may move the strings.
  for (const std::string& a : p.args) argv.push_back(a.c_str());
  p.result = parse_args(p.wa, static_cast<int>(argv.size()), argv.data(), p.error);
  return p;
}

TEST(Options, WindowSizeIsTheNextPowerOfTwo) {
  // The limit for the argument is 500, not 512: 500 is accepted and rounded up to 512, while the
  // error cases refuse 499. A power of two stays as it is, and 513 already gives 1024.
  const std::pair<const char*, int> cases[] = {{"500", 512},   {"512", 512},   {"513", 1024}, {"2000", 2048},
                                               {"2048", 2048}, {"4097", 8192}, {"8192", 8192}};
  for (auto [arg, n] : cases) {
    Parsed p = parse({"-win", arg, "a.wav"});
    EXPECT_EQ(p.result, ArgsResult::run) << arg;
    EXPECT_EQ(p.wa.win, n) << arg;
  }
}

TEST(Options, ValuesAndTheLastWaveFileAreTaken) {
  // Options stand before, between and after the two wave names, and the later name wins. Left is
  // longer than needed: only its first letter is kept. The values 0.05 and 100 are at the edge of
  // what -th and -dur accept.
  Parsed p = parse({"first.wav", "-nogui", "-db", "-min", "30", "-max", "100", "-ch", "Left", "-c", "36.5", "-th",
                    "0.05", "-dur", "100", "-signs", "lo", "-es", "second.wav"});
  ASSERT_EQ(p.result, ArgsResult::run) << p.error;
  EXPECT_EQ(p.wa.wave_file, "second.wav");
  EXPECT_EQ(p.wa.settings_file, "second.wav.tsq");
  EXPECT_FALSE(p.wa.gui);
  EXPECT_TRUE(p.wa.debug);
  EXPECT_EQ(p.wa.win, 0);
  EXPECT_EQ(p.wa.min, 30);
  EXPECT_EQ(p.wa.max, 100);
  EXPECT_EQ(p.wa.ch, 'L');
  EXPECT_FLOAT_EQ(p.wa.c, 36.5f);
  EXPECT_FLOAT_EQ(p.wa.th, 0.05f);
  EXPECT_FLOAT_EQ(p.wa.dur, 100);
  EXPECT_EQ(p.wa.signs, 2);
  EXPECT_TRUE(p.wa.es);
  EXPECT_FALSE(p.wa.options_given);  // no window, no settings file
  EXPECT_TRUE(parse({"-win", "512", "a.wav"}).wa.options_given);
  // With no options at all, the defaults show.
  Parsed d = parse({"a.wav"});
  EXPECT_FALSE(d.wa.options_given);
  EXPECT_TRUE(d.wa.gui);
  EXPECT_FLOAT_EQ(d.wa.c, 48);
  EXPECT_FLOAT_EQ(d.wa.th, 0.2f);
  EXPECT_EQ(parse({"-signs", "hi", "a.wav"}).wa.signs, 1);
}

TEST(Options, LongWaveNameKeepsItsWholeSettingsName) {
  // The name is 304 characters long, more than a file name may usually have, so a settings name
  // built in a short fixed buffer would come out cut.
  std::string name(300, 'w');
  name += ".wav";
  Parsed p = parse({name});
  EXPECT_EQ(p.wa.settings_file, name + ".tsq");
}

}  // namespace

/*
 * Feeds hand-made WAVE bytes to the reader through real files and compares the samples, the alerts
 * and the buffer afterwards. Most tests start from a valid header and then cut it short or spoil a
 * field, so that a refusal can be tied to its message. A refused file must leave the buffer as it
 * was, whether that was empty or filled. The last test covers reading by folder and name, with its
 * limit on the path length.
 */
#include "sound/wave_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

// No data and a block of length 0 both give an empty vector; tests that must tell them apart look
// at data() directly.
std::vector<int16_t> contents(const WaveBuf& b) {
  const SampleData* d = b.data();
  return d ? std::vector<int16_t>(d->samples, d->samples + d->length) : std::vector<int16_t>{};
}

// Reads bytes through a real file and returns the alerts.
std::vector<std::string> read_bytes(const std::string& bytes, WaveBuf* buf, bool* ok) {
  TempDir dir;
  write_file(dir.file("1.wav"), bytes);
  // Capturing starts after the file is written, so the returned alerts come from opening and
  // reading it.
  MessageCapture alerts;
  FILE* f = std::fopen(dir.file("1.wav").c_str(), "rb");
  *ok = read_wave(f, buf);
  std::fclose(f);
  return alerts.copy();
}

TEST(ReadWave, ReadsMonoSamples) {
  WaveFields w;
  // With the default step of 97 the ramp climbs from -30000 to 29946 and wraps at index 619, so
  // both signs and both bytes of a sample are exercised.
  w.samples = ramp(1000);
  WaveBuf buf;
  bool ok;
  auto alerts = read_bytes(wave_bytes(w), &buf, &ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(contents(buf), w.samples);
  EXPECT_TRUE(buf.owned());
  EXPECT_EQ(buf.position.load(), 0);
}

TEST(ReadWave, DataSizeDecidesTheLength) {
  // Bytes behind the data (a trailing chunk, the pad byte of an odd size)
  // are not samples.
  struct Case {
    const char* what;
    // The value put in the size field; the file itself holds 30 samples in each case. 61 bytes are
    // 30 whole samples and a dropped byte, 20 bytes keep only the first 10 samples.
    int64_t size;
    std::string tail;
    size_t length;
  } cases[] = {{"empty", 0, "", 0},
               {"odd size", 2 * 30 + 1, std::string(1, '\x7f'), 30},
               {"trailing chunk", 2 * 30, std::string("LIST\4\0\0\0abcd", 12), 30},
               {"part of the data", 2 * 10, "", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveFields w;
    w.samples = ramp(30);
    w.data_size = c.size;
    WaveBuf buf;
    bool ok;
    auto alerts = read_bytes(wave_bytes(w) + c.tail, &buf, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(contents(buf), std::vector<int16_t>(w.samples.begin(), w.samples.begin() + long(c.length)));
  }
}

TEST(ReadWave, TruncatedHeaderGivesTheStepsNumber) {
  WaveFields w;
  // 50 samples are 100 bytes behind a 44-byte header, so the cut at 143 loses a single byte and
  // must still fail.
  w.samples = ramp(50);
  std::string full = wave_bytes(w);
  // Cut after n bytes -> the number of the field that cannot be read.
  struct Case {
    // 20 bytes end just before the format field, number 8, and 21 bytes hold half of it, which
    // gives the same number. Numbers such as 2, 5, 7 and 19 do not occur here: they stand for
    // fields that were read whole but hold a wrong value.
    size_t cut;
    int nr;
  } cases[] = {{0, 1},   {3, 1},   {4, 3},   {7, 3},   {8, 4},   {15, 4},  {16, 6},
               {20, 8},  {21, 8},  {22, 11}, {24, 13}, {28, 15}, {32, 16}, {34, 17},
               {36, 18}, {39, 18}, {40, 20}, {43, 20}, {44, 21}, {143, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    WaveBuf buf;
    bool ok;
    auto alerts = read_bytes(full.substr(0, c.cut), &buf, &ok);
    EXPECT_FALSE(ok);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "format error (nr " + std::to_string(c.nr) + ") in wave file");
    EXPECT_EQ(buf.data(), nullptr);
  }
}

TEST(ReadWave, WrongFieldsAreRefusedWithTheirMessage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each gets a valid
    // header and changes what its case needs.
    void (*spoil)(WaveFields&);
    const char* message;
  } cases[] = {
      {"riff", [](WaveFields& w) { w.riff = "RIFX"; }, "format error (nr 2) in wave file"},
      {"wave", [](WaveFields& w) { w.wavefmt = "AVI fmt "; }, "format error (nr 5) in wave file"},
      {"fmt size", [](WaveFields& w) { w.fmt_size = 18; }, "format error (nr 7) in wave file"},
      {"float", [](WaveFields& w) { w.format = 3; }, "format = 3, should be 1"},
      {"stereo",
       [](WaveFields& w) {
         // The byte rate follows the channel count, 44100 * 2 * 2 = 176400, so the header agrees
         // with itself and the refusal is about stereo alone.
         w.channels = 2;
         w.byte_rate = 176400;
       },
       "nr channels = 2, should be 1"},
      {"48 kHz",
       [](WaveFields& w) {
         w.rate = 48000;
         w.byte_rate = 96000;
       },
       "rate = 48000, must be 44100"},
      {"8-bit",
       [](WaveFields& w) {
         // The byte rate is checked before the sample width, so a consistent 8-bit header is
         // refused for its rate. The next case leaves the rate right in order to reach the width
         // check.
         w.bits = 8;
         w.byte_rate = 44100;
       },
       "byte/sec = 44100, must be 2*44100"},
      {"bits alone", [](WaveFields& w) { w.bits = 24; }, "bits per sample is 24, must be 16"},
      {"extra chunk",
       [](WaveFields& w) { w.extra_chunk = std::string("LIST\4\0\0\0abcd", 12); },
       "format error (nr 19) in wave file"},
      {"bad data tag", [](WaveFields& w) { w.data_tag = "dat "; }, "format error (nr 19) in wave file"},
      {"more data claimed", [](WaveFields& w) { w.data_size = 2 * 500 + 2; },
       "format error (nr 21) in wave file"},
      {"huge data size", [](WaveFields& w) { w.data_size = 0xfffffffe; },
       "format error (nr 21) in wave file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WaveFields w;
    // 500 samples are 1000 bytes, so the claim of 1002 is just one sample too many.
    w.samples = ramp(500);
    c.spoil(w);
    WaveBuf buf;
    bool ok;
    auto alerts = read_bytes(wave_bytes(w), &buf, &ok);
    EXPECT_FALSE(ok);
    // Exactly one alert: reading stops at the first field that is wrong.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], c.message);
  }
}

TEST(ReadWave, FailureKeepsTheEarlierSample) {
  WaveFields good;
  good.samples = ramp(20);
  WaveBuf buf;
  bool ok;
  read_bytes(wave_bytes(good), &buf, &ok);
  ASSERT_TRUE(ok);
  WaveFields bad = good;
  bad.channels = 2;
  read_bytes(wave_bytes(bad), &buf, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(contents(buf), good.samples);
}

TEST(ReadWaveFile, MissingFilesAndLongPathsAreReported) {
  TempDir dir;
  MessageCapture alerts;
  WaveBuf buf;
  EXPECT_FALSE(read_wave_file(dir.path.c_str(), "7none.wav", &buf));
  EXPECT_TRUE(alerts.has("file '" + dir.file("7none.wav") + "' not found"));

  // A path one character too long is refused rather than cut to another file.
  std::string name(max_sample_path - dir.path.size(), 'x');
  WaveFields w;
  w.samples = ramp(5);
  // Folder, slash and name come to max_sample_path + 1 characters. The name cut by one character
  // exists as well, so a reader that truncated the path would succeed with that file instead of
  // refusing.
  write_file(dir.file(name), wave_bytes(w));
  write_file(dir.file(name.substr(0, name.size() - 1)), wave_bytes(w));
  EXPECT_FALSE(read_wave_file(dir.path.c_str(), name.c_str(), &buf));
  EXPECT_EQ(buf.data(), nullptr);
  EXPECT_TRUE(read_wave_file(dir.path.c_str(), name.substr(0, name.size() - 1).c_str(), &buf));
  // With a null folder the name is taken as the whole path.
  EXPECT_TRUE(read_wave_file(nullptr, dir.file(name.substr(0, name.size() - 1)).c_str(), &buf));
  EXPECT_EQ(buf.length(), 5);
}

}  // namespace

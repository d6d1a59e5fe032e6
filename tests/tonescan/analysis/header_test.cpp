/*
 * Feeds hand-made WAVE files to the header reader and checks its result, its alert text and the
 * fields it fills in. The fixture writes the bytes to a file, reads the header into a shared
 * WaveAnalysis and closes the stream again. Most cases start from a good header and cut or
 * overwrite it at a fixed byte offset. The frame count is a second step, which needs the header
 * fields and a window size set first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/tonescan/analysis/recording.h"
#include "tonescan/wave_header.h"

namespace {

struct Header : ::testing::Test {
  TempDir dir;
  Alerts alerts;
  WaveAnalysis wa;
  HeaderResult read(const std::string& bytes) {
    std::string path = dir.file("in.wav");
    write_file(path, bytes);
    HeaderResult r = read_wave_header(wa, path.c_str());
    // Closing here lets one test read many files through the same wa without using up file
    // handles.
    if (wa.wave_in) std::fclose(wa.wave_in);
    wa.wave_in = nullptr;
    return r;
  }
};

// As many bytes are replaced as are put in, so all later offsets stay valid. It works on a copy,
// and the original can be patched again.
std::string patched(std::string s, size_t at, const std::string& with) { return s.replace(at, with.size(), with); }
// The lowest byte comes first, as WAVE files need it: 44100 is hex AC44 and becomes 44 AC 00 00.
std::string le32(unsigned v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST_F(Header, EveryCutOfTheHeaderNamesTheFieldNotRead) {
  const std::string good = wave_bytes(1, 44100, 16, {1, 2, 3});
  // Field starts and their error numbers: a cut inside a field fails that field.
  const std::pair<int, int> fields[] = {{0, 1}, {4, 3}, {8, 4}, {16, 6}, {20, 8}, {22, 11},
                                        {24, 13}, {28, 14}, {32, 16}, {34, 17}, {36, 19}, {40, 21}, {44, 0}};
  // The last entry only marks the end of the header and is not tested as a field. A cut at 5, for
  // example, lies between 4 and 8 and so expects error 3.
  for (int i = 0; i + 1 < 13; ++i)
    for (int cut = fields[i].first; cut < fields[i + 1].first; ++cut) {
      alerts.clear();
      EXPECT_EQ(read(good.substr(0, cut)), HeaderResult::bad) << cut;
      EXPECT_EQ(alerts.lines(), std::vector<std::string>{"format error (nr " + std::to_string(fields[i].second) +
                                                       ") in wave file"})
          << cut;
    }
}

TEST_F(Header, WrongFieldsGiveTheirMessages) {
  const std::string good = wave_bytes(1, 44100, 16, {1, 2, 3});
  struct Case {
    std::string bytes;
    std::string message;
  };
  // An extra chunk of 12 bytes is put in at offset 36, where the word data would stand; the reader
  // is expected to refuse it, not to skip it.
  std::string list = good.substr(0, 36) + "LIST" + le32(4) + "abcd" + good.substr(36);
  // 88200 bytes per second is correct for mono but refused for stereo. In the last case the two
  // unprintable bytes are shown as question marks; the expected text is split there because two
  // question marks and a quote would form a trigraph.
  const Case cases[] = {
      {patched(good, 0, "RIFX"), "format error (nr 2) in wave file"},
      {patched(good, 8, "WAVEfmx "), "format error (nr 5) in wave file"},
      {wave_bytes(1, 44100, 16, {1}, 1, 18), "format error (nr 7) in wave file"},
      {wave_bytes(1, 44100, 16, {1}, 3), "format = 3, should be 1"},
      {wave_bytes(3, 44100, 16, {1, 2, 3}), "nr channels = 3, should be 1 or 2"},
      {wave_bytes(1, 48000, 16, {1}), "rate = 48000, must be 44100"},
      {patched(good, 28, le32(44100)), "byte/sec = 44100, must be 2*44100"},
      {patched(wave_bytes(2, 44100, 16, {1, 2}), 28, le32(88200)), "byte/sec = 88200, must be 2*44100"},
      {patched(good, 34, std::string{8, 0}), "bits per sample is 8, must be 16"},
      {list, "word: 'LIST' (expected: 'data')"},
      {patched(good, 36, std::string("da\x01\xff", 4)), "word: 'da?" "?' (expected: 'data')"},
  };
  for (const Case& c : cases) {
    alerts.clear();
    EXPECT_EQ(read(c.bytes), HeaderResult::bad) << c.message;
    EXPECT_EQ(alerts.lines(), std::vector<std::string>{c.message});
  }
}

TEST_F(Header, GoodHeadersGiveLayoutAndFrameCount) {
  struct Case {
    int channels;
    int samples;  // in the file, all channels
    unsigned data_size;
    int n;
    int64_t per_channel;
    int frames;
  };
  // The frames overlap by half: 1 + (per_channel - n) / (n / 2), rounded down, and 1 when the
  // sound is shorter than n. 44100 samples at n 2048 give 1 + 42052 / 1024 = 42. An odd size of
  // 6001 bytes drops its last byte, and the largest sizes check that the counts do not overflow.
  const Case cases[] = {
      {1, 44100, 88200, 2048, 44100, 42},   {2, 88200, 176400, 2048, 44100, 42},
      {1, 100, 200, 2048, 100, 1},          {1, 3000, 6001, 2048, 3000, 1},  // odd size
      {2, 16384, 32768, 8192, 8192, 1},      {1, 10, 0x7FFFF000, 512, 0x3FFFF800, 4194295},
      {1, 10, 0xFFFFFFFF, 8192, 0x7FFFFFFF, 524286},
  };
  for (const Case& c : cases) {
    std::string bytes = wave_bytes(c.channels, 44100, 16, std::vector<short>(c.samples, 5));
    // The size in the header may now exceed what the file holds. The sample count follows the
    // header, while data_avail is the number of bytes really there.
    bytes = patched(bytes, 40, le32(c.data_size));
    wa = WaveAnalysis{};
    ASSERT_EQ(read(bytes), HeaderResult::ok) << c.data_size;
    wa.win = c.n;
    ASSERT_TRUE(set_frame_count(wa));
    EXPECT_EQ(wa.stereo, c.channels == 2);
    EXPECT_EQ(wa.data_size, c.data_size);
    EXPECT_EQ(wa.data_avail, 2 * c.samples);
    EXPECT_EQ(wa.samples, c.per_channel);
    EXPECT_EQ(wa.frames, c.frames) << c.data_size;
  }
  EXPECT_TRUE(alerts.lines().empty());
}

TEST_F(Header, NoSamplesAndMissingFile) {
  // One byte is only half a sample, so it counts as none, just like an empty data chunk.
  for (unsigned size : {0u, 1u}) {
    wa = WaveAnalysis{};
    ASSERT_EQ(read(patched(wave_bytes(1, 44100, 16, {}), 40, le32(size))), HeaderResult::ok);
    wa.win = 2048;
    EXPECT_FALSE(set_frame_count(wa));
  }
  EXPECT_EQ(alerts.lines(), (std::vector<std::string>{"no samples", "no samples"}));
  EXPECT_EQ(read_wave_header(wa, dir.file("absent.wav").c_str()), HeaderResult::not_opened);
}

TEST_F(Header, WindowModeRefusesDataShorterThanTheHeaderSays) {
  std::string path = dir.file("short.wav");
  // 8000 samples are 16000 bytes, far fewer than the header claims. The refusal must leave no
  // samples and no open stream behind.
  write_file(path, patched(wave_bytes(2, 44100, 16, std::vector<short>(8000, 3)), 40, le32(0xFFFFFFFF)));
  WaveAnalysis w;
  EXPECT_FALSE(analyse_path(w, path));
  EXPECT_EQ(alerts.lines(), std::vector<std::string>{"wave file: data size < 4294967295"});
  EXPECT_TRUE(w.wave_data.empty());
  EXPECT_EQ(w.wave_in, nullptr);
}

}  // namespace

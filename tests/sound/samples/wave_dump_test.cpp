/*
 * Writes stereo exports through create, append and finish, then checks them by raw header fields,
 * by what the SoX tools report and by comparing the decoded bytes with the source. The failure
 * tests require that a failed step ends the export and that later calls fail too, with no
 * descriptor or temporary file left over. An earlier file at the target must survive a failed
 * export.
 */
#include "sound/wave_dump.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/phm_samples.h"
#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

// The descriptor opendir itself uses is counted on each call, so only the difference between two
// results has a meaning.
int open_fds() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Goes from the highest byte down: the hex bytes 24 10 00 00 give 0x1024. The unsigned cast
  // keeps bytes above 0x7f from being sign-extended.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + size_t(i)]);
  return v;
}

// Stereo periods of 1024 frames from a rendered string sample: the sample on
// the first channel, half of it on the second.
std::vector<int16_t> frames_from_string(int periods) {
  WaveBuf buf;
  PhmParams p;
  p.speed = 3;
  p.tension = 3;
  p.decay = 2;
  EXPECT_TRUE(render_phm(&buf, p, 20000));
  std::vector<int16_t> f(size_t(periods) * 1024 * 2);
  for (size_t i = 0; i < f.size() / 2; ++i) {
    // The rendered string may be shorter than the requested periods; silence fills the rest.
    int16_t v = i < size_t(buf.length()) ? buf.data()->samples[i] : 0;
    f[2 * i] = v;
    f[2 * i + 1] = static_cast<int16_t>(v / 2);
  }
  return f;
}

std::string run(const std::vector<std::string>& argv) {
  RunResult r = run_program("/", argv);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

TEST(WaveDump, ExportIsReadBackBySox) {
  TempDir dir;
  std::string path = dir.file("out.wav");
  const int periods = 5;
  std::vector<int16_t> frames = frames_from_string(periods);
  WaveDump dump;
  ASSERT_TRUE(dump.create(path.c_str()));
  // A period is 1024 frames of two 16-bit channels. The pointer advances by 2048 samples, while
  // append takes the size in bytes, 4096.
  for (int p = 0; p < periods; ++p)
    ASSERT_TRUE(dump.append(frames.data() + size_t(p) * 2048, 4096));
  ASSERT_TRUE(dump.finish());
  EXPECT_FALSE(dump.open);

  std::string bytes = read_file(path);
  // Five periods are 20480 data bytes: the file has 20524, the size at offset 4 is 20516 and the
  // one at 40 is 20480.
  ASSERT_EQ(bytes.size(), 44u + 4096 * periods);
  EXPECT_EQ(le32(bytes, 4), 36u + 4096 * periods);
  EXPECT_EQ(le32(bytes, 40), 4096u * periods);
  EXPECT_EQ(run({"/usr/bin/soxi", "-r", path}), "44100\n");
  EXPECT_EQ(run({"/usr/bin/soxi", "-c", path}), "2\n");
  EXPECT_EQ(run({"/usr/bin/soxi", "-b", path}), "16\n");
  EXPECT_EQ(run({"/usr/bin/soxi", "-s", path}), std::to_string(1024 * periods) + "\n");
  std::string raw = dir.file("out.raw");
  run({"/usr/bin/sox", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw});
  std::string got = read_file(raw);
  ASSERT_EQ(got.size(), frames.size() * 2);
  EXPECT_EQ(std::memcmp(got.data(), frames.data(), got.size()), 0);
  EXPECT_EQ(dir_entries(dir.path).size(), 2u);  // no temporary file left
}

TEST(WaveDump, EmptyExportIsAValidFile) {
  TempDir dir;
  std::string path = dir.file("empty.wav");
  WaveDump dump;
  ASSERT_TRUE(dump.create(path.c_str()));
  ASSERT_TRUE(dump.finish());
  EXPECT_EQ(run({"/usr/bin/soxi", "-s", path}), "0\n");
}

TEST(WaveDump, ExportToAFullDeviceFailsAndClosesTheFile) {
  int fds = open_fds();
  WaveDump dump;
  EXPECT_FALSE(dump.create("/dev/full"));
  EXPECT_FALSE(dump.open);
  EXPECT_EQ(open_fds(), fds);
  int16_t period[2048] = {};
  EXPECT_FALSE(dump.append(period, sizeof period));
  EXPECT_FALSE(dump.finish());
  EXPECT_TRUE(dir_entries("/dev").size() > 0);
  for (const std::string& n : dir_entries("/dev")) EXPECT_EQ(n.rfind("full.", 0), std::string::npos) << n;
}

TEST(WaveDump, FailedWriteEndsTheExportAndKeepsTheOldFile) {
  TempDir dir;
  std::string path = dir.file("out.wav");
  write_file(path, "the earlier export");
  int fds = open_fds();
  // Files may not grow past two periods: the third append fails.
  signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
  rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The limit is 8336 bytes. Header and two periods need 8236, a third would need 12332.
  small.rlim_cur = 44 + 4096 * 2 + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  WaveDump dump;
  int16_t period[2048] = {};
  // Results are only stored here and checked once the limit is lifted, because an assertion that
  // returned early would leave the limit in force for the whole process.
  bool created = dump.create(path.c_str());
  bool first = dump.append(period, sizeof period);
  bool second = dump.append(period, sizeof period);
  bool third = dump.append(period, sizeof period);
  bool fourth = dump.append(period, sizeof period);
  bool finished = dump.finish();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_TRUE(created);
  EXPECT_TRUE(first && second);
  EXPECT_FALSE(third);
  EXPECT_FALSE(fourth);
  EXPECT_FALSE(finished);
  EXPECT_EQ(open_fds(), fds);
  EXPECT_EQ(read_file(path), "the earlier export");
  EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out.wav"});
}

TEST(WaveDump, MissingFolderCannotBeCreated) {
  TempDir dir;
  WaveDump dump;
  EXPECT_FALSE(dump.create(dir.file("no/such/out.wav").c_str()));
  EXPECT_FALSE(dump.open);
}

}  // namespace

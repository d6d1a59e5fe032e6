/*
 * Opens AlsaOut on three device names, feeds it whole periods of 16-bit stereo frames, and checks
 * the captured bytes, the failure reports and the state after a failed open. Opening may change
 * the global period_size, so each test first sets it to 1024. Buffers are sized from out.size,
 * which counts bytes.
 */
#include "sound/alsa_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sound/rate.h"
#include "tests/support/capture.h"

namespace {

TEST(AlsaOut, WritesFramesUnchangedToTheDevice) {
  AlsaHome& home = alsa_home();
  period_size = 1024;
  MessageCapture alerts;
  std::vector<short> written;
  {
    AlsaOut out("lirncap");
    ASSERT_TRUE(out.opened) << (alerts.copy().empty() ? "" : alerts.copy().back());
    // The 1024 frames asked for became 512, and 512 frames x 2 channels x 2 bytes = 2048.
    EXPECT_EQ(out.size, 2048u);
    EXPECT_EQ(period_size, 512);
    // 1000 Hz at 10000 on the first channel of each frame, silence on the second.
    std::vector<short> frames(out.size / 4 * 2);
    for (int p = 0; p < 20; ++p) {
      for (unsigned i = 0; i < out.size / 4; ++i) {
        double t = double(p * 512 + int(i)) / 44100;
        frames[2 * i] = short(std::lround(10000 * std::sin(2 * M_PI * 1000 * t)));
        frames[2 * i + 1] = 0;
      }
      ASSERT_TRUE(out.write(frames.data()));
      written.insert(written.end(), frames.begin(), frames.end());
    }
  }
  // The block above has already destroyed out, so the file is read after the device was closed.
  EXPECT_TRUE(alerts.copy().empty());
  std::string bytes = read_file(home.capture);
  ASSERT_EQ(bytes.size(), written.size() * sizeof(short));
  EXPECT_EQ(std::memcmp(bytes.data(), written.data(), bytes.size()), 0);
  // The tone is on the first channel at its level.
  const auto* got = reinterpret_cast<const short*>(bytes.data());
  int peak = 0;
  for (size_t i = 0; i < written.size(); i += 2) peak = std::max(peak, std::abs(int(got[i])));
  // No sample falls exactly on the crest, but frame 11 gives 9999.94, which rounds to 10000.
  EXPECT_EQ(peak, 10000);
}

// A failed write loses its period, says so, and the device plays on.
TEST(AlsaOut, FailedWriteIsReportedAndTheDeviceRecovers) {
  alsa_home();
  period_size = 1024;
  MessageCapture alerts;
  AlsaOut out("lirnfull");
  ASSERT_TRUE(out.opened) << (alerts.copy().empty() ? "" : alerts.copy().back());
  std::vector<short> frames(out.size / 4 * 2, 1000);
  int failed = 0, after_failure = 0;
  // The failure text is looked for on standard output, not among the alerts.
  testing::internal::CaptureStdout();
  for (int p = 0; p < 24; ++p) {
    if (!out.write(frames.data())) failed++;
    else if (failed > 0) after_failure++;
  }
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_GT(failed, 0);
  EXPECT_GT(after_failure, 0);
  EXPECT_NE(printed.find("buffer not full\n"), std::string::npos) << printed;
}

TEST(AlsaOut, MissingDeviceIsReportedAndNotOpened) {
  alsa_home();
  period_size = 1024;
  MessageCapture alerts;
  auto out = std::make_unique<AlsaOut>("lirn_no_such_device");
  EXPECT_FALSE(out->opened);
  // A failed open keeps the requested period: 1024 frames x 4 bytes.
  EXPECT_EQ(out->size, 4096u);
  EXPECT_EQ(period_size, 1024);
  EXPECT_TRUE(alerts.has("Error opening PCM device lirn_no_such_device (maybe it's busy)"));
  std::vector<short> frames(4096 / 4 * 2);
  EXPECT_FALSE(out->write(frames.data()));
  // Destroyed here so that the next check also covers the destructor: a device that never opened
  // must raise no closing error.
  out.reset();
  EXPECT_FALSE(alerts.has("Error closing PCM device lirn_no_such_device"));
}

}  // namespace

// The real program with a FIFO as its MIDI device: the "connect midi
// keyboard" box starts the reader, -mm prints the bytes, unchecking stops it
// and checking again starts a new one; a sequencer that fails leaves the box checked.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/capture.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
constexpr int box_x = 408, box_y = 205;  // "connect midi keyboard"

struct KeyboardE2e : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  std::string fifo = s.work.file("midi");
  int wfd = -1;
  void TearDown() override {
    if (wfd >= 0) close(wfd);
  }
  bool open_writer() {
    return wait_until([&] {
      wfd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return wfd >= 0;
    }, 3000);
  }
  bool send(const std::string& bytes) {
    return write(wfd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
};
}  // namespace

TEST_F(KeyboardE2e, FifoBytesArePrintedWithMm) {
  s.capture_alsa();
  write_file(s.home.file(".lirnrc"), read_file(s.home.file(".lirnrc")) + "midi_mode = dev\nmidi_input = " + fifo + "\n");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(s.start({"-mm", "-db"}));
  s.click_at(box_x, box_y);
  ASSERT_TRUE(open_writer()) << s.output();
  ASSERT_TRUE(send("\x90\x3c\x64\xfe\x3c"));
  ASSERT_TRUE(send(std::string("\x00", 1)));
  EXPECT_TRUE(s.wait_output("\ton: 60 100\n")) << s.output();
  EXPECT_TRUE(s.wait_output("\toff: 60 0\n")) << s.output();
  EXPECT_EQ(s.output().find("B=0xfe"), std::string::npos);  // active sensing passes unseen
  close(wfd);
  wfd = -1;
  s.click_at(box_x, box_y);  // off
  LirnSession::settle(300);
  s.click_at(box_x, box_y);  // on again: a new reader
  ASSERT_TRUE(open_writer()) << s.output();
  ASSERT_TRUE(send("\x90\x40\x20"));
  EXPECT_TRUE(s.wait_output("\ton: 64 32\n")) << s.output();
  EXPECT_EQ(s.close_window(), 0) << s.output();
}

// A sequencer that cannot be set up ends its reader but leaves the box
// checked; unchecking and checking it tries again.
TEST_F(KeyboardE2e, MissingSequencerLeavesTheBoxChecked) {
  if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "a sequencer exists here";
  s.capture_alsa();
  write_file(s.home.file(".lirnrc"), read_file(s.home.file(".lirnrc")) + "midi_mode = jack\n");
  ASSERT_TRUE(s.start({"-db"}));
  const unsigned long unchecked = s.pixel(box_x, box_y);
  s.click_at(box_x, box_y);
  EXPECT_TRUE(s.wait_output("Error opening ALSA sequencer")) << s.output();
  LirnSession::settle(300);
  const unsigned long checked = s.pixel(box_x, box_y);
  EXPECT_NE(checked, unchecked);
  s.click_at(box_x, box_y);  // off
  EXPECT_EQ(s.pixel(box_x, box_y), unchecked);
  s.click_at(box_x, box_y);  // on: a second try, not refused as still running
  EXPECT_TRUE(wait_until([&] {
    std::string out = s.output();
    size_t first = out.find("Error opening ALSA sequencer");
    return first != std::string::npos && out.find("Error opening ALSA sequencer", first + 1) != std::string::npos;
  }, 3000)) << s.output();
  EXPECT_EQ(s.output().find("still ending"), std::string::npos) << s.output();
  EXPECT_EQ(s.close_window(), 0) << s.output();
}

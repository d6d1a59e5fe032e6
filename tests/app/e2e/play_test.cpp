// Playing through the real program as a user does: notes drawn with the
// mouse, play and stop buttons, repeat, the music score of the example
// script; ALSA output captured in a raw file, JACK on a dummy server.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/capture.h"
#include "tests/support/jack_server.h"
#include "tests/support/lirn_session.h"
#include "tests/support/xserver.h"

namespace {
// Places in the main window.
constexpr int main_play_x = 590, main_play_y = 176, stop_x = 590, stop_y = 194;
constexpr int view0_note_x = 140, view0_note_y = 100;  // in the upper view's note area
constexpr int view0_play_x = 330, view0_play_y = 195;  // its side panel's "play"
constexpr int view0_repeat_x = 322, view0_repeat_y = 65;

long file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Waits until the file stops growing (one period of quiet); its size then.
long wait_quiet(const std::string& path, int ms = 15000) {
  long last = -2;
  for (int t = 0; t < ms; t += 300) {
    long now = file_size(path);
    if (now == last && now > 0) return now;
    last = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  return -1;
}

// Largest absolute sample of the 16-bit raw capture.
int peak(const std::string& path) {
  std::string raw = read_file(path);
  int p = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t v = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
    p = std::max(p, std::abs(static_cast<int>(v)));
  }
  return p;
}

// Play starts so far: -db lists the voices of each start.
int plays(const LirnSession& s) {
  std::string out = s.output();
  int n = 0;
  for (size_t p = 0; (p = out.find("-----------\nVoice 0", p)) != std::string::npos; ++p) ++n;
  return n;
}

struct Play : testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start"; }
  LirnSession s;
  std::string raw;
  void SetUp() override { raw = s.capture_alsa(); }
};
}  // namespace

TEST_F(Play, NotesDrawnInTune1PlayAndEnd) {
  ASSERT_TRUE(s.start({"-db"}));
  s.click_at(view0_note_x, view0_note_y);
  s.click_at(view0_note_x + 30, view0_note_y + 8);
  s.click_at(view0_play_x, view0_play_y);
  long size = wait_quiet(raw);
  ASSERT_GT(size, 0) << s.output();
  EXPECT_GT(peak(raw), 500);
  EXPECT_EQ(s.close_window(), 0);
  EXPECT_EQ(s.output().find("not while playing"), std::string::npos);
}

TEST_F(Play, ExampleMusicPlaysToItsEnd) {
  for (const char* ext : {".sco", ".scr"})
    write_file(s.work.file(std::string("waltz") + ext),
               read_file(std::string(LIRN_SOURCE_DIR "/examples/waltz") + ext));
  ASSERT_TRUE(s.start({"waltz.scr"}));
  s.click_at(main_play_x, main_play_y);
  long size = wait_quiet(raw);
  ASSERT_GT(size, 0);
  EXPECT_GT(peak(raw), 500);
  s.click_at(stop_x, stop_y);  // after the end: harmless
  s.click_at(stop_x, stop_y);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Play, RepeatPlaysOnUntilStop) {
  ASSERT_TRUE(s.start({"-db"}));  // -db lists the voices at each play start
  s.click_at(view0_note_x, view0_note_y);
  s.click_at(view0_repeat_x, view0_repeat_y);
  s.click_at(view0_play_x, view0_play_y);
  EXPECT_TRUE(wait_until([&] { return plays(s) >= 3; })) << s.output();
  s.click_at(stop_x, stop_y);
  int after_stop = plays(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(plays(s), after_stop);
  EXPECT_EQ(s.close_window(), 0);
}

TEST_F(Play, ThroughJackWithPlayWhilePlayingAndStop) {
  JackServer jack(44100, 1024);
  ASSERT_TRUE(jack.ready);
  s.settings("conf_version = 1.7-A\noutput_port = jack\n");
  s.env.push_back("JACK_DEFAULT_SERVER=" + jack.name);
  for (const char* ext : {".sco", ".scr"})
    write_file(s.work.file(std::string("waltz") + ext),
               read_file(std::string(LIRN_SOURCE_DIR "/examples/waltz") + ext));
  ASSERT_TRUE(s.start({"-db", "waltz.scr"}));
  std::string ports = run_program(s.work.path, {"/usr/bin/jack_lsp", "-s", jack.name}).out;
  EXPECT_NE(ports.find("Lirn:out-left"), std::string::npos) << ports;
  s.click_at(main_play_x, main_play_y);
  ASSERT_TRUE(wait_until([&] { return plays(s) == 1; })) << s.output();
  s.click_at(main_play_x, main_play_y);  // while playing: nothing
  s.click_at(view0_play_x, view0_play_y);
  LirnSession::settle(300);
  EXPECT_EQ(plays(s), 1);
  s.click_at(stop_x, stop_y);
  LirnSession::settle(300);
  s.click_at(main_play_x, main_play_y);  // stopped: plays again
  EXPECT_TRUE(wait_until([&] { return plays(s) == 2; })) << s.output();
  s.click_at(stop_x, stop_y);
  std::string out = s.output();
  EXPECT_EQ(out.find("jack not running"), std::string::npos) << out;
  EXPECT_EQ(s.close_window(), 0);
}

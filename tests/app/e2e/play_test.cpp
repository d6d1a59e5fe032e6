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
#include <vector>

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

// A timed tempo holds only in the play that reaches it: both plays of the
// script and the MIDI export after them start at the tempo slider's 110, and
// the slider shows 110 again after each play.
TEST_F(Play, EachPlayAndExportStartsAtTheSlidersTempo) {
  std::string notes;
  for (int c = 0; c < 16; ++c) notes += "2L" + std::to_string(22 + c % 2) + "N" + std::to_string(c) + "d1i0s0c0g0 ";
  write_file(s.work.file("song.sco"), "4m8\n7m0e16g0k0 \"t\" " + notes + "\n");
  write_file(s.work.file("song.scr"), "add t time:0\nset time:1 tempo:160\n");  // from column 8 on
  ASSERT_TRUE(s.start({"-db", "song.scr"}));
  LirnSession::settle(300);
  auto slider_text = [&] {  // the tempo slider's value text
    std::vector<unsigned long> px;
    for (int x = 508; x < 574; ++x)
      for (int y = 90; y < 99; ++y) px.push_back(s.pixel(x, y));
    return px;
  };
  const std::vector<unsigned long> shown = slider_text();
  // A column is 3 x 22050 / (tempo/10) frames: the 16 columns all at 110
  // would be longer and all at 160 shorter than the play (its last release
  // included).
  const long slow = 16 * 3 * 22050 / 11, fast = 16 * 3 * 22050 / 16;
  long first = 0;
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE(play);
    std::remove(raw.c_str());
    s.click_at(main_play_x, main_play_y);
    long frames = wait_quiet(raw) / 4;
    ASSERT_GT(frames, 0) << s.output();
    EXPECT_GT(frames, fast + 8000);
    EXPECT_LT(frames, slow);
    if (play == 0) first = frames;
    else EXPECT_NEAR(frames, first, 1024);
    LirnSession::settle(300);
    EXPECT_TRUE(slider_text() == shown) << "the slider does not show 110";
  }
  s.choose_menu(490, 1);  // Import/Export -> save as MIDI...
  s.answer_prompt("out.mid");
  std::string csv = run_program(s.work.path, {"/usr/bin/midicsv", s.work.file("out.mid")}).out;
  size_t tempo = csv.find(", Tempo, ");
  ASSERT_NE(tempo, std::string::npos) << csv << s.output();
  EXPECT_EQ(csv.substr(tempo, csv.find('\n', tempo) - tempo), ", Tempo, 545454");  // 110 a minute
  EXPECT_EQ(s.close_window(), 0);
}

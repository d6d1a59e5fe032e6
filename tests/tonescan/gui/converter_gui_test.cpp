// The tonescan program with its window under Xvfb, driven by synthetic
// clicks; sound goes to a raw file through a temporary HOME/.asoundrc.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/xserver.h"

namespace {

constexpr int top_x = 100, top_y = 0;  // where the converter puts its window (no window manager)

pid_t spawn(const std::vector<std::string>& argv, const std::string& dir,
            const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(127);
    for (const auto& e : env) putenv(strdup(e.c_str()));
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int st;
  waitpid(pid, &st, 0);
  pid = -1;
}

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

class ConverterGui : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start";
    display = test_xserver().display_name();
    dpy = XOpenDisplay(display.c_str());
    ASSERT_NE(dpy, nullptr);
  }
  static void TearDownTestSuite() {
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
  }
  void TearDown() override { stop(prog); }

  // Starts tonescan on the file in the temp dir with HOME there.
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{LIRN_BIN_DIR "/tonescan"};
    argv.insert(argv.end(), args.begin(), args.end());
    prog = spawn(argv, dir.path, {"HOME=" + dir.path});
    ASSERT_TRUE(wait_until([&] { return (top = find_top_window(dpy, "tonescan")) != 0; })) << "no window";
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // first exposures drawn
  }

  // Synthetic click at a point of the converter window.
  void click_at(int x, int y, int button) {
    click(dpy, top, x, y, unsigned(button));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  // Pixel of the converter window, 0xRRGGBB.
  unsigned long pixel(int x, int y) { return pixel_at(dpy, top, x, y); }

  std::string sox_file(const std::string& name, const std::vector<std::string>& synth, int channels = 1) {
    std::string cmd = "sox -n -r 44100 -b 16 -c " + std::to_string(channels) + " " + dir.file(name) + " synth";
    for (const auto& s : synth) cmd += " " + s;
    EXPECT_TRUE(run(cmd)) << cmd;
    return name;
  }

  void use_pcm(const std::string& pcm) { write_file(dir.file(".asoundrc"), pcm); }
  void use_raw_pcm() {
    use_pcm("pcm.!default {\n type file\n slave.pcm \"null\"\n file \"" + dir.file("out.raw") +
            "\"\n format \"raw\"\n}\n");
  }

  void screenshot(const std::string& name) {
    std::string out = std::string(LIRN_BIN_DIR) + "/../" + name;
    run("DISPLAY=" + display + " import -window root -crop 806x636+100+0 " + out + " 2>/dev/null");
  }

  TempDir dir;
  pid_t prog = -1;
  Window top = 0;
  static Display* dpy;
  static std::string display;
};
Display* ConverterGui::dpy = nullptr;
std::string ConverterGui::display;

// Button positions for a mono file: h 80, R 102, y = h + R + 232.
constexpr int play_y = 414;
constexpr int score_button_y = play_y + 2 + 9, config_button_y = play_y + 22 + 9;

std::vector<int16_t> wave_samples(const std::string& path) {
  std::string b = read_file(path);
  size_t at = b.find("data");
  std::vector<int16_t> s;
  if (at == std::string::npos) return s;
  s.resize((b.size() - at - 8) / 2);
  memcpy(s.data(), b.data() + at + 8, s.size() * 2);
  return s;
}

TEST_F(ConverterGui, WindowSizeAndTheSpectrumPeakOfA440) {
  start({sox_file("a440.wav", {"2", "sine", "440"})});
  XWindowAttributes at;
  ASSERT_TRUE(XGetWindowAttributes(dpy, top, &at));
  EXPECT_EQ(at.width, 806);
  EXPECT_EQ(at.height, 478);
  screenshot("tonescan-a440.png");
  // The tallest magnitude line of the spectrum (base line at y 16 + 80).
  XImage* im = XGetImage(dpy, DefaultRootWindow(dpy), top_x + 3, top_y + 16, 800, 80, AllPlanes, ZPixmap);
  ASSERT_NE(im, nullptr);
  int best_x = -1, best_top = 1000;
  for (int x = 0; x < 800; ++x)
    for (int y = 6; y < 80; ++y)
      if ((XGetPixel(im, x, y) & 0xFFFFFF) == 0) {
        if (y < best_top) best_top = y, best_x = x;
        break;
      }
  XDestroyImage(im);
  // 440 Hz at N 2048 is bin 20.4: 4 pixels a bin.
  EXPECT_GE(best_x, 80);
  EXPECT_LE(best_x, 84);
  EXPECT_LT(best_top, 20);
}

TEST_F(ConverterGui, StereoShowsTheLeftLaneAboveTheRight) {
  // sox -M puts its first input, the loud tone, on the left side.
  sox_file("loud.wav", {"2", "sine", "440"});
  ASSERT_TRUE(run("sox -n -r 44100 -b 16 -c 1 " + dir.file("silent.wav") + " trim 0 2"));
  ASSERT_TRUE(run("sox -M " + dir.file("loud.wav") + " " + dir.file("silent.wav") + " " + dir.file("st.wav")));
  start({"st.wav"});
  XWindowAttributes at;
  ASSERT_TRUE(XGetWindowAttributes(dpy, top, &at));
  EXPECT_EQ(at.height, 636);
  // Overview at (2, 228), 160 high: left lane around y 40, right lane around y 120.
  const unsigned long wave = 0x009000, background = 0xD0E0F0;
  const int x = 2 + 500;
  EXPECT_EQ(pixel(x, 228 + 40 - 20), wave);
  EXPECT_EQ(pixel(x, 228 + 120 - 20), background);
}

TEST_F(ConverterGui, HandAssignmentReachesScoreAndSettingsAndIsReadBack) {
  std::string wav = sox_file("saw.wav", {"2", "sawtooth", "440"});
  start({wav});
  click_at(106 + 20, score_button_y, 1);
  ASSERT_TRUE(wait_until([&] { return !read_file(dir.file("fft.sco")).empty(); }));
  const std::string detected = read_file(dir.file("fft.sco"));
  // Frame 10 is selected: assign the second harmonic (880 Hz, bin 40.9).
  click_at(2 + 1 + 4 * 41, 16 + 40, 2);
  std::remove(dir.file("fft.sco").c_str());
  click_at(106 + 20, score_button_y, 1);
  ASSERT_TRUE(wait_until([&] { return !read_file(dir.file("fft.sco")).empty(); }));
  const std::string assigned = read_file(dir.file("fft.sco"));
  EXPECT_NE(assigned, detected);
  click_at(106 + 20, config_button_y, 1);
  ASSERT_TRUE(wait_until([&] { return read_file(dir.file("saw.wav.tsq")).find("assigned_freq") != std::string::npos; }));
  std::string tsq = read_file(dir.file("saw.wav.tsq"));
  EXPECT_NE(tsq.find("wave_file = saw.wav\n"), std::string::npos) << tsq;
  EXPECT_NE(tsq.find("assigned_freq = 10:81,40."), std::string::npos) << tsq;
  stop(prog);

  // A second start reads the settings (both passes) and keeps the assignment.
  std::remove(dir.file("fft.sco").c_str());
  start({wav});
  click_at(106 + 20, score_button_y, 1);
  ASSERT_TRUE(wait_until([&] { return !read_file(dir.file("fft.sco")).empty(); }));
  EXPECT_EQ(read_file(dir.file("fft.sco")), assigned);
}

TEST_F(ConverterGui, PlaySendsTheRecordingAndTheIconComesBack) {
  use_raw_pcm();
  std::string wav = sox_file("tone.wav", {"1", "sine", "300"});
  const std::vector<int16_t> samples = wave_samples(dir.file(wav));
  ASSERT_FALSE(samples.empty());
  start({wav});
  click_at(40 + 10, play_y + 10, 1);
  // frames = 2 x 44100 / 2048 - 1 = 42; frame 10 starts at 10 x S / 42.
  const size_t from = 10 * samples.size() / 42;
  ASSERT_TRUE(wait_until([&] { return read_file(dir.file("out.raw")).size() >= 4 * (samples.size() - from); }));
  ASSERT_TRUE(wait_until([&] { return pixel(40 + 8, play_y + 9) == 0; })) << "no play triangle after the end";
  std::string raw = read_file(dir.file("out.raw"));
  std::vector<int16_t> out(raw.size() / 2);
  memcpy(out.data(), raw.data(), out.size() * 2);
  for (size_t i = 0; from + i < samples.size(); ++i) {
    ASSERT_EQ(out[2 * i], samples[from + i]) << i;
    ASSERT_EQ(out[2 * i + 1], samples[from + i]) << i;
  }
}

TEST_F(ConverterGui, WithoutASoundDeviceThePlayEndsAndTheWindowWorks) {
  use_pcm("pcm.!default {\n type hw\n card 42\n}\n");
  start({sox_file("tone.wav", {"1", "sine", "300"})});
  click_at(40 + 10, play_y + 10, 1);
  EXPECT_TRUE(wait_until([&] { return find_top_window(dpy, "Alert") != 0; })) << "no message";
  EXPECT_TRUE(wait_until([&] { return pixel(40 + 8, play_y + 9) == 0; }));
  click_at(106 + 20, score_button_y, 1);
  EXPECT_TRUE(wait_until([&] { return !read_file(dir.file("fft.sco")).empty(); }));
}

}  // namespace

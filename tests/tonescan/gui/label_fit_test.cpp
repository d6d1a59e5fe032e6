// Every label and title of tonescan's windows fits on a 100 dpi screen with
// font size 10: a stereo recording long enough for both frame sliders.
#include <gtest/gtest.h>
// X after gtest: Xlib's None macro clashes with gtest.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/capture.h"
#include "tests/support/drawn_text.h"
#include "tests/support/xserver.h"
#include "tonescan/analysis.h"
#include "tonescan/converter_window.h"
#include "tonescan/frames.h"
#include "tonescan/options.h"
#include "tonescan/settings_file.h"
#include "tonescan/wave_analysis.h"
#include "tonescan/wave_header.h"
#include "toolkit/button.h"
#include "toolkit/registry.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

TEST(TonescanLabelFit, ConverterWindow) {
  static XServer server(100);  // stopped at exit, after the last X call
  ASSERT_TRUE(server.ok());
  TempDir dir;
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  ASSERT_EQ(std::system("sox -n -r 44100 -b 16 -c 2 duet.wav synth 3 sine 440 sine 660 2>/dev/null"), 0);
  static WaveAnalysis wa;
  const char* argv[] = {"tonescan", "duet.wav"};
  std::string error;
  ASSERT_EQ(parse_args(wa, 2, argv, error), ArgsResult::run) << error;
  ASSERT_EQ(read_wave_header(wa, wa.wave_file.c_str()), HeaderResult::ok);
  font_size = 10;
  init_xwindows();
  read_settings(wa);
  if (!wa.win) wa.win = 2048;
  init_window_and_bins(wa);
  ASSERT_TRUE(set_frame_count(wa));
  ASSERT_GE(wa.frames, 100);
  build_converter_window(wa);
  ASSERT_TRUE(analyse_file(wa));
  show_converter_window();
  pump_for(200);
  std::vector<std::string> f = faults_after_redraw(dpy, top_win->win);
  EXPECT_TRUE(f.empty()) << fault_text(f);
  // Titles and button texts were among the texts drawn.
  int titles = 0;
  for (const DrawnText& t : drawn_texts())
    titles += t.text == "SPECTRUM" || t.text == "FFT SAMPLE - course" || t.text == "score display window";
  EXPECT_EQ(titles, 3);
}

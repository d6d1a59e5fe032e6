// Widget values set from another thread (as the mixer and the MIDI thread do)
// while the GUI thread runs the loop and draws them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/xserver.h"
#include "toolkit/button.h"
#include "toolkit/loop.h"
#include "toolkit/rbutton.h"
#include "toolkit/relaxed.h"
#include "toolkit/slider.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

namespace {

TEST(WidgetThreads, ValuesSetOffTheGuiThreadEndUpDrawnByTheLoop) {
  TopWin* top = create_top_win("threads", Rect(420, 150, 400, 300), false, nullptr, col_cream);
  map_top_win();
  RButWin radios(top, Rect(10, 10, 80, 4 * 14), 0, nullptr, false, nullptr, 0, Id(1));
  for (const char* t : {"a", "b", "c", "d"}) radios.add_rbut(Label(t), xft_black);
  CheckBox box(top->win, Rect(10, 90, 0, 0), 0, col_cream, "midi", nullptr, Id(2));
  HSlider h(top, Rect(10, 120, 108, 0), 0, 0, 10, nullptr, nullptr, nullptr, nullptr, col_cream, Id(3));
  VSlider v(top, Rect(150, 10, 20, 108), 0, 0, 10, nullptr, nullptr, nullptr, nullptr, col_cream, Id(4));
  HVSlider hv(top, Rect(200, 10, 130, 119), 22, 0, Int2(0, 0), Int2(4, 4), nullptr, nullptr, nullptr, nullptr,
              nullptr, nullptr, col_cream, Id(5));
  pump();

  const int rounds = 3000;
  std::atomic<bool> done{false};
  std::thread mixer([&] {
    for (int i = 0; i < rounds; ++i) {
      radios.set_rbutnr(i % 4, 0, true);
      box.set_cbval(i % 2 == 1, 0, true);
      h.set_hsval(i % 11, 0, true);
      v.set_vsval(i % 11, 0, true);
      hv.set_hvsval(i % 5, (i + 2) % 5, 0, true);
    }
    done = true;
  });
  // The GUI thread draws (and reads the values) meanwhile.
  while (!done) {
    xw_step(1);
    radios.draw();
    h.draw();
  }
  mixer.join();
  pump();

  // The last values set: row 3, checked, 2999 % 11 = 7, (4, 1).
  EXPECT_EQ(radios.act_rbutnr(), 3);
  EXPECT_EQ(pixel_at(dpy, radios.win, 60, 3 * 14 + 2), col_active);
  EXPECT_EQ(pixel_at(dpy, radios.win, 60, 2), col_rbutwin_bg);
  EXPECT_TRUE(relaxed_load(box.value));
  EXPECT_EQ(pixel_at(dpy, box.win, 4, 7), col_red);
  EXPECT_EQ(relaxed_load(h.value->value), 7);
  EXPECT_EQ(pixel_at(dpy, h.win, 7 * 100 / 10 + 4, 6), col_knob);
  EXPECT_EQ(pixel_at(dpy, v.win, 6, 100 - 7 * 100 / 10 + 5), col_knob);
  // AW = 104, AH = 100: knob centre at (4 x 104 / 4 + 4, 100 - 100 x 1 / 4 + 4).
  EXPECT_EQ(pixel_at(dpy, hv.win, 108, 79), col_knob);
}

}  // namespace

/*
 * Drives real slider and scrollbar windows with synthetic pointer input and compares what their
 * callbacks report. The callbacks turn their arguments into short strings in the shared calls()
 * list, so tests that check reports clear it first. Input takes effect when the event loop is
 * pumped, hence the pump between sending events and checking results. Some tests also read pixels
 * back to see where the knob or thumb was drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/widgets/widget_fixture.h"
#include "toolkit/loop.h"
#include "toolkit/scrollbar.h"
#include "toolkit/slider.h"
#include "toolkit/xwindows.h"

namespace {

// A fire argument other than 1 adds "fire?" to the record, which makes the exact comparisons fail.
// The text buffer is allocated when the pointer is still null and reused on later calls.
void on_slider(int, int, int value, int fire, char** text, bool release) {
  calls().push_back(std::to_string(value) + (release ? " release" : "") + (fire != 1 ? " fire?" : ""));
  if (!*text) *text = static_cast<char*>(calloc(20, 1));
  snprintf(*text, 20, "%d", value);
}

void on_hv(int, int, int x, int y, char**, char**, bool release) {
  calls().push_back(std::to_string(x) + "," + std::to_string(y) + (release ? " release" : ""));
}

void on_scroll(int, int, int value, int range, bool repeating) {
  calls().push_back(std::to_string(value) + "/" + std::to_string(range) + (repeating ? " repeat" : ""));
}

using Calls = std::vector<std::string>;

TEST(HSliderX, DragReportsEachChangedValueThenTheRelease) {
  clear_calls();
  HSlider s(test_top_win(), Rect(20, 200, 108, 0), 0, 0, 10, "title", "lo", "hi", on_slider, col_cream, Id('hs'));
  EXPECT_EQ(s.height, 23);
  pump();
  press_button(dpy, s.win, 8, 5);
  pump();
  EXPECT_TRUE(calls().empty());  // a press changes nothing
  // The 108 pixel width leaves a 100 pixel track from x = 4. Positions 9 to 14 all round to 1, 24
  // gives 2, 104 gives 10, and 200 is held at 10, so seven moves make three reports.
  for (int x : {9, 10, 12, 14, 24, 104, 200}) {
    move_pointer(dpy, s.win, x, 5);
    pump();
  }
  release_button(dpy);
  pump();
  EXPECT_EQ(calls(), (Calls{"1", "2", "10", "10 release"}));
  EXPECT_EQ(s.value->value, 10);
  // Knob at the right end of the track.
  EXPECT_EQ(pixel_at(dpy, s.win, 100 + 4, 6), col_knob);
}

TEST(HSliderX, ReleaseWithoutMotionReportsOldValueOnce) {
  clear_calls();
  HSlider s(test_top_win(), Rect(20, 230, 108, 0), 0, 0, 10, nullptr, nullptr, nullptr, on_slider, col_cream, Id(1));
  s.set_hsval(4, 0, true);
  // Position 90 would map to 9, yet the report keeps 4: without motion the release repeats the
  // current value. The set_hsval call above leaves no record either.
  click(dpy, s.win, 90, 5);
  pump();
  EXPECT_EQ(calls(), (Calls{"4 release"}));
}

TEST(VSliderX, DegenerateRangeBehavesAsOneStep) {
  clear_calls();
  VSlider s(test_top_win(), Rect(150, 200, 20, 108), 0, 5, 5, nullptr, nullptr, nullptr, on_slider, col_cream, Id(2));
  EXPECT_EQ(s.max, 6);
  pump();
  press_button(dpy, s.win, 5, 100);
  // The range 5..5 acts as 5..6 with the maximum on top. At y = 60 the value is still 5 and
  // nothing is reported, y = 3 gives 6, and y = 100 gives 5 again.
  for (int y : {60, 3, 100}) {
    move_pointer(dpy, s.win, 5, y);
    pump();
  }
  release_button(dpy);
  pump();
  EXPECT_EQ(calls(), (Calls{"6", "5", "5 release"}));
}

TEST(VSliderX, TinySliderDrawsAndDragsWithoutDividingByZero) {
  clear_calls();
  // The 8 pixels of margin exceed both sliders' lengths, so the track length has to be raised
  // before anything is divided by it. The horizontal one takes part in drawing only.
  VSlider s(test_top_win(), Rect(180, 200, 12, 4), 0, 0, 100, nullptr, nullptr, nullptr, on_slider, col_cream, Id(3));
  HSlider h(test_top_win(), Rect(200, 200, 3, 0), 0, 0, 100, nullptr, nullptr, nullptr, on_slider, col_cream, Id(3));
  pump();
  press_button(dpy, s.win, 2, 1);
  move_pointer(dpy, s.win, 2, 3);
  pump();
  release_button(dpy);
  pump();
  EXPECT_FALSE(calls().empty());
}

TEST(HVSliderX, DragReportsPairs) {
  clear_calls();
  HVSlider s(test_top_win(), Rect(220, 200, 130, 119), 22, 0, Int2(0, 0), Int2(4, 4), nullptr, "a", "b", "c", "d",
             on_hv, col_cream, Id(4));
  pump();
  // AW = 130 - 22 - 4 = 104, AH = 100.
  press_button(dpy, s.win, 4, 104);
  // The first point is the starting pair 0,0 and reports nothing. At (56, 54) the offsets are 52
  // of 104 and 50 of 100, so both values are 2.
  for (auto [x, y] : {std::pair{4, 104}, {108, 104}, {108, 4}, {56, 54}}) {
    move_pointer(dpy, s.win, x, y);
    pump();
  }
  release_button(dpy);
  pump();
  EXPECT_EQ(calls(), (Calls{"4,0", "4,4", "2,2", "2,2 release"}));
}

TEST(VScrollbarX, SetPositionAndDragMoveThumb) {
  clear_calls();
  VScrollbar v(test_top(), Rect(380, 200, 0, 100), 0, 400, on_scroll, Id(5));
  EXPECT_EQ(v.width, 8);
  EXPECT_EQ(v.t.thumb, 25);
  v.set_ypos(100);
  EXPECT_EQ(v.t.pos, 25);
  pump();
  // The thumb covers y = 25 to 49, so 35 lies on it and 10 on the bare track.
  EXPECT_EQ(pixel_at(dpy, v.win, 4, 35), col_thumb);
  EXPECT_EQ(pixel_at(dpy, v.win, 4, 10), col_white);
  press_button(dpy, v.win, 4, 30);
  // Ten pixels down take the thumb from 25 to 35, and 35 * 400 / 100 = 140. The report of 100 came
  // from set_ypos.
  move_pointer(dpy, v.win, 4, 40);
  pump();
  move_pointer(dpy, v.win, 4, 400);
  pump();
  release_button(dpy);
  pump();
  EXPECT_EQ(calls(), (Calls{"100/400", "140/400", "300/400"}));
}

TEST(HScrollbarX, HeldArrowRepeatsUntilThumbReachesEnd) {
  clear_calls();
  HScrollbar h(test_top(), Rect(20, 330, 116, 0), Style(1, 0, 10), 0, 100, on_scroll, Id(6));
  // Two arrows of 8 pixels come off both the width and the range: the track is 116 - 16 = 100 and
  // the range 216 - 16 = 200.
  h.set_range(216);
  EXPECT_EQ(h.t.range, 200);
  EXPECT_EQ(h.t.thumb, 50);
  pump();
  press_button(dpy, h.win, 112, 4);
  pump_for(1300);
  // The repeat stays on after the thumb has reached its end and reports stop; the button release
  // is what turns it off.
  EXPECT_TRUE(repeating());
  release_button(dpy);
  pump();
  EXPECT_FALSE(repeating());
  Calls want;
  for (int v = 10; v <= 100; v += 10) want.push_back(std::to_string(v) + "/200 repeat");
  EXPECT_EQ(calls(), want);
  // Left arrow 8, thumb position 50, and half of the thumb length 50.
  EXPECT_EQ(pixel_at(dpy, h.win, 8 + 50 + 25, 4), col_thumb);
}

TEST(HScrollbarX, WheelDuringRepeatDoesNotSwallowTheRelease) {
  clear_calls();
  HScrollbar h(test_top(), Rect(20, 350, 116, 0), Style(1, 0, 10), 0, 1000, on_scroll, Id(7));
  pump();
  press_button(dpy, h.win, 112, 4);
  pump_for(250);
  // The wheel's own press and release arrive while button 1 is held. They must not make the
  // scrollbar miss the later release of button 1, or the repeat would run on.
  click(dpy, h.win, 60, 4, 4);  // wheel turn
  pump();
  release_button(dpy);
  pump();
  EXPECT_FALSE(repeating());
  // The number of repeats depends on timing, so the test compares counts before and after instead
  // of exact reports.
  size_t n = calls().size();
  pump_for(300);
  EXPECT_EQ(calls().size(), n);
  // Button 1 works at once after the wheel.
  press_button(dpy, h.win, 60, 4);
  move_pointer(dpy, h.win, 70, 4);
  pump();
  release_button(dpy);
  pump();
  EXPECT_GT(calls().size(), n);
}

TEST(HScrollbarX, WideningInModeTwoKeepsTheRangeWhole) {
  HScrollbar h(test_top(), Rect(20, 370, 116, 0), Style(1, 0, 10), 2, 216, on_scroll, Id(8));
  // Widening and narrowing by the same amount must bring the range back to 200 each time, with no
  // loss that adds up over the rounds.
  for (int i = 0; i < 5; ++i) {
    h.adjust_width(test_top(), 10);
    h.adjust_width(test_top(), -10);
  }
  EXPECT_EQ(h.t.range, 200);
  h.adjust_width(test_top(), 20);
  EXPECT_EQ(h.t.track, 120);
  EXPECT_EQ(h.t.range, 220);
}

}  // namespace

// The tools panel's table, the selection buttons and the meter slider.
#include "app/views/tools.h"
#include "app/views/view_registry.h"
#include "tests/app/views/views_fixture.h"

namespace {
using ToolsTest = ViewsTest;

// At namespace scope the counters can be reached by hook lambdas without captures. They outlive a
// test, so each test zeroes those it uses.
int tools_off_calls = 0, lamp_calls = 0, unset_calls = 0;

TEST_F(ToolsTest, ToolButtonsChooseTheirActions) {
  const int pairs[][2] = {{'sel', 's'}, {'all', 'a'}, {'prta', 'p'}, {'up', act_sharp}, {'ninf', 'i'}};
  for (auto& p : pairs) {
    exp_rbutton_cmd(p[0], 0, true);
    EXPECT_EQ(a.edit_action, p[1]);
    // tool_tag must lead back from the action to the tag of its button, so the two mappings are
    // checked against each other.
    EXPECT_EQ(tool_tag(p[1]), p[0]);
    exp_rbutton_cmd(p[0], 0, false);
    EXPECT_EQ(a.edit_action, 0);
  }
  a.edit_action = 'm';
  exp_rbutton_cmd('zzz', 0, true);
  // An unknown tag keeps the current tool and reports the tag as a decimal number.
  EXPECT_EQ(a.edit_action, 'm');
  EXPECT_TRUE(msgs.has("exp_rbutton_cmd: unk cmd " + std::to_string('zzz')));
}

TEST_F(ToolsTest, SelectionButtonsActAndSwitchTheToolsOff) {
  tools_off_calls = lamp_calls = 0;
  a.edit_hooks.tools_off = [] { ++tools_off_calls; };
  a.edit_hooks.score_changed = [] { ++lamp_calls; };
  note(20, 3, 2);
  selection.take_for(&v0);
  v0.select_from(0);
  a.edit_action = 's';
  EXPECT_TRUE(selection_button_cmd('shmu', 12));
  EXPECT_EQ(row(13, 2, 6), ".SS.");
  EXPECT_EQ(a.edit_action, 0);
  EXPECT_EQ(tools_off_calls, 1);
  EXPECT_EQ(lamp_calls, 1);
  EXPECT_FALSE(selection_button_cmd('ok', 0));
}

TEST_F(ToolsTest, MeterSliderReleaseTable) {
  unset_calls = 0;
  a.edit_hooks.unset_active = [] { ++unset_calls; };
  score_views[0] = &v0;
  score_views[1] = &v1;
  a.active_view = -99;
  EXPECT_EQ(meter_shown(-1), 8);
  meter_release(3);  // no active view: the global meter
  EXPECT_EQ(a.meter, 16);
  EXPECT_EQ(sc->meter, 0);
  a.active_view = 0;
  // The score's own meter is still 0, so the global one shows through. The next release writes to
  // the active score and leaves the global 16 alone.
  EXPECT_EQ(meter_shown(-1), 16);
  meter_release(0);
  EXPECT_EQ(sc->meter, 6);
  EXPECT_EQ(a.meter, 16);
  meter_release(-1);  // a click without motion chooses nothing
  EXPECT_EQ(sc->meter, 6);
  // Each of the three releases calls the hook, including the one that chose nothing.
  EXPECT_EQ(unset_calls, 3);
  // The registry is global while the views belong to the fixture, so the pointers must go before
  // the views do.
  score_views[0] = score_views[1] = nullptr;
}

TEST_F(ToolsTest, MoveBeyondTheLongestScoreKeepsTheNotes) {
  ASSERT_TRUE(sc->ensure(max_score_len));
  int c0 = max_score_len - 3;
  note(20, c0, 2);
  note(20, 100, 1);
  selection.take_for(&v0);
  v0.select_col(100);
  v0.select_col(c0);
  v0.select_col(c0 + 1);
  v0.first_col = c0 - 10;
  a.edit_action = 'm';
  int x = cx(v0, c0), y = cy(20);
  v0.mouse_down(x, y, 1);
  // The drag overshoots to nine columns and returns to three, and only the final offset may count.
  // Column 100 goes to 103; c0 + 3 equals max_score_len, so the last two notes stay in place,
  // still selected.
  v0.mouse_moved(x + 6 * 9, y);
  v0.mouse_moved(x + 6 * 3, y);
  v0.mouse_up(x + 6 * 3, y);
  EXPECT_EQ(row(20, c0, c0 + 2), "SS");
  EXPECT_EQ(row(20, 100, 104), "...S");
  EXPECT_EQ(selection.list.size(), 3u);
  EXPECT_EQ(count_selected_marks(), 3);
}
}  // namespace

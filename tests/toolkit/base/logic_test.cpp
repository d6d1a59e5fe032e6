/*
 * Checks the toolkit's plain data code, whose results can be read without opening a display:
 * integer and rectangle arithmetic, growing arrays, the widget registry and the splitting of text
 * at tab marks. Most tests run a table of inputs against expected results. Alerts raised on the
 * way are caught by record_alert, which a test installs with set_alert_window and removes again
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/alert.h"
#include "toolkit/intops.h"
#include "toolkit/registry.h"
#include "toolkit/textwin.h"
#include "toolkit/uev.h"

// The toolkit calls these two hooks, so each program has to define them. x_env.cpp defines the
// same functions, so the two files cannot be linked into one program.
void handle_uev(int, int, int) {}
void exit_hook() {}

namespace {
std::vector<std::string> alerts;
void record_alert(const char* text) { alerts.emplace_back(text); }
}  // namespace

TEST(ValueTypes, IdWithOneIntHasNoSecond) {
  Id id(7);
  EXPECT_EQ(id.id1, 7);
  EXPECT_EQ(id.id2, -1);
  Label l("x");
  EXPECT_EQ(l.undersc, -1);
  EXPECT_EQ(l.draw, nullptr);
}

TEST(IntOps, RoundedDiv) {
  struct {
    // Halves round up, as 15 / 10 gives 2, and a zero divisor gives 0 instead of a trap.
    int n, d, q;
  } cases[] = {{5, 10, 1}, {4, 10, 0}, {15, 10, 2}, {0, 7, 0}, {14, 7, 2}, {3, 0, 0}};
  for (auto& c : cases) EXPECT_EQ(rounded_div(c.n, c.d), c.q) << c.n << "/" << c.d;
}

TEST(IntOps, RectOverlapCountsTouching) {
  // The edges are at x 10 and 30 and at y 10 and 22. A rectangle starting at exactly 30 or 22
  // still meets it, one pixel further does not, and a shared corner is enough.
  Rect a(10, 10, 20, 12);
  struct {
    Rect b;
    bool meet;
  } cases[] = {{Rect(30, 10, 5, 5), true},  {Rect(31, 10, 5, 5), false},
               {Rect(0, 0, 10, 10), true},  {Rect(0, 0, 9, 9), false},
               {Rect(15, 22, 1, 1), true},  {Rect(15, 23, 1, 1), false},
               {Rect(12, 12, 2, 2), true}};
  for (auto& c : cases) {
    EXPECT_EQ(rect_overlap(a, c.b), c.meet) << c.b.x << "," << c.b.y;
    EXPECT_EQ(rect_overlap(c.b, a), c.meet);
  }
}

TEST(Registry, GrowsByDoublingWithNullSlots) {
  WidgetList list("test", 1);
  int a, b, c;
  list.add(&a);
  EXPECT_EQ(list.capacity, 1);
  list.add(&b);
  EXPECT_EQ(list.capacity, 2);
  list.add(&c);
  ASSERT_EQ(list.capacity, 4);
  EXPECT_EQ(list.items[2], &c);
  EXPECT_EQ(list.items[3], nullptr);
  delete[] list.items;
}

TEST(Registry, RemovalSwapsWithLastAndReportsStrangers) {
  WidgetList list("test", 2);
  int a, b, c, d;
  list.add(&a);
  list.add(&b);
  list.add(&c);
  EXPECT_TRUE(list.remove(&a));
  // last is the index of the last item, not a count, so 1 means two are left. The gap at slot 0
  // was filled by the last item, so order is not kept.
  ASSERT_EQ(list.last, 1);
  EXPECT_EQ(list.items[0], &c);
  EXPECT_EQ(list.items[1], &b);
  alerts.clear();
  set_alert_window(record_alert);
  EXPECT_FALSE(list.remove(&d));
  set_alert_window(nullptr);
  EXPECT_EQ(alerts, std::vector<std::string>{"unlist_widget: widget not found"});
  EXPECT_EQ(list.last, 1);
  delete[] list.items;
}

TEST(Registry, KindsHaveTheirNamesAndCapacities) {
  EXPECT_STREQ(registry(reg_dialog).name, "DialogWin");
  EXPECT_EQ(registry(reg_dialog).capacity, 1);
  EXPECT_STREQ(registry(reg_bgr_backgr).name, "BgrWin (backgr)");
  EXPECT_EQ(registry(reg_vslider).capacity, 50);
  EXPECT_STREQ(registry(reg_cmdmenu).name, "CmdMenu");
}

TEST(ReAlloc, CopiesAndFills) {
  int cap = 3;
  int* arr = new int[3]{1, 2, 3};
  // The capacity is passed by reference and doubled, 3 to 6, and the new slots get the fill value.
  // The caller must go on with the returned pointer.
  arr = re_alloc(arr, cap, -1);
  ASSERT_EQ(cap, 6);
  EXPECT_EQ(arr[2], 3);
  EXPECT_EQ(arr[3], -1);
  EXPECT_EQ(arr[5], -1);
  delete[] arr;
}

TEST(TabMarks, SplitLinesAtPositiveNumbers) {
  struct Case {
    // A '#' is a mark only with a positive number after it, so "#0" and "#y" stay in the text. A
    // mark at the start or end gives an empty piece.
    const char* line;
    std::vector<std::string> pieces;
    std::vector<int> offsets;
  } cases[] = {
      {"nr#40name", {"nr", "name"}, {0, 40}},
      {"a#0b", {"a#0b"}, {0}},
      {"#", {"#"}, {0}},
      {"x#y", {"x#y"}, {0}},
      {"#10a#200b", {"", "a", "b"}, {0, 10, 200}},
      {"end#5", {"end", ""}, {0, 5}},
  };
  for (const Case& c : cases) {
    TabSegment segs[16];
    int n = tab_segments(c.line, segs, 16);
    ASSERT_EQ(n, static_cast<int>(c.pieces.size())) << c.line;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(std::string(c.line + segs[i].start, segs[i].len), c.pieces[i]) << c.line;
      EXPECT_EQ(segs[i].offset, c.offsets[i]) << c.line;
    }
  }
}

TEST(TabMarks, HugeNumberDoesNotOverflow) {
  TabSegment segs[4];
  // The number is far beyond the range of int, and the offset must still come out positive.
  int n = tab_segments("a#99999999999999999999b", segs, 4);
  ASSERT_EQ(n, 2);
  EXPECT_GT(segs[1].offset, 0);
}

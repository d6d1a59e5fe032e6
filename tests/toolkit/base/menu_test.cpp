// Choice menus and command menus driven through the loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/xserver.h"
#include "tests/toolkit/base/x_env.h"
#include "tests/toolkit/base/x_top.h"
#include "toolkit/alert.h"
#include "toolkit/loop.h"
#include "toolkit/menu.h"
#include "toolkit/registry.h"
#include "toolkit/subwin.h"
#include "toolkit/xwindows.h"

namespace {
int fills = 0;
int items_to_add = 0;
// The fill callback receives only ids, so the menu to be filled is passed through this variable.
// It must be set before the menu is clicked.
ChMenu* filling = nullptr;
std::vector<int> chosen;
void fill(int, int) {
  ++fills;
  static const char* names[] = {"one", "two", "three", "four", "five"};
  // There are five names, so items_to_add must not go above 5.
  for (int i = 0; i < items_to_add; ++i) filling->add_item(names[i], nullptr);
}
void choose(int, int, MenuItem* item) { chosen.push_back(item->nr); }

ChMenu* make_chmenu(int side, int vplace) {
  // The menu is not deleted here and stays on the shared main window, so tests that leave a popup
  // open reset it at the end.
  auto* m = new ChMenu(test_top_win()->win, Rect(150, 100, 80, 0), 0, fill, choose, "Menu",
                       Style(side, 0, vplace), col_cream, Id('chm', 1));
  filling = m;
  pump();
  return m;
}

// Clicks the menu so that fill adds n items and the popup opens.
void open_with(ChMenu* m, int n) {
  items_to_add = n;
  click(dpy, m->win, 10, 20);
  pump();
}

Point window_offset(Window a, Window b) {
  int x, y;
  Window child;
  // This gives the corner inside the border. The tests subtract 1 to get the outer corner of a
  // popup.
  XTranslateCoordinates(dpy, a, b, 0, 0, &x, &y, &child);
  return Point(x, y);
}

std::vector<std::pair<int, int>> commands;
void mbut(int a, int b) { commands.emplace_back(a, b); }
CmdMenu* cmd_filling = nullptr;
int buttons_to_add = 3;
void cmd_fill() {
  static const char* texts[] = {"first", "second", "third", "fourth"};
  // Button i carries the ids 10 + i and 20 + i, so a recorded command tells which button ran.
  for (int i = 0; i < buttons_to_add; ++i) cmd_filling->add_mbut(texts[i % 4], mbut, 10 + i, 20 + i);
}

std::vector<std::string> alerts;
void record_alert(const char* t) { alerts.emplace_back(t); }
}  // namespace

TEST(ChMenu, NoItemsNoPopup) {
  ChMenu* m = make_chmenu(2, 0);
  items_to_add = 0;
  fills = 0;
  click(dpy, m->win, 10, 20);
  pump();
  // The click does ask for items; with none added, no popup window is made.
  EXPECT_EQ(fills, 1);
  EXPECT_EQ(m->popup, 0u);
}

TEST(ChMenu, SidePopupPlacement) {
  ChMenu* m = make_chmenu(1, 1);
  open_with(m, 4);
  ASSERT_NE(m->popup, 0u);
  int W = m->popup_width;
  int widest = 0;
  for (const char* t : {"one", "two", "three", "four"}) widest = std::max(widest, text_width(t));
  EXPECT_EQ(W, widest + 6);
  // The popup's outer corner (border included) lies at -W - 3, -28 of the menu.
  Point off = window_offset(m->popup, m->win);
  // With a border on both sides the popup is W + 2 wide, so from -W - 3 it ends at -2 and leaves
  // one free column beside the menu.
  EXPECT_EQ(off.x - 1, -W - 3);
  EXPECT_EQ(off.y - 1, -28);
  m->reset();
}

TEST(ChMenu, ItemClickAndCloseByAnotherClick) {
  ChMenu* m = make_chmenu(2, 0);
  open_with(m, 3);
  ASSERT_NE(m->popup, 0u);
  EXPECT_EQ(m->list->count(), 3);
  chosen.clear();
  // Rows are 14 pixels high and counted from 0: y is 33, and 33 / 14 gives row 2, the third item.
  click(dpy, m->popup, 5, 2 * 14 + 5);
  pump();
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_NE(m->popup, 0u);  // stays open
  fills = 0;
  click(dpy, m->win, 10, 20);
  pump();
  // The second click on the menu only closes the popup and empties the list; fill is not run
  // again.
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(m->popup, 0u);
  EXPECT_EQ(m->list->count(), 0);
}

TEST(ChMenu, RowsOutsideTheListAreIgnored) {
  ChMenu* m = make_chmenu(2, 0);
  open_with(m, 2);
  ASSERT_NE(m->popup, 0u);
  chosen.clear();
  Window pop = m->popup;
  m->list->reset();  // a shared list emptied meanwhile
  // The popup is open but its list is empty, so even y 5, in row 0, has no item. -3 is worth a
  // case because -3 / 14 is 0 in C++ and looks like row 0 after the division. 40 falls in row 2,
  // beyond the two rows shown.
  for (int y : {-3, 5, 40}) {
    XEvent ev{};
    ev.type = ButtonPress;
    ev.xbutton.window = pop;
    ev.xbutton.button = 1;
    ev.xbutton.y = y;
    // The events are handed straight to the dispatcher, since a real click inside the popup could
    // not have a negative y.
    handle_event(&ev);
  }
  EXPECT_TRUE(chosen.empty());
  m->reset();
}

TEST(ChMenu, PressOnTheMainWindowResetsMenus) {
  ChMenu* m = make_chmenu(2, 0);
  open_with(m, 2);
  ASSERT_NE(m->popup, 0u);
  // This spot near the lower right corner of the main window is clear of the menu and its popup.
  click(dpy, test_top_win()->win, 390, 290);
  pump();
  EXPECT_EQ(m->popup, 0u);
}

TEST(ChMenu, DrawsChoiceBoxArrowAndTitle) {
  ChMenu* m = make_chmenu(2, 0);
  m->set_choice(1, "two");
  m->draw();
  EXPECT_EQ(pixel_at(dpy, m->win, 40, 20), 0xFFFFFFu);          // choice box
  // The arrow box is placed from the right edge, so its probes count back from the menu's width of
  // 80.
  EXPECT_EQ(pixel_at(dpy, m->win, 80 - 2, 28), 0xD0D0D0u);      // arrow box
  EXPECT_EQ(pixel_at(dpy, m->win, 80 - 7, 20), 0x000000u);      // triangle
  EXPECT_EQ(pixel_at(dpy, m->win, 0, 20), 0x707070u);           // outline
  EXPECT_EQ(pixel_at(dpy, m->win, 70, 5), 0xEEE8CDu);           // title row background
}

TEST(CmdMenu, PopupWidthIsTheLargerOfTitleAndButtons) {
  cmd_filling = new CmdMenu(test_top_win()->win, Rect(20, 200, 60, 0), 0, cmd_fill, "File",
                            col_cream);
  EXPECT_EQ(cmd_filling->height, 14);
  pump();
  buttons_to_add = 3;
  press_button(dpy, cmd_filling->win, 5, 5);
  pump();
  ASSERT_NE(cmd_filling->popup, 0u);
  // The three button texts need less than the title's 60 pixels, so the popup takes the title's
  // width.
  EXPECT_EQ(cmd_filling->popup_width, 60);
  release_button(dpy);
  pump();
  EXPECT_EQ(cmd_filling->popup, 0u);
}

TEST(CmdMenu, PressDragReleaseRunsTheButtonUnderThePointer) {
  auto* m = new CmdMenu(test_top_win()->win, Rect(100, 200, 0, 0), 0, cmd_fill, "Edit", col_cream);
  // A width of 0 makes the menu fit its title, with 2 pixels to spare.
  EXPECT_EQ(m->width, text_width("Edit", font_bold) + 2);
  cmd_filling = m;
  buttons_to_add = 3;
  pump();
  commands.clear();
  press_button(dpy, m->win, 3, 5);
  pump();
  ASSERT_NE(m->popup, 0u);
  EXPECT_EQ(pixel_at(dpy, m->popup, 2, 2), 0xE2E2E2u);
  // The button stays down while the pointer passes from the title into the popup, as in a real
  // drag.
  move_pointer(dpy, m->win, 3, 20);  // leave the title downward
  pump();
  // Buttons are 18 pixels high, so y 42 lies in button 2, whose ids are 12 and 22.
  move_pointer(dpy, m->popup, 3, 2 * 18 + 6);
  pump();
  EXPECT_EQ(m->hilited, 2);
  EXPECT_EQ(pixel_at(dpy, m->popup, 2, 2 * 18 + 2), 0x6495EDu);
  release_button(dpy);
  pump();
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{12, 22}}));
  EXPECT_EQ(m->popup, 0u);
  // Releasing on the title only closes.
  commands.clear();
  press_button(dpy, m->win, 3, 5);
  pump();
  release_button(dpy);
  pump();
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(m->popup, 0u);
  // The pointer is taken off the menu so that it does not rest there when the next test begins.
  move_pointer(dpy, test_top_win()->win, 390, 290);
  pump();
}

TEST(CmdMenu, ExposedPopupIsRedrawnWithItsButtons) {
  auto* m = new CmdMenu(test_top_win()->win, Rect(300, 200, 0, 0), 0, cmd_fill, "View", col_cream);
  cmd_filling = m;
  buttons_to_add = 2;
  pump();
  press_button(dpy, m->win, 3, 5);
  pump();
  ASSERT_NE(m->popup, 0u);
  // A width and height of 0 mean the rest of the window, so the whole popup is cleared and
  // exposed.
  XClearArea(dpy, m->popup, 0, 0, 0, 0, True);
  XClearArea(dpy, m->win, 0, 0, 0, 0, True);
  pump();
  EXPECT_EQ(pixel_at(dpy, m->popup, 2, 18 + 2), 0xE2E2E2u);  // second button's face
  EXPECT_EQ(pixel_at(dpy, m->win, m->width - 1, 1), 0x6495EDu);  // title still highlighted
  release_button(dpy);
  pump();
  EXPECT_EQ(m->popup, 0u);
  move_pointer(dpy, test_top_win()->win, 390, 290);
  pump();
}

TEST(CmdMenu, TwentyFirstButtonIsDropped) {
  CmdMenu m(test_top_win()->win, Rect(200, 200, 0, 0), 0, cmd_fill, "More", col_cream);
  alerts.clear();
  set_alert_window(record_alert);
  // Indices 0 to 19 are taken. The 21st call only raises the alert and leaves lst_ind at 19.
  for (int i = 0; i < 21; ++i) m.add_mbut("b", mbut, i, 0);
  set_alert_window(nullptr);
  EXPECT_EQ(m.lst_ind, 19);
  EXPECT_EQ(alerts, std::vector<std::string>{"menu buttons > 20"});
  // The menu lives on the stack, so it is taken out of the registry before it goes away.
  unlist_widget(reg_cmdmenu, &m);
}

TEST(ChMenu, PopupStaysInItsOwnWindowWhenThatIsFramed) {
  // A window manager's frame around a sub-window: the popup belongs to the
  // sub-window, not to the frame.
  Window frame = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 320, 240, 0, 0, 0);
  SubWin sub("framed", Rect(0, 0, 300, 200), true, col_white, nullptr, nullptr, Id(0));
  // The offset of 10, 20 imitates a frame's border and title bar. A popup placed relative to the
  // frame would be off by that much.
  XReparentWindow(dpy, sub.win, frame, 10, 20);
  XMapWindow(dpy, frame);
  pump();
  auto* m = new ChMenu(sub.win, Rect(20, 60, 80, 0), 0, fill, choose, "Framed", Style(2, 0, 0),
                       col_cream, Id('chm', 2));
  filling = m;
  pump();
  open_with(m, 2);
  ASSERT_NE(m->popup, 0u);
  Window root, parent, *kids = nullptr;
  unsigned int n;
  ASSERT_TRUE(XQueryTree(dpy, m->popup, &root, &parent, &kids, &n));
  // The list of children is allocated by Xlib and has to be freed, though only the parent is
  // wanted.
  if (kids) XFree(kids);
  EXPECT_EQ(parent, sub.win);
  Point off = window_offset(m->popup, m->win);
  EXPECT_EQ(off.x - 1, 0);
  // The popup opens below the menu, left edges in line, with its outer corner 2 pixels past the
  // menu's height.
  EXPECT_EQ(off.y - 1, m->height + 2);
  m->reset();
  // Destroying a window destroys its children too, so the sub-window is moved back to the root
  // before the frame goes.
  XReparentWindow(dpy, sub.win, DefaultRootWindow(dpy), 0, 0);
  XDestroyWindow(dpy, frame);
  pump();
}

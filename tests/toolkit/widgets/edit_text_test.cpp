/*
 * Tests the multi-line text behind the edit window by direct calls, with no window involved. Most
 * tests fill the lines, click to place the cursor, send keys or a paste, and compare all lines
 * through lines_of. The position is held in line and col, and last is the index of the last line,
 * not a count. Clicks are in pixels, with 14 per line and char_width per column. Calls that get a
 * bad index or too small a buffer raise an alert, which AlertCapture collects.
 */
#include "toolkit/edit_text.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/alert_capture.h"

namespace {

std::vector<std::string> lines_of(const EditText& e) {
  std::vector<std::string> v;
  for (int i = 0; i <= e.last; ++i) v.emplace_back(e.text(i));
  return v;
}

using Lines = std::vector<std::string>;

void fill(EditText& e, const Lines& lines) {
  for (size_t i = 0; i < lines.size(); ++i) e.set_line(lines[i].c_str(), int(i));
}

// Sends the string as single key presses, with a newline turned into the Return key, so lines are
// split the way a user would do it.
void type(EditText& e, const char* s) {
  for (; *s; ++s) e.key(*s == '\n' ? XK_Return : *s, false);
}

TEST(EditText, ClickOnEmptyTextThenTypeAndReturnTwice) {
  EditText e;
  ASSERT_TRUE(e.click(300, 200));
  EXPECT_EQ(e.line, 0);
  EXPECT_EQ(e.col, 0);
  type(e, "ab\n\n");
  EXPECT_EQ(lines_of(e), (Lines{"ab", "", ""}));
  EXPECT_EQ(e.line, 2);
  EXPECT_EQ(e.col, 0);
}

// One key press with the text and cursor before and after it.
struct KeyCase {
  const char* name;
  Lines before;
  int line, col;
  int key;
  Lines after;
  int line_after, col_after;
};

TEST(EditText, KeyRules) {
  const KeyCase cases[] = {
      {"return splits", {"hello"}, 0, 2, XK_Return, {"he", "llo"}, 1, 0},
      {"return at end", {"ab", "cd"}, 0, 2, XK_Return, {"ab", "", "cd"}, 1, 0},
      {"return at start", {"ab"}, 0, 0, XK_Return, {"", "ab"}, 1, 0},
      {"backspace joins", {"ab", "cd"}, 1, 0, XK_BackSpace, {"abcd"}, 0, 2},
      {"backspace joins into empty", {"", "cd", "ef"}, 1, 0, XK_BackSpace, {"cd", "ef"}, 0, 0},
      {"backspace on first line", {"ab"}, 0, 0, XK_BackSpace, {"ab"}, 0, 0},
      {"backspace deletes", {"abc"}, 0, 2, XK_BackSpace, {"ac"}, 0, 1},
      {"left", {"abc"}, 0, 2, XK_Left, {"abc"}, 0, 1},
      {"left at start", {"abc"}, 0, 0, XK_Left, {"abc"}, 0, 0},
      {"right", {"abc"}, 0, 2, XK_Right, {"abc"}, 0, 3},
      {"right at end", {"abc"}, 0, 3, XK_Right, {"abc"}, 0, 3},
      {"up limits column", {"ab", "cdef"}, 1, 4, XK_Up, {"ab", "cdef"}, 0, 2},
      {"up on first line", {"ab", "cd"}, 0, 1, XK_Up, {"ab", "cd"}, 0, 1},
      {"down", {"abc", "d"}, 0, 3, XK_Down, {"abc", "d"}, 1, 1},
      {"down on last line", {"ab", "cd"}, 1, 1, XK_Down, {"ab", "cd"}, 1, 1},
      {"insert", {"ac"}, 0, 1, 'b', {"abc"}, 0, 2},
      {"control key alone", {"ab"}, 0, 1, XK_Control_L, {"ab"}, 0, 1},
      {"function key", {"ab"}, 0, 1, XK_F1, {"ab"}, 0, 1},
  };
  for (const auto& c : cases) {
    EditText e;
    fill(e, c.before);
    // The click gives the text its focus; line and col are then set by hand so that a case can
    // start at any position.
    e.click(0, 0);
    e.line = c.line;
    e.col = c.col;
    e.key(c.key, false);
    EXPECT_EQ(lines_of(e), c.after) << c.name;
    EXPECT_EQ(e.line, c.line_after) << c.name;
    EXPECT_EQ(e.col, c.col_after) << c.name;
  }
}

TEST(EditText, CtrlUEmptiesLineAndOtherCtrlKeysDoNothing) {
  EditText e;
  fill(e, {"abc", "def"});
  e.click(2 * e.char_width, 14);
  e.key('x', true);
  EXPECT_EQ(lines_of(e), (Lines{"abc", "def"}));
  e.key('u', true);
  EXPECT_EQ(lines_of(e), (Lines{"abc", ""}));
  EXPECT_EQ(e.col, 0);
}

TEST(EditText, ReadOnlyTextTakesNoFocusAndIgnoresKeys) {
  EditText e;
  e.editable = false;
  fill(e, {"abc"});
  EXPECT_FALSE(e.click(0, 0));
  // The position is set by hand, so the key is refused because the text is read-only and not
  // because a cursor is missing.
  e.line = 0;
  e.col = 0;
  e.key('x', false);
  EXPECT_EQ(lines_of(e), (Lines{"abc"}));
}

TEST(EditText, ClickPlacesCursorAndAddsOneLineBelowTheLast) {
  EditText e;
  fill(e, {"abcdef", "xy"});
  const int cases[][4] = {
      // x, y, line, col
      {3 * 7, 0, 0, 3}, {100 * 7, 3, 0, 6}, {5 * 7 + 6, 15, 1, 2}, {0, 28, 2, 0},
  };
  for (auto [x, y, line, col] : cases) {
    e.click(x, y);
    EXPECT_EQ(e.line, line) << x << "," << y;
    EXPECT_EQ(e.col, col) << x << "," << y;
  }
  EXPECT_EQ(e.last, 2);
  e.click(0, 500);
  EXPECT_EQ(e.line, 3);
  EXPECT_EQ(e.last, 3);
}

TEST(EditText, InsertAndSetLineGrowFarPastCapacity) {
  AlertCapture alerts;
  EditText e;
  // Setting a line beyond the end fills the gap with empty lines.
  e.set_line("far", 3 * 100);
  EXPECT_EQ(e.last, 300);
  EXPECT_STREQ(e.text(300), "far");
  EXPECT_STREQ(e.text(150), "");
  // Past the end nothing has to move, so the line gets exactly the index asked for.
  e.insert_line("further", 1000);
  EXPECT_EQ(e.last, 1000);
  EXPECT_STREQ(e.text(1000), "further");
  // Inserting at the front moves every line down by one: 300 becomes 301 and 1000 becomes 1001.
  e.insert_line("first", 0);
  EXPECT_EQ(e.last, 1001);
  EXPECT_STREQ(e.text(0), "first");
  EXPECT_STREQ(e.text(301), "far");
  EXPECT_STREQ(e.text(1001), "further");
  e.insert_line("bad", -1);
  e.set_line("bad", -3);
  EXPECT_EQ(e.last, 1001);
  // Each negative index is refused with an alert of its own and leaves the text alone.
  EXPECT_EQ(alerts.copy().size(), 2u);
}

// reset keeps the line records; lines moving down into their slots must not
// lose them (LeakSanitizer catches a lost one).
TEST(EditText, RecordsKeptByResetSurviveLinesMovingDown) {
  EditText e;
  fill(e, {"a", "b", "c", "d"});
  e.reset();
  fill(e, {"x"});
  // Moves "x" into slot 1, which still holds a record from the four lines before the reset.
  e.insert_line("y", 0);
  EXPECT_EQ(lines_of(e), (Lines{"y", "x"}));
  ASSERT_TRUE(e.click(e.char_width, edit_line_height));
  e.key(XK_Return, false);
  e.key(XK_Up, false);
  e.key(XK_Up, false);
  e.key(XK_Return, false);
  EXPECT_EQ(lines_of(e), (Lines{"", "y", "x", ""}));
  e.key(XK_BackSpace, false);
  EXPECT_EQ(lines_of(e), (Lines{"y", "x", ""}));
}

TEST(EditText, InsertLineMovesFocusedCursorDown) {
  EditText e;
  fill(e, {"a", "b", "c"});
  e.click(0, 14);
  // Inserting at the cursor's own line pushes the cursor down with its text, so it stays on "b".
  // The later insert at 3 is below it and changes nothing.
  e.insert_line("new", 1);
  EXPECT_EQ(e.line, 2);
  EXPECT_EQ(lines_of(e), (Lines{"a", "new", "b", "c"}));
  e.insert_line("x", 3);
  EXPECT_EQ(e.line, 2);
}

TEST(EditText, GetTextStopsWhenBufferIsTooSmall) {
  AlertCapture alerts;
  EditText e;
  fill(e, {"abc", "de"});
  char buf[6];
  // "abc" and its newline need 5 bytes with the closing zero. "de" no longer fits, and lines are
  // not copied in part.
  EXPECT_STREQ(e.get_text(buf, 6), "abc\n");
  ASSERT_EQ(alerts.copy().size(), 1u);
  EXPECT_EQ(alerts.copy()[0], "get_text: buffer too small: 6");
  char small[4];
  // Here the text of the line fits exactly but its newline does not, which gives a message without
  // the size.
  EXPECT_STREQ(e.get_text(small, 4), "abc");
  EXPECT_EQ(alerts.copy().back(), "get_text: buffer too small");
  char big[20];
  EXPECT_STREQ(e.get_text(big, 20), "abc\nde\n");
  EXPECT_EQ(alerts.copy().size(), 2u);
}

TEST(EditText, ReadsLongLinesWholeAndKeepsLastLineWithoutNewline) {
  TempDir dir;
  std::string long_line(5000, 'x');
  long_line += "end";
  write_file(dir.file("in.scr"), "one\n" + long_line + "\n\nlast");
  EditText e;
  // More lines than the file has, so that old lines left behind after reading would be noticed.
  fill(e, {"old", "old", "old", "old", "old", "old"});
  FILE* f = std::fopen(dir.file("in.scr").c_str(), "r");
  ASSERT_TRUE(f);
  e.read_file(f);
  std::fclose(f);
  EXPECT_EQ(lines_of(e), (Lines{"one", long_line, "", "last"}));
  FILE* out = std::fopen(dir.file("out.scr").c_str(), "w");
  e.write_text(out);
  std::fclose(out);
  // Writing ends every line with a newline, so the last line gains the one it lacked in the input.
  EXPECT_EQ(read_file(dir.file("out.scr")), "one\n" + long_line + "\n\nlast\n");
}

void count_return(void* n) { ++*static_cast<int*>(n); }

TEST(EditText, PasteSplitsAtNewlinesAndDropsControlBytes) {
  EditText e;
  fill(e, {"<>"});
  e.click(7, 0);
  int returns = 0;
  // The literal is split because "e" is a hex digit and would otherwise become part of the \xe9
  // escape.
  const char text[] = "ab\ncd\t\x01\xe9" "e\nf";
  e.paste(text, int(sizeof text - 1), count_return, &returns);
  EXPECT_EQ(lines_of(e), (Lines{"<ab", "cde", "f>"}));
  // The callback runs once for each newline in the paste and gets the pointer passed as the last
  // argument.
  EXPECT_EQ(returns, 2);
  EXPECT_EQ(e.line, 2);
  EXPECT_EQ(e.col, 1);
}

TEST(EditText, LargePasteArrivesWhole) {
  EditText e;
  e.click(0, 0);
  std::string text;
  for (int i = 0; text.size() < 10240; ++i) text += "line " + std::to_string(i) + " of the paste\n";
  e.paste(text.data(), int(text.size()), nullptr, nullptr);
  // The spare bytes leave room for the extra newline and the closing zero.
  std::string back(text.size() + 10, '\0');
  e.get_text(back.data(), int(back.size()));
  // The paste ends in a newline, so an empty last line follows it, and get_text adds a newline for
  // that line too.
  EXPECT_EQ(std::string(back.c_str()), text + "\n");
}

TEST(EditText, CursorLineScrollsAndTextStartsAtOffset) {
  EditText e;
  e.width = 100;  // room for 12 characters before the offset moves
  e.click(0, 0);
  type(e, "abcdefghijklmnop");
  EXPECT_GT(e.at(0)->hoff, 0);
  EditLineView v = e.view(0);
  EXPECT_LT(v.cursor_x, e.width - 10 + 1);
  // The view's text begins at the first character still in the window, so the offset has already
  // been applied.
  EXPECT_STREQ(v.text, e.text(0) + e.at(0)->hoff);
  for (int i = 0; i < 16; ++i) e.key(XK_Left, false);
  EXPECT_EQ(e.col, 0);
  v = e.view(0);
  EXPECT_GE(v.cursor_x, 0);
  // An offset left past the end by a shortened line draws nothing past it.
  e.at(0)->hoff = 10;
  e.key('u', true);
  // Set again because the key may have changed the offset; on the now empty line it lies past the
  // end.
  e.at(0)->hoff = 10;
  v = e.view(0);
  EXPECT_EQ(v.text, nullptr);
  e.set_line("ab", 0);
  e.at(0)->hoff = 10;
  EXPECT_STREQ(e.at(0)->shown(), "");
}

TEST(EditText, ViewShowsOnlyLinesInWindow) {
  EditText e;
  e.height = 56;
  fill(e, {"a", "b", "c", "d", "e", "f"});
  const int cases[][3] = {
      // y offset, line, visible
      {0, 0, 1}, {0, 4, 1}, {0, 5, 0}, {28, 0, 0}, {28, 1, 1}, {28, 6, 1},
  };
  for (auto [off, line, visible] : cases) {
    e.y_off = off;
    EXPECT_EQ(e.view(line).visible, bool(visible)) << off << " " << line;
  }
}

TEST(EditText, YOffsetRedrawsOnlyForLargeMovesOrNearTop) {
  // A move of 13 pixels asks for no redraw and one of 14 does. From 20 to 14 is a move of only 6,
  // but it ends near the top and so redraws.
  const int cases[][3] = {
      // from, to, redraw
      {0, 10, 1}, {100, 113, 0}, {100, 114, 1}, {100, 87, 0}, {20, 14, 1}, {50, 50, 0},
  };
  for (auto [from, to, redraw] : cases) {
    EditText e;
    e.y_off = from;
    EXPECT_EQ(e.set_y_off(to), bool(redraw)) << from << "->" << to;
  }
}

TEST(EditText, DirtySpanCoversMovedLines) {
  EditText e;
  fill(e, {"a", "b", "c", "d"});
  int lo, hi;
  // Taking the span also clears it. What fill and then the click marked is removed first, so only
  // the backspace is measured.
  e.take_dirty(lo, hi);
  e.click(0, 14);
  e.take_dirty(lo, hi);
  e.key(XK_BackSpace, false);
  ASSERT_TRUE(e.take_dirty(lo, hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 3);  // the old last slot is cleared too
  EXPECT_FALSE(e.take_dirty(lo, hi));
}

TEST(EditText, InfoReportsCursorOnlyWithFocus) {
  EditText e;
  fill(e, {"abc", "de"});
  int n, line, len;
  e.get_info(&n, &line, &len);
  // The first value is the index of the last line, so two lines give 1.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(line, -1);
  EXPECT_EQ(len, -1);
  e.click(0, 14);
  e.get_info(&n, &line, &len);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(len, 2);
  e.drop_cursor();
  // Null is allowed for values the caller does not want.
  e.get_info(nullptr, &line, nullptr);
  EXPECT_EQ(line, -1);
}

}  // namespace

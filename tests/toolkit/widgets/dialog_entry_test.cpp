/*
 * Tests the one-line text entry of dialogs by calling its key, click, paste and set methods
 * directly and reading its public fields. A cursor of -1 means that there is none; typing and
 * pasting then change nothing until a click or the right key gives one. The horizontal offset
 * text.hoff is the number of characters scrolled out on the left, and both clicks and cursor_x
 * count from it.
 */
#include "toolkit/dialog_entry.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>

namespace {

struct EntryKeyCase {
  const char* name;
  const char* text;
  int cursor;
  int key;
  bool ctrl;
  const char* after;
  int cursor_after;
  // The expected result of key(), which is true only for Return in these cases.
  bool action;
};

TEST(DialogEntry, KeyRules) {
  const EntryKeyCase cases[] = {
      {"insert", "ac", 1, 'b', false, "abc", 2, false},
      {"insert without cursor", "ac", -1, 'b', false, "ac", -1, false},
      {"ctrl-u", "abc", -1, 'u', true, "", 0, false},
      {"other ctrl key", "abc", 1, 'x', true, "abc", 1, false},
      {"backspace", "abc", 3, XK_BackSpace, false, "ab", 2, false},
      {"backspace at start", "abc", 0, XK_BackSpace, false, "abc", 0, false},
      {"backspace without cursor", "abc", -1, XK_BackSpace, false, "abc", -1, false},
      {"return", "abc", 2, XK_Return, false, "abc", -1, true},
      {"left", "abc", 2, XK_Left, false, "abc", 1, false},
      {"left at start", "abc", 0, XK_Left, false, "abc", 0, false},
      {"left without cursor", "abc", -1, XK_Left, false, "abc", -1, false},
      {"right", "abc", 2, XK_Right, false, "abc", 3, false},
      {"right at end", "abc", 3, XK_Right, false, "abc", 3, false},
      {"right gives a cursor", "abc", -1, XK_Right, false, "abc", 0, false},
      {"right on empty entry", "", -1, XK_Right, false, "", 0, false},
      {"function key", "abc", 1, XK_F2, false, "abc", 1, false},
  };
  for (const auto& c : cases) {
    DialogEntry d;
    d.set(c.text);
    // Assigned after set(), because set() drops the cursor.
    d.cursor = c.cursor;
    EXPECT_EQ(d.key(c.key, c.ctrl), c.action) << c.name;
    EXPECT_STREQ(d.text.buf, c.after) << c.name;
    EXPECT_EQ(d.cursor, c.cursor_after) << c.name;
  }
}

TEST(DialogEntry, TypingAfterReturnNeedsANewCursor) {
  DialogEntry d;
  d.set("name");
  // Far to the right of the text, so the cursor is limited to its end at 4.
  d.click(1000);
  EXPECT_EQ(d.cursor, 4);
  EXPECT_TRUE(d.key(XK_Return, false));
  EXPECT_EQ(d.text.hoff, 0);
  d.key('x', false);
  EXPECT_STREQ(d.text.buf, "name");
  EXPECT_TRUE(d.key(XK_Return, false));  // runs again with the same text
  // Without a cursor the right key puts one at column 0, so the x lands in front of the name.
  d.key(XK_Right, false);
  d.key('x', false);
  EXPECT_STREQ(d.text.buf, "xname");
}

TEST(DialogEntry, ClickCountsFromHorizontalOffset) {
  DialogEntry d;
  d.set("0123456789abcdefghij");
  d.text.hoff = 5;
  // Three whole characters past the offset of 5 give column 8; the 2 extra pixels are rounded
  // away.
  d.click(3 * d.char_width + 2);
  EXPECT_EQ(d.cursor, 8);
  // Left of the window the cursor stops at the first shown character, not at column 0.
  d.click(-20);
  EXPECT_EQ(d.cursor, 5);
  d.click(100 * d.char_width);
  EXPECT_EQ(d.cursor, 20);
}

TEST(DialogEntry, LongTextScrollsBothWays) {
  DialogEntry d;
  d.width = 100;
  d.set("");
  d.cursor = 0;
  for (int i = 0; i < 40; ++i) d.key('a' + i % 26, false);
  EXPECT_EQ(d.text.len, 40);
  int x = d.cursor_x();
  EXPECT_GT(d.text.hoff, 0);
  // The cursor has to stay at least 10 pixels clear of the right edge after its own 2.
  EXPECT_LE(x + 2, d.width - 10);
  EXPECT_GE(x, 2);
  for (int i = 0; i < 40; ++i) d.key(XK_Left, false);
  EXPECT_EQ(d.cursor, 0);
  EXPECT_EQ(d.cursor_x(), 2 + d.char_width * (0 - d.text.hoff));
  EXPECT_LE(d.text.hoff, 1);
}

TEST(DialogEntry, PasteKeepsPrintableBytes) {
  DialogEntry d;
  d.set("[]");
  // Without a cursor there is no place to insert, so the paste is dropped.
  d.paste("lost", 4);
  EXPECT_STREQ(d.text.buf, "[]");
  d.click(d.char_width);
  std::string big(3000, 'p');
  // Newline, tab and the byte 0x80 are dropped, while 0x7f is kept. The cursor ends at 1 + 3000 +
  // 2 = 3003.
  big += "\n\t\x7f\x80q";
  d.paste(big.data(), int(big.size()));
  EXPECT_EQ(std::string(d.text.buf), "[" + std::string(3000, 'p') + "\x7fq]");
  EXPECT_EQ(d.cursor, 3003);
}

TEST(DialogEntry, SetReplacesTextAndDropsCursor) {
  DialogEntry d;
  d.set("first");
  d.click(20);
  d.text.hoff = 3;
  std::string big(500, 'z');
  d.set(big.c_str());
  EXPECT_EQ(d.cursor, -1);
  EXPECT_EQ(d.text.hoff, 0);
  EXPECT_EQ(std::string(d.text.buf), big);
  // Null is accepted and empties the entry.
  d.set(nullptr);
  EXPECT_STREQ(d.text.buf, "");
}

}  // namespace

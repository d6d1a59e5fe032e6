/*
 * Applies clicks, keys and pasted bytes to one line of text, and moves text.hoff, the first column
 * shown, to keep the cursor in view. Typing and pasting have no effect until a click has placed
 * the cursor, and Return removes it again.
 */
#include "toolkit/dialog_entry.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include "score/intfuncs.h"

void DialogEntry::set(const char* t) {
  text.set(t);
  text.hoff = 0;
  cursor = -1;
}

void DialogEntry::click(int x) {
  cursor = imin(text.len, text.hoff + imax(0, x) / char_width);
}

void DialogEntry::insert(char c) {
  text.insert(cursor, c);
  ++cursor;
  // One step per character is enough: at width 100 and char_width 7, the 13th visible column gives
  // 93 > 90 and hoff moves by one.
  if (char_width * (cursor - text.hoff) + 2 > width - 10) ++text.hoff;
}

void DialogEntry::scroll_back() {
  if (char_width * (cursor - text.hoff) + 2 <= 9 && text.hoff > 0) --text.hoff;
}

bool DialogEntry::key(int keysym, bool ctrl) {
  if (ctrl) {
    if (keysym == 'u') {
      text.clear();
      cursor = 0;
    }
    // While Ctrl is held other keys do nothing, Return included.
    return false;
  }
  switch (keysym) {
    case XK_BackSpace:
      if (cursor < 0) return false;
      if (text.len > 0 && cursor > 0) {
        text.erase(cursor - 1);
        --cursor;
      }
      scroll_back();
      return false;
    case XK_Return:
      cursor = -1;
      text.hoff = 0;
      return true;
    case XK_Left:
      if (cursor <= 0) return false;
      --cursor;
      scroll_back();
      return false;
    case XK_Right:
      if (cursor >= text.len) return false;
      ++cursor;
      if (char_width * (cursor - text.hoff) + 2 >= width - 10) ++text.hoff;
      return false;
    default:
      break;
  }
  if (keysym >= 32 && keysym <= 127 && cursor >= 0) insert(char(keysym));
  return false;
}

void DialogEntry::paste(const char* p, int n) {
  if (cursor < 0) return;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c >= ' ' && c <= 127) insert(char(c));
  }
}

int DialogEntry::cursor_x() {
  if (cursor < 0) return -1;
  // With width 100, char_width 7 and hoff 0, cursor 20 gives 142 >= 85, so hoff becomes 20 - 12 =
  // 8 and the bar stands at x 86.
  if (char_width * (cursor - text.hoff) + 2 >= width - 15)
    text.hoff = imax(0, cursor - (width - 15) / char_width);
  return char_width * (cursor - text.hoff) + 2;
}

/*
 * Edits a table of text lines and records which of them need drawing. Clicks, keys and pasted
 * bytes move the cursor, given by line and col, and change the lines through split, join and
 * insert_char. Each change widens one dirty span, which the drawing side collects with take_dirty
 * before asking view for the lines. A slot may be null for an empty line, so code that writes text
 * gets its line through record.
 */
#include "toolkit/edit_text.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <cstdlib>
#include <cstring>

#include "score/intfuncs.h"
#include "toolkit/alert.h"

EditText::EditText() : lines(static_cast<TextLine**>(std::calloc(size_t(slots), sizeof(TextLine*)))) {}

EditText::~EditText() {
  for (int i = 0; i < slots; ++i) delete lines[i];
  std::free(lines);
}

int EditText::length(int i) const {
  TextLine* t = at(i);
  return t ? t->len : 0;
}

const char* EditText::text(int i) const {
  TextLine* t = at(i);
  return t ? t->buf : "";
}

void EditText::grow_to(int i) {
  // One slot past i stays available: with 100 slots index 98 fits, while 99 doubles the table.
  // Growing moves the table, so addresses of slots go stale, but the TextLine pointers in them
  // stay good.
  if (i < slots - 1) return;
  int n = slots;
  while (i >= n - 1) n *= 2;
  auto* nl = static_cast<TextLine**>(std::calloc(size_t(n), sizeof(TextLine*)));
  std::memcpy(nl, lines, size_t(slots) * sizeof(TextLine*));
  std::free(lines);
  lines = nl;
  slots = n;
}

TextLine* EditText::record(int i) {
  grow_to(i);
  if (!lines[i]) lines[i] = new TextLine;
  return lines[i];
}

void EditText::open_slot(int at) {
  grow_to(last + 1);
  ++last;
  // The slot past the old last line may hold a record kept by reset: reuse it.
  TextLine* spare = lines[last];
  // With last 4 and at 2, last is now 5 and slots 2 to 4 move to 3 to 5. The spare was saved
  // because this move overwrites its slot. at may be at most the old last + 1.
  std::memmove(lines + at + 1, lines + at, size_t(last - at) * sizeof(TextLine*));
  if (spare) spare->clear();
  lines[at] = spare;
}

void EditText::touch(int lo, int hi) {
  dirty_lo = imin(dirty_lo, lo);
  dirty_hi = imax(dirty_hi, hi);
}

bool EditText::take_dirty(int& lo, int& hi) {
  if (dirty_hi < dirty_lo) return false;
  lo = imax(dirty_lo, 0);
  hi = dirty_hi;
  dirty_lo = 1 << 30;
  dirty_hi = -1;
  return true;
}

void EditText::reset() {
  for (int i = 0; i <= last; ++i)
    if (lines[i]) lines[i]->clear();
  last = -1;
}

void EditText::read_file(FILE* f) {
  y_off = 0;
  reset();
  char* buf = nullptr;
  size_t cap = 0;
  ssize_t n;
  while ((n = getline(&buf, &cap, f)) > 0) {
    // A final line without a newline is kept whole.
    if (buf[n - 1] == '\n') --n;
    ++last;
    record(last)->set(buf, int(n));
  }
  std::free(buf);
  touch(0, last);
}

void EditText::write_text(FILE* f) const {
  for (int i = 0; i <= last; ++i) {
    if (lines[i]) std::fwrite(lines[i]->buf, 1, size_t(lines[i]->len), f);
    std::fputc('\n', f);
  }
}

char* EditText::get_text(char* buf, int size) const {
  if (size <= 0) return buf;
  int n = 0;
  buf[0] = 0;
  for (int i = 0; i <= last; ++i) {
    int len = length(i);
    if (n + len >= size) {
      alert("get_text: buffer too small: %d", size);
      break;
    }
    if (len) std::memcpy(buf + n, lines[i]->buf, size_t(len));
    n += len;
    // The text fits but its newline does not: size 6 with lines "abc" and "d" gives "abc", a
    // newline and "d", then the NUL in the sixth byte.
    if (n + 1 >= size) {
      buf[n] = 0;
      alert("get_text: buffer too small");
      break;
    }
    buf[n++] = '\n';
    buf[n] = 0;
  }
  return buf;
}

void EditText::get_info(int* n_lines, int* cur_line, int* cur_len) const {
  // This is the index of the last line, so an empty text gives -1 and three lines give 2.
  if (n_lines) *n_lines = last;
  if (cur_line) *cur_line = focus ? line : -1;
  if (cur_len) *cur_len = focus ? length(line) : -1;
}

void EditText::insert_line(const char* txt, int index) {
  if (index < 0) {
    alert("insert_line: bad index %d", index);
    return;
  }
  // The cursor stays with its text when a line goes in at or above it.
  if (focus && line >= index) ++line;
  if (index > last) {
    grow_to(index);
    last = index;
  } else {
    open_slot(index);
    touch(index, last);
  }
  record(index)->set(txt);
  touch(index);
}

void EditText::set_line(const char* txt, int index) {
  if (index < 0) {
    alert("set_line: bad index %d", index);
    return;
  }
  last = imax(last, index);
  record(index)->set(txt);
  touch(index);
}

bool EditText::set_y_off(int off) {
  // Moves of less than a line are ignored: from 100, 110 is refused and 114 taken. Offsets up to
  // 14 pass regardless, so the top can be reached exactly.
  if (std::abs(off - y_off) <= 13 && off > 14) return false;
  y_off = off;
  touch(0, last);
  return true;
}

bool EditText::click(int x, int y) {
  if (!editable) return false;
  // Runs first so that the line being left scrolls back to its start and is redrawn.
  drop_cursor();
  focus = true;
  if (last < 0) y = 0;
  int ln = imax(0, y + y_off) / edit_line_height;
  // A click below the text adds one empty line at the end, however far down it was.
  if (ln > last) {
    ln = last + 1;
    grow_to(ln);
    last = ln;
  }
  line = ln;
  col = imin(length(ln), imax(0, x) / char_width);
  touch(ln);
  return true;
}

void EditText::drop_cursor() {
  if (TextLine* t = at(line)) t->hoff = 0;
  if (line >= 0) touch(line);
  col = -1;
  focus = false;
}

void EditText::scroll_back(TextLine* t) {
  // With 7-pixel characters this scrolls when the bar is at most one character from the left edge.
  if (t && char_width * (col - t->hoff) + 2 <= 9 && t->hoff > 0) --t->hoff;
}

void EditText::split() {
  open_slot(line + 1);
  if (TextLine* old = lines[line]) {
    if (col < old->len) {
      // The tail is copied before cut shortens the old line: "hello" at col 2 becomes "he" and
      // "llo".
      record(line + 1)->set(old->buf + col, old->len - col);
      old->cut(col);
    }
    old->hoff = 0;
  }
  touch(line, last);
  ++line;
  col = 0;
}

void EditText::join() {
  TextLine* cur = lines[line];
  // A reference to the slot, so that a null previous line can take over the current record below.
  // Needs line above 0, which key checks.
  TextLine*& prev = lines[line - 1];
  if (prev) {
    col = prev->len;
    if (cur) prev->append(cur->buf, cur->len);
    delete cur;
  } else {
    prev = cur;
    col = 0;
  }
  std::memmove(lines + line, lines + line + 1, size_t(last - line) * sizeof(TextLine*));
  // The move leaves the last pointer in two slots, or a deleted one here; clearing it keeps the
  // destructor from deleting a record twice.
  lines[last] = nullptr;
  // Uses the old last, so the row that disappears is redrawn too.
  touch(line - 1, last);
  --last;
  --line;
}

void EditText::insert_char(char c) {
  TextLine* t = record(line);
  t->insert(col, c);
  ++col;
  // At width 100 and 7-pixel characters, col 13 puts the bar at 93, past 90; one step of hoff
  // brings it back to 86.
  if (char_width * (col - t->hoff) + 2 > width - 10) ++t->hoff;
  touch(line);
}

void EditText::key(int keysym, bool ctrl) {
  if (!editable || line < 0 || line > last) return;
  TextLine* t = at(line);
  switch (keysym) {
    case XK_BackSpace:
      if (col > 0) {
        if (t && t->len) {
          t->erase(col - 1);
          --col;
        }
        scroll_back(t);
        touch(line);
      } else if (line > 0) {
        join();
      }
      return;
    case XK_Return:
      split();
      return;
    case XK_Left:
      if (col <= 0) return;
      --col;
      scroll_back(t);
      touch(line);
      return;
    case XK_Right:
      if (col >= length(line)) return;
      ++col;
      touch(line);
      return;
    case XK_Up:
    case XK_Down: {
      int to = keysym == XK_Up ? line - 1 : line + 1;
      if (to < 0 || to > last) return;
      col = imin(col, length(to));
      if (t) t->hoff = 0;
      touch(line);
      touch(to);
      line = to;
      return;
    }
    default:
      break;
  }
  // Keysyms from 32 to 127 equal their character codes; other keys not handled above stop here.
  if (keysym < 32 || keysym > 127) return;
  if (!ctrl) {
    insert_char(char(keysym));
  } else if (keysym == 'u') {
    if (t) t->clear();
    col = 0;
    touch(line);
  }
}

void EditText::paste(const char* p, int n, void (*on_return)(void*), void* ctx) {
  if (!editable || !focus || col < 0 || line < 0 || line > last) return;
  record(line);
  for (int i = 0; i < n; ++i) {
    // Read as unsigned so that bytes above 127 fail the range test below instead of turning
    // negative.
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '\n') {
      // Called before split, while the line is still whole.
      if (on_return) on_return(ctx);
      split();
      record(line);
    } else if (c >= ' ' && c <= 127) {
      insert_char(char(c));
    }
  }
  touch(line);
}

EditLineView EditText::view(int i) {
  EditLineView v;
  v.top = edit_line_height * i - y_off;
  v.visible = i >= 0 && v.top >= -edit_line_height && v.top <= height;
  TextLine* t = at(i);
  if (editable && i == line && col >= 0 && i <= last) {
    if (t) {
      // Brings a far cursor back in one step: at width 100, 7-pixel characters and col 30, hoff
      // becomes 18 and the bar lands at 86.
      if (char_width * (col - t->hoff) + 2 >= width - 10) t->hoff = imax(0, col - (width - 10) / char_width);
      v.cursor_x = char_width * (col - t->hoff) + 2;
    } else {
      v.cursor_x = 2;
    }
  }
  if (t && i <= last && t->len) {
    v.text = t->shown();
    v.len = t->len - int(v.text - t->buf);
  }
  return v;
}

/*
 * Keeps the newest nlines lines in a ring and repaints the whole window from it on Expose or
 * add_text. add_line only stores a line and advances lst_line; draw works out from that number
 * which slots are live and lets tab_segments cut each line into fields at their x offsets.
 */
#include "toolkit/textwin.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/registry.h"
#include "toolkit/xwindows.h"

// "nr#40name" gives {0, 2, 0} for "nr" and {5, 4, 40} for "name"; the mark itself is in neither.
int tab_segments(const char* line, TabSegment* out, int max) {
  int n = 0, start = 0, offset = 0;
  int len = static_cast<int>(std::strlen(line));
  // Stopping at max - 1 leaves an entry for the tail, which keeps further marks as text.
  for (int i = 0; i < len && n < max - 1; ++i) {
    if (line[i] != '#' || !std::isdigit(static_cast<unsigned char>(line[i + 1]))) continue;
    int j = i + 1;
    long v = 0;
    while (std::isdigit(static_cast<unsigned char>(line[j]))) {
      // Excess digits are dropped but still consumed, so v fits an int.
      if (v < INT_MAX / 10) v = v * 10 + (line[j] - '0');
      ++j;
    }
    if (v <= 0) continue;
    out[n++] = TabSegment{start, i - start, offset};
    offset = static_cast<int>(v);
    start = j;
    i = j - 1;
  }
  if (n < max) out[n++] = TabSegment{start, len - start, offset};
  return n;
}

namespace {
void textwin_handle(const Hit& hit, XEvent* ev) {
  if (ev->type == Expose) static_cast<TextWin*>(hit.widget)->draw();
}
}  // namespace

TextWin::TextWin(Window pw, Rect r, int rm, int n, Id i)
    : WinBase(pw, nullptr, r.x, r.y, r.width, r.height ? r.height : imax(1, n) * 14, rm, i),
      nlines(imax(1, n)) {
  colors = new XftColor*[nlines]();
  text = new char[nlines][textwin_line_len]();
  width = imax(1, width);
  XSetWindowAttributes attr;
  attr.background_pixel = col_white;
  attr.border_pixel = col_border;
  attr.event_mask = ExposureMask;
  win = XCreateWindow(dpy, parent, x, y, width, height, 1, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attr);
  xft = XftDrawCreate(dpy, win, vis, cmap);
  registry(reg_textwin).kind.handle = textwin_handle;
  register_widget(reg_textwin, this);
  XMapWindow(dpy, win);
}

TextWin::~TextWin() {
  unlist_widget(reg_textwin, this);
  delete[] colors;
  delete[] text;
  if (xft) XftDrawDestroy(xft);
  if (win) XDestroyWindow(dpy, win);
}

void TextWin::add_line(const char* line, XftColor* col) {
  ++lst_line;
  int slot = lst_line % nlines;
  colors[slot] = col;
  std::strncpy(text[slot], line ? line : "", textwin_line_len - 1);
  text[slot][textwin_line_len - 1] = 0;
}

void TextWin::draw() {
  XClearWindow(dpy, win);
  int first = imax(0, lst_line - nlines + 1);
  for (int nr = first, k = 0; nr <= lst_line; ++nr, ++k) {
    int slot = nr % nlines;
    const char* line = text[slot];
    TabSegment segs[16];
    int n = tab_segments(line, segs, 16);
    char piece[textwin_line_len];
    // A field starts at its tab, or a blank after the text before it.
    int end = 0;
    for (int s = 0; s < n; ++s) {
      std::memcpy(piece, line + segs[s].start, segs[s].len);
      piece[segs[s].len] = 0;
      // A field whose tab lies inside the text before it is pushed right instead of overprinting
      // it.
      int x = imax(4 + segs[s].offset, end);
      if (x >= width) break;  // the field, and all after it, lie past the window's edge
      xft_draw_string(xft, colors[slot] ? colors[slot] : xft_black, Point(x, 12 + 14 * k), piece, 0, width);
      if (segs[s].len == 0) continue;
      end = x + text_width(piece);
      if (piece[segs[s].len - 1] != ' ') end += text_width(" ");
    }
  }
}

void TextWin::add_text(const char* line, XftColor* col) {
  add_line(line, col);
  draw();
}

// Old texts stay in the ring, but with lst_line at -1 draw skips them until add_line overwrites
// them.
void TextWin::reset() {
  lst_line = -1;
  XClearWindow(dpy, win);
}

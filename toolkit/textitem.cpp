/*
 * Measures a text once at construction, then clears that box and redraws the text on each draw.
 */
#include "toolkit/textitem.h"

#include <cstring>

#include "toolkit/xwindows.h"

TextItem::TextItem(Window w, XftDraw* x, const char* t, Point p, int st)
    : win(w), style(st), xft(x), text(t), pt(p) {
  XGlyphInfo gi{};
  if (text)
    XftTextExtents8(dpy, font_of_style(style), reinterpret_cast<const FcChar8*>(text),
                    static_cast<int>(std::strlen(text)), &gi);
  // pt.y is the baseline and gi.y the ascent above it: baseline 20 with gi.y 9 puts the top at 11.
  rect = Rect(pt.x, pt.y - gi.y, gi.xOff, gi.height);
}

void TextItem::draw() {
  if (rect.width > 0 && rect.height > 0)
    XClearArea(dpy, win, rect.x, rect.y, rect.width, rect.height, False);
  xft_draw_string(xft, xft_black, pt, text, style);
}

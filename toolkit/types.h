// Small value types shared by every widget kind and callback.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

#include <cstdint>

struct Id {
  int id1, id2;
  Id(int a) : id1(a), id2(-1) {}
  Id(int a, int b) : id1(a), id2(b) {}
};

struct Point {
  int16_t x = 0, y = 0;
  Point() = default;
  Point(int x1, int y1) : x(static_cast<int16_t>(x1)), y(static_cast<int16_t>(y1)) {}
  bool operator==(const Point& p) const { return x == p.x && y == p.y; }
  bool operator!=(const Point& p) const { return !(*this == p); }
};

struct Rect {
  int16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  Rect() = default;
  Rect(int x1, int y1, int w, int h)
      : x(static_cast<int16_t>(x1)), y(static_cast<int16_t>(y1)),
        width(static_cast<uint16_t>(w)), height(static_cast<uint16_t>(h)) {}
};

// Draws a label that has no text: window, its XftDraw, the widget's Id,
// rbutton number and vertical scroll offset (0 and 0 outside radio columns).
using LabelDrawFn = void (*)(Window win, XftDraw* xft, Id id, int nr, int y_off);

struct Label {
  const char* text = nullptr;  // not copied
  int16_t undersc = -1;        // index of an underlined character, -1 none
  LabelDrawFn draw = nullptr;  // used when text is null
  Label(const char* t) : text(t) {}
  Label(const char* t, int u) : text(t), undersc(static_cast<int16_t>(u)) {}
  Label(LabelDrawFn d) : draw(d) {}
  Label(const char* t, LabelDrawFn d) : text(t), draw(d) {}
};

struct Style {
  int st, param, param2;
  Style(int s, int p, int p2) : st(s), param(p), param2(p2) {}
};

struct SliderStyle {
  int st;  // 0 plain, 1 sunken track
  bool grid;
  SliderStyle(int s, bool g) : st(s), grid(g) {}
};

// Aligned to its size so that atomic access to it is lock-free (slider values
// that other threads set).
struct alignas(8) Int2 {
  int x = 0, y = 0;
  Int2() = default;
  Int2(int x1, int y1) : x(x1), y(y1) {}
  bool operator!=(const Int2& o) const { return x != o.x || y != o.y; }
};

struct SliderValue {
  int value = 0;
  int last = 0;  // value last reported to the callback
  SliderValue() = default;
  SliderValue(int v) : value(v), last(v) {}
};

struct PixmapMask {
  Pixmap pm = 0;
  Pixmap mask = 0;  // 0: opaque
};

// Current styles, copied by each constructor of their kind.
extern Style button_style, ext_rbut_style, checkbox_style;
extern SliderStyle slider_style;

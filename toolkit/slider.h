// Horizontal, vertical and two-dimensional sliders.
#pragma once

#include "toolkit/slider_math.h"
#include "toolkit/winbase.h"

// The command fills the value text through the set_text family; release is
// true on the button's release and for set operations that fire.
using SliderCmd = void (*)(int id1, int id2, int value, int fire, char** text, bool release);
using HVSliderCmd = void (*)(int id1, int id2, int x, int y, char** x_text, char** y_text, bool release);

struct HSlider : WinBase {
  WinBase* titled_in = nullptr;  // the parent that draws the title
  int min, max;  // max >= min + 1
  SliderValue own;
  // The value shown and changed (own at construction); other threads set it,
  // so its members are accessed through toolkit/relaxed.h.
  SliderValue* value;
  const char *low_text, *high_text;
  char* text = nullptr;
  SliderStyle style;
  SliderCmd cmd;

  HSlider(WinBase* parent, Rect r, int resize_mode, int min, int max, const char* title, const char* low,
          const char* high, SliderCmd cmd, unsigned long bg, Id id);
  ~HSlider();
  SliderAxis axis() const { return slider_axis(min, max, width - 8); }
  void set_hsval(int v, int fire, bool redraw);
  void motion(int x);
  void release();
  void draw();
};

struct VSlider : WinBase {
  WinBase* titled_in = nullptr;  // the parent that draws the title
  int min, max;
  int value, last;  // value: through toolkit/relaxed.h (other threads set it)
  const char *high_text, *low_text;
  char* text = nullptr;
  SliderStyle style;
  SliderCmd cmd;

  VSlider(WinBase* parent, Rect r, int resize_mode, int min, int max, const char* title, const char* low,
          const char* high, SliderCmd cmd, unsigned long bg, Id id);
  ~VSlider();
  SliderAxis axis() const { return slider_axis(min, max, height - 8); }
  void set_vsval(int v, int fire, bool redraw);
  void motion(int y);
  void release();
  void draw();
};

struct HVSlider : WinBase {
  WinBase* titled_in = nullptr;  // the parent that draws the title
  int text_col_width;
  Int2 min, max;
  Int2 value, last;  // value: through toolkit/relaxed.h (other threads set it)
  const char *x_low, *x_high, *y_high, *y_low;
  char *x_text = nullptr, *y_text = nullptr;
  SliderStyle style;
  HVSliderCmd cmd;

  HVSlider(WinBase* parent, Rect r, int text_col_width, int resize_mode, Int2 min, Int2 max, const char* title,
           const char* x_low, const char* x_high, const char* y_low, const char* y_high, HVSliderCmd cmd,
           unsigned long bg, Id id);
  ~HVSlider();
  SliderAxis x_axis() const { return slider_axis(min.x, max.x, width - text_col_width - 4); }
  SliderAxis y_axis() const { return slider_axis(min.y, max.y, height - 19); }
  void set_hvsval(int x, int y, int fire, bool redraw);
  void motion(int x, int y);
  void release();
  void draw();
};

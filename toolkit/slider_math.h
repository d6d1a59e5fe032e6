// Pointer-to-value mapping and drawing positions of the sliders, free of X.
#pragma once

// One axis of a slider: the value range and the track length in pixels.
// Made through slider_axis, which keeps both usable: max >= min + 1, len >= 1.
struct SliderAxis {
  int min = 0;
  int max = 1;
  int len = 1;
  int range() const { return max - min; }
};

SliderAxis slider_axis(int min, int max, int len);

// Value for a pointer at pixel p along the track (the track starts at pixel 4),
// clamped to the range. Horizontal axes grow to the right, vertical ones upward.
int axis_value_h(const SliderAxis& a, int x);
int axis_value_v(const SliderAxis& a, int y);

// Offset of value v along the track, 0..len; values outside the range are pinned.
int axis_offset(const SliderAxis& a, int v);
// Offset of tick i (0..range) along the track.
int axis_tick(const SliderAxis& a, int i);

// A value and the value last reported to the command. Returns true when v
// differs from the last reported value, which then becomes v.
bool take_new_value(int v, int& last);

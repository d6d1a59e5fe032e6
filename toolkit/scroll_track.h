// Thumb geometry of the scroll bars, free of X: a track of pixels showing a
// window onto a range of value units.
#pragma once

struct ScrollTrack {
  int track = 1;  // track length in pixels, >= 1
  int range = 1;  // range in value units, >= track
  int thumb = 1;  // thumb length in pixels
  int pos = 0;    // thumb position in pixels, 0..track - thumb
  int value = 0;  // value of the thumb position, in range units
  int ref = 0;    // pointer coordinate at the last drag step

  // New track length and range; the thumb length follows, the position stays.
  void set_size(int track_px, int range_units);
  // set_size, then the position follows the value and the drag reference
  // moves with it (the set_range operation of the scroll bars).
  void set_range(int track_px, int range_units);
  // Thumb to the position of value v; true when the position changed, and
  // the value is then that of the new position.
  bool set_value(int v);
  // A press at pointer p starts a drag.
  void press(int p) { ref = p; }
  // A drag step to pointer p; true when the thumb moved.
  bool drag(int p);
  // One arrow step of the given size (negative: left); true when the value
  // changed. The thumb follows; moved tells whether its position changed.
  bool step(int by, bool& moved);
};

/*
 * Converts between thumb pixels and range units, keeping pos within 0 to track - thumb when the
 * size, value or drag changes it.
 */
#include "toolkit/scroll_track.h"

#include "score/intfuncs.h"

namespace {
int scale(int v, int num, int den) { return int(long(v) * num / den); }
}  // namespace

void ScrollTrack::set_size(int track_px, int range_units) {
  track = imax(track_px, 1);
  range = imax(track, range_units);
  thumb = scale(track, track, range);
  pos = minmax(0, pos, track - thumb);
}

void ScrollTrack::set_range(int track_px, int range_units) {
  set_size(track_px, range_units);
  int p = minmax(0, scale(value, track, range), track - thumb);
  ref += p - pos;
  pos = p;
}

bool ScrollTrack::set_value(int v) {
  int p = minmax(0, scale(v, track, range), track - thumb);
  if (p == pos) return false;
  pos = p;
  // The value is rounded to what the pixel can show: with track 100 and range 1000, v 155 gives
  // pos 15 and value 150.
  value = scale(pos, range, track);
  return true;
}

bool ScrollTrack::drag(int p) {
  int np = minmax(0, pos + p - ref, track - thumb);
  ref = p;
  if (np == pos) return false;
  pos = np;
  value = scale(pos, range, track);
  return true;
}

bool ScrollTrack::step(int by, bool& moved) {
  moved = false;
  int v = value + by;
  if (v < 0) return false;
  int p = scale(v, track, range);
  // A step past the right end is refused whole. Otherwise value keeps the exact sum, so steps
  // smaller than a pixel add up.
  if (by > 0 && p > track - thumb) return false;
  value = v;
  if (p != pos) {
    pos = p;
    moved = true;
  }
  return true;
}

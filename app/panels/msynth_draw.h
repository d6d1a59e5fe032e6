// What the mono-synthesizer editor draws, as points: envelope curves,
// oscillator periods, and the thinning of poly-lines. No X.
#pragma once

#include <vector>

#include "sound/msynth.h"

struct DrawPoint {
  int x = 0, y = 0;
  bool operator==(const DrawPoint& o) const { return x == o.x && y == o.y; }
};

// Drops the points of a poly-line that lie on a straight run: the first and
// the last stay, and a new point starts where the slope (dy/dx or dx/dy,
// whichever axis moves more) differs by more than 0.1 from the run's, or the
// run turns between steep and flat or turns back. count becomes the number kept.
void thin_polyline(DrawPoint* pts, int& count);

// Time scale (envelope steps per pixel) of an envelope drawing of width w:
// max(1/a + (0.9 - s)/d + s/r, 2 w) x 0.07.
double eg_time_scale(float a, float d, float s, float r, int w);

struct EgCurve {
  std::vector<DrawPoint> pts;  // attack and decay, then the release
  int sus_x0 = 0, sus_x1 = 0;  // the sustain part, at least 8 pixels wide
  int sus_y = 0;
};

// Simulates an envelope (attack to 0.9 unless instant, decay towards s until
// within 0.05, the sustain part, release below 0.1 linearly) in a w x h box
// at scale steps per pixel.
EgCurve eg_curve(float a, float d, float s, float r, bool instant, double scale, int w, int h);

// Value -1..1 of a waveform (0 sine, 1 triangle, 2 pulse, 3 noise, 4
// flutter) at phase p in 0..1 with the oscillator's shape.
float osc_value(int wave, const OscShape& sh, float p);

// `periods` periods of a waveform over a w x h box, thinned.
std::vector<DrawPoint> wave_points(int wave, const OscShape& sh, float periods, int w, int h);

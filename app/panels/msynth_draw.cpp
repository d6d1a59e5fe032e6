/*
 * Computes the points of the envelope and waveform pictures without doing any drawing. Both curve
 * makers sample the signal step by step, convert it to window coordinates with y growing
 * downwards, and pass the points through thin_polyline to drop those that lie on nearly straight
 * runs. The scale given to eg_curve is the number of envelope steps per pixel, as eg_time_scale
 * computes it.
 */
#include "app/panels/msynth_draw.h"

#include <algorithm>
#include <cmath>

namespace {
// Direction of a line segment, measured along its longer axis so that the slope stays within -1 to
// 1 and a vertical line needs no special value.
struct Run {
  bool steep = false;
  bool forward = true;  // the axis that moves more grows
  float slope = 0;
};

bool segment(const DrawPoint& a, const DrawPoint& b, Run* r) {
  int dx = b.x - a.x, dy = b.y - a.y;
  // Two equal points have no direction, and going on would divide 0 by 0.
  if (dx == 0 && dy == 0) return false;
  r->steep = std::abs(dy) > std::abs(dx);
  r->forward = r->steep ? dy > 0 : dx > 0;
  r->slope = r->steep ? float(dx) / float(dy) : float(dy) / float(dx);
  return true;
}

// Two parabolas stand in for a sine: p = 0.25 gives 8 * 0.25 * 0.5 = 1, and p = 0.75 gives -1.
float sine(float p) {
  if (p < 0.5f) return 8 * p * (1 - 2 * p) / 1.0f;
  if (p > 0.5f) return -8 * (p - 0.5f) * (1 - 2 * (p - 0.5f));
  return 0;
}
}  // namespace

// Works in place: kept never passes i when a point is stored, so no unread point is overwritten.
// The first and last points stay.
void thin_polyline(DrawPoint* pts, int& count) {
  if (count < 3) return;
  int kept = 1;
  Run run;
  bool have_run = false;
  for (int i = 0; i + 1 < count; ++i) {
    Run seg;
    if (!segment(pts[i], pts[i + 1], &seg)) continue;
    if (!have_run) {
      run = seg;
      have_run = true;
    } else if (seg.steep != run.steep || seg.forward != run.forward || std::fabs(seg.slope - run.slope) > 0.1f) {
      pts[kept++] = pts[i];
      run = seg;
    }
  }
  pts[kept++] = pts[count - 1];
  count = kept;
}

double eg_time_scale(float a, float d, float s, float r, int w) {
  const float tiny = 1e-6f;
  // Estimates the steps of attack, decay and release; tiny keeps a zero rate from dividing by
  // zero. With a 0.5, d 0.1, s 0.5, r 0.1 the sum is 2 + 4 + 5 = 11, and for w = 100 the minimum
  // of 200 applies, giving 14.
  double total = 1.0 / std::max(a, tiny) + (0.9 - s) / std::max(d, tiny) + s / std::max(r, tiny);
  return std::max(total, 2.0 * w) * 0.07;
}

EgCurve eg_curve(float a, float d, float s, float r, bool instant, double scale, int w, int h) {
  EgCurve c;
  // Written as a negation so that a NaN scale is refused too.
  if (w < 2 || h < 2 || !(scale > 0)) return c;
  // Level 0 lands on the bottom row h - 1 and the peak 0.9 on row 1.
  auto y_of = [h](float v) { return (h - 1) - int(std::lround(v / 0.9f * float(h - 2))); };
  float v = instant ? 0.9f : 0;
  double steps = 0;
  auto put = [&]() { c.pts.push_back(DrawPoint{int(steps / scale), y_of(v)}); };
  put();
  // Attack and decay, each bounded so that a zero rate cannot loop for ever.
  const int max_steps = int(scale * w) + 1;
  for (int i = 0; !instant && v < 0.9f && i < max_steps; ++i, ++steps) {
    // The rise slows down towards the top: with a = 0.1 the level goes 0, 0.2, 0.38.
    v += a + a * (1 - v);
    if (v > 0.9f) v = 0.9f;
    put();
  }
  // Decay only approaches s and would never arrive, so it stops once within 0.05.
  for (int i = 0; v - s >= 0.05f && i < max_steps; ++i, ++steps) {
    v -= (v - s) * d;
    put();
  }
  c.sus_x0 = int(steps / scale);
  c.sus_x1 = c.sus_x0 + std::max(8, w / 8);
  c.sus_y = y_of(v);
  // Sustain has no length of its own. Moving the step count to the plateau's right end makes the
  // release start there.
  steps = c.sus_x1 * scale;
  put();
  for (int i = 0; v > 0 && i < max_steps && steps / scale < w; ++i, ++steps) {
    // Below 0.1 the fall becomes linear, since a proportional one would not reach 0.
    v -= v > 0.1f ? v * r : 0.1f * r;
    if (v < 0) v = 0;
    put();
  }
  for (DrawPoint& p : c.pts) p.x = std::min(p.x, w - 1);
  int n = int(c.pts.size());
  thin_polyline(c.pts.data(), n);
  c.pts.resize(size_t(n));
  return c;
}

float osc_value(int wave, const OscShape& sh, float p) {
  // Wraps the phase into one period, also for negative values: -0.25 becomes 0.75.
  p -= std::floor(p);
  switch (wave) {
    case 0: return sine(p);
    case 1:
      // The three pieces join up only if b * rise = 1 and (c - b) * fall = 2, for example b 0.25,
      // c 0.75 and both slopes 4.
      if (p < sh.b) return p * sh.rise;
      if (p > sh.c) return sh.rise * (p - sh.c) - 1;
      return 1 - (p - sh.b) * sh.fall;
    case 2:
      // The edges take 0.01 of a period, 140 * 0.01 = 1.4 being the full step from -0.7 to 0.7.
      if (p < 0.01f) return 140 * p - 0.7f;
      if (p < sh.w) return 0.7f;
      if (p < sh.w + 0.01f) return 0.7f - 140 * (p - sh.w);
      return -0.7f;
    case 4: return (sine(p) + sine(std::fmod(1.7f * p, 1.0f)) + sine(std::fmod(2.7f * p, 1.0f))) / 3;
    default: return 0;  // noise is not drawn
  }
}

std::vector<DrawPoint> wave_points(int wave, const OscShape& sh, float periods, int w, int h) {
  std::vector<DrawPoint> pts;
  if (w < 2 || h < 2) return pts;
  for (int x = 0; x < w; ++x) {
    // Dividing by w - 1 puts the last column exactly at the end of the final period.
    float v = osc_value(wave, sh, float(x) * periods / float(w - 1));
    v = std::clamp(v, -1.0f, 1.0f);
    pts.push_back(DrawPoint{x, int(std::lround((1 - v) * float(h - 1) / 2))});
  }
  int n = int(pts.size());
  thin_polyline(pts.data(), n);
  pts.resize(size_t(n));
  return pts;
}

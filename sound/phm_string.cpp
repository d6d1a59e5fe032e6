#include "sound/phm_string.h"

#include <cmath>

#include "score/intfuncs.h"

namespace {

const float speeds[6] = {0, 0.015f, 0.02f, 0.03f, 0.04f, 0.05f};
const float tensions[6] = {0, 0.3f, 0.5f, 1.0f, 1.5f, 2.0f};
const float decays[6] = {0, 0.01f, 0.02f, 0.04f, 0.06f, 0.1f};

constexpr int n_masses = 6;
constexpr int observed = 4;

struct Mass {
  bool fixed;
  float x, y, vx, vy;
};

float soft_clip(float m) {
  if (m > 0.5f) return 0.5f;
  if (m > 0) return 2 * (m - m * m);
  if (m < -0.5f) return -0.5f;
  if (m < 0) return 2 * (m + m * m);
  return 0;
}

int pos(int p) { return minmax(0, p, 5); }

}  // namespace

int phm_length(const PhmParams& p) {
  double len = std::lround(double(decays[pos(p.decay)]) * 44100 * 6);
  return len < phm_max_len ? static_cast<int>(len) : phm_max_len;
}

int obj_render(const PhmParams& p, float* out, int max_len) {
  const float speed = speeds[pos(p.speed)];
  const float tension = tensions[pos(p.tension)];
  const float decay = decays[pos(p.decay)];
  int len = imin(phm_length(p), max_len);
  if (len <= 0) return 0;

  Mass m[n_masses];
  for (int i = 0; i < n_masses; ++i) m[i] = {i == 0 || i == n_masses - 1, 0, tension * i, 0, 0};
  m[1].x = 2.0f;
  const float rest = std::hypot(m[observed].x, m[observed].y);
  // The velocity halves in decay x 44100 steps.
  const float damp = static_cast<float>(std::pow(0.5, 1.0 / (double(decay) * 44100)));

  for (int i = 0; i < len; ++i) {
    for (int k = 1; k < n_masses - 1; ++k) {
      float fx = 0, fy = 0;
      for (int q = k - 1; q <= k + 1; q += 2) {
        float dx = m[k].x - m[q].x, dy = m[k].y - m[q].y;
        float d = std::sqrt(dx * dx + dy * dy);
        fx -= dx * d;
        fy -= dy * d;
      }
      m[k].vx = damp * m[k].vx + fx * speed;
      m[k].vy = damp * m[k].vy + fy * speed;
    }
    for (int k = 1; k < n_masses - 1; ++k) {
      m[k].x += speed * m[k].vx;
      m[k].y += speed * m[k].vy;
    }
    float v = std::sqrt(m[observed].x * m[observed].x + m[observed].y * m[observed].y) - rest;
    if (i > len - 100) v = v * float(len - i) / 100;
    out[i] = p.dirty ? soft_clip(v) : v;
  }
  return len;
}

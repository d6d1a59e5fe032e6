/*
 * Simulates a plucked string and records how far one mass's distance from the origin departs from
 * its value at rest. obj_render looks up speed, spacing and decay, builds the string and takes one
 * output value per step; the decay also sets the length.
 */
#include "sound/phm_string.h"

#include <cmath>
#include <initializer_list>

#include "score/intfuncs.h"

namespace {

const float speeds[6] = {0, 0.015f, 0.02f, 0.03f, 0.04f, 0.05f};
const float tensions[6] = {0, 0.3f, 0.5f, 1.0f, 1.5f, 2.0f};
const float decays[6] = {0, 0.01f, 0.02f, 0.04f, 0.06f, 0.1f};

constexpr int observed = 4;

// The parabola meets the limit without a jump: 0.25 gives 0.375 and 0.5 gives 0.5.
float soft_clip(float m) {
  if (m > 0.5f) return 0.5f;
  if (m > 0) return 2 * (m - m * m);
  if (m < -0.5f) return -0.5f;
  if (m < 0) return 2 * (m + m * m);
  return 0;
}

int pos(int p) { return minmax(0, p, 5); }

}  // namespace

PhmString::PhmString(float spacing) {
  for (int i = 0; i < nr_masses; ++i) {
    bool end = i == 0 || i == nr_masses - 1;
    masses[i] = {end, 0, spacing * i, 0, 0, end ? -1 : i - 1, end ? -1 : i + 1};
  }
  masses[1].x = 2.0f;
}

void PhmString::step(float speed, float damp) {
  for (Mass& m : masses) {
    if (m.fixed) continue;
    float fx = 0, fy = 0;
    for (int q : {m.left, m.right}) {
      float dx = m.x - masses[q].x, dy = m.y - masses[q].y;
      float d = std::sqrt(dx * dx + dy * dy);
      fx -= dx * d;
      fy -= dy * d;
    }
    m.vx = damp * m.vx + fx * speed;
    m.vy = damp * m.vy + fy * speed;
  }
  // Positions move in a second loop, so the forces above all come from the same moment.
  for (Mass& m : masses) {
    if (m.fixed) continue;
    m.x += speed * m.vx;
    m.y += speed * m.vy;
  }
}

int phm_length(const PhmParams& p) {
  // Six half-lives: position 4 gives 0.06 x 44100 x 6 = 15876 values. Position 0 gives none, and
  // obj_render returns before it divides by that decay.
  double len = std::lround(double(decays[pos(p.decay)]) * 44100 * 6);
  return len < phm_max_len ? static_cast<int>(len) : phm_max_len;
}

int obj_render(const PhmParams& p, float* out, int max_len) {
  const float speed = speeds[pos(p.speed)];
  const float tension = tensions[pos(p.tension)];
  const float decay = decays[pos(p.decay)];
  int len = imin(phm_length(p), max_len);
  if (len <= 0) return 0;

  // A fresh string per render, so renders never share state.
  PhmString str(tension);
  const PhmString::Mass& obs = str.masses[observed];
  const float rest = std::hypot(obs.x, obs.y);
  // The velocity halves in decay x 44100 steps.
  const float damp = static_cast<float>(std::pow(0.5, 1.0 / (double(decay) * 44100)));

  for (int i = 0; i < len; ++i) {
    str.step(speed, damp);
    float v = std::sqrt(obs.x * obs.x + obs.y * obs.y) - rest;
    // Fades the last 99 values, from 0.99 down to 0.01, to avoid a click.
    if (i > len - 100) v = v * float(len - i) / 100;
    out[i] = p.dirty ? soft_clip(v) : v;
  }
  return len;
}

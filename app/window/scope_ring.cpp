/*
 * Keeps the latest samples in a ring and converts them to screen points. push stores values; draw
 * returns just the new stretch until the ring first wraps, then a shift plus the newest columns.
 * Sharing is by relaxed atomics, which promise no order between a sample and its index.
 */
#include "app/window/scope_ring.h"

#include <algorithm>

ScopeRing::ScopeRing(int height, int period_size) : per_period_(std::max(0, period_size / 8)), mid(height / 2) {
  for (int i = 0; i < size; ++i) {
    samples[i].store(0, std::memory_order_relaxed);
    pts[i] = {0, 0};
  }
  for (int i = 0; i < columns; ++i) pts[i] = {static_cast<short>(i), static_cast<short>(mid)};
}

void ScopeRing::push(int value) {
  const int l = len.load(std::memory_order_relaxed);
  int w = write.load(std::memory_order_relaxed) + 1;
  // Also catches an index left beyond a ring that set_scale has just shortened.
  if (w >= l || w < 0) {
    if (w >= l) wrapped_.store(true, std::memory_order_relaxed);
    w = 0;
  }
  samples[w].store(value, std::memory_order_relaxed);
  write.store(w, std::memory_order_relaxed);
}

void ScopeRing::reset() {
  write.store(-1, std::memory_order_relaxed);
  drawn = 0;
  wrapped_.store(false, std::memory_order_relaxed);
  const int l = ring_len();
  for (int i = 0; i < l; ++i) {
    samples[i].store(0, std::memory_order_relaxed);
    pts[i] = {static_cast<short>(i / vpp), static_cast<short>(mid)};
  }
}

void ScopeRing::set_scale(int scale) {
  scale_ = std::clamp(scale, 0, max_scale);
  // At scale 1, vpp is 2: points 0 and 1 get x 0, points 2 and 3 get x 1.
  vpp = 1 << scale_;
  const int l = columns * vpp;
  len.store(l, std::memory_order_relaxed);
  for (int i = 0; i < l; ++i) pts[i].x = static_cast<short>(i / vpp);
}

void ScopeRing::set_period(int period_size) {
  per_period_.store(std::max(0, period_size / 8), std::memory_order_relaxed);
}

void ScopeRing::set_y(int point, int sample_index) {
  // Screen y grows downwards, hence the subtraction; the clamp keeps the result within a short.
  int y = mid - sample_at(sample_index);
  pts[point].y = static_cast<short>(std::clamp(y, -30000, 30000));
}

ScopeRing::Draw ScopeRing::draw() {
  Draw d;
  const int l = ring_len();
  const int w = std::min(write_index(), l - 1);
  if (wrapped()) {
    // With a period size of 1024 and vpp 2, this is 128 / 2 = 64 pixels. The ring then has 256
    // points, and the last 128 cover x 64 to 127, exactly the strip set free.
    d.shift = per_period() / vpp;
    // The newest 128 values, ending at the write index, on the last 128 points.
    for (int j = 0; j < columns; ++j) set_y(l - columns + j, ((w - columns + 1 + j) % l + l) % l);
    d.first = l - columns;
    d.count = columns;
    drawn = 0;
    return d;
  }
  if (w <= 0) return d;
  drawn = std::clamp(drawn, 0, w);
  for (int i = drawn; i < w; ++i) set_y(i, i);
  d.first = drawn;
  d.count = w - drawn;
  drawn = w;
  return d;
}

ScopeRing::Draw ScopeRing::redraw() {
  Draw d;
  const int l = ring_len();
  const int w = std::min(write_index(), l - 1);
  if (w < 0) return d;
  // Starts just after the write index, where the oldest value lies once the ring has wrapped.
  for (int j = 0; j < l; ++j) set_y(j, (w + 1 + j) % l);
  d.count = l;
  return d;
}

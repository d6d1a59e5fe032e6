// The oscilloscope's values and poly-line, apart from drawing: the audio
// threads push one value per eighth frame, the GUI thread turns the ring into
// points. Indexes and values are relaxed atomics; every index is clamped to
// the ring length in use, which a scale change may lower under the writer.
#pragma once

#include <atomic>

struct ScopePoint {
  short x, y;
};

class ScopeRing {
 public:
  static constexpr int size = 8192;   // values and points
  static constexpr int columns = 128;  // pixel columns of the drawing area
  static constexpr int max_scale = 6;

  // What a 'scop' draws: shift the picture left by shift pixels (when above
  // 0), then the poly-line of count points from first.
  struct Draw {
    int shift = 0;
    int first = 0;
    int count = 0;
  };

  ScopeRing(int height, int period_size);

  // Audio thread: the newest value, a vertical offset in pixels (up positive).
  void push(int value);
  // A play start: empty ring, flat line.
  void reset();
  // 2^scale values share one pixel column (scale clamped to 0..6).
  void set_scale(int scale);
  void set_period(int period_size);  // values per period follow it

  Draw draw();    // on 'scop'
  Draw redraw();  // on expose: the whole ring, newest value at the right

  const ScopePoint* points() const { return pts; }
  int scale() const { return scale_; }
  int ring_len() const { return len.load(std::memory_order_relaxed); }
  int per_period() const { return per_period_.load(std::memory_order_relaxed); }
  bool wrapped() const { return wrapped_.load(std::memory_order_relaxed); }
  int write_index() const { return write.load(std::memory_order_relaxed); }
  int middle_y() const { return mid; }

 private:
  int sample_at(int i) const { return samples[i].load(std::memory_order_relaxed); }
  void set_y(int point, int sample_index);

  ScopePoint pts[size];
  std::atomic<int> samples[size];
  std::atomic<int> per_period_;
  std::atomic<int> write{-1};
  int drawn = 0;
  int vpp = 1;  // values per point
  std::atomic<int> len{columns};
  int mid;
  std::atomic<bool> wrapped_{false};
  int scale_ = 0;
};

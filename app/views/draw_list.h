// Drawing steps of the score views: the views fill a list, one back end draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The windows a score view draws in.
enum class Surface : uint8_t { notes, measure, signs, info, name };

enum class Step : uint8_t {
  line,       // a0-a1, width, rgb; dashed: second colour rgb2
  segments,   // segs[first, first + count), width, rgb
  fill_rect,  // x, y, w, h in a0, a1
  fill_tri,   // a0, a1, a2
  clear,      // the whole surface
  text,       // texts[first] at a0, rgb; count 1: centred across the surface
  sharp_sign, // 5x6 sign bitmap at a0
  flat_sign,
  map,        // the surface shown (width 1) or hidden (width 0)
  shift,      // contents moved right by count pixels (left when negative)
};

struct DPoint {
  int x = 0, y = 0;
  bool operator==(const DPoint& o) const { return x == o.x && y == o.y; }
};

struct DSeg {
  DPoint a, b;
};

constexpr uint32_t no_rgb2 = 0xFFFFFFFFu;

struct DrawStep {
  Step kind;
  Surface surf;
  uint8_t width = 1;
  uint32_t rgb = 0;
  uint32_t rgb2 = no_rgb2;  // second dash colour of a double-dashed line
  DPoint a0, a1, a2;
  int first = 0, count = 0;  // segments, or the text index in first
  DrawStep(Step k, Surface s) : kind(k), surf(s) {}
};

struct DrawList {
  std::vector<DrawStep> steps;
  std::vector<DSeg> segs;
  std::vector<std::string> texts;

  void clear_all();
  bool empty() const { return steps.empty() && pending_.empty(); }

  void line(Surface s, int width, uint32_t rgb, DPoint a, DPoint b, uint32_t rgb2 = no_rgb2);
  void fill_rect(Surface s, uint32_t rgb, int x, int y, int w, int h);
  void fill_tri(Surface s, uint32_t rgb, DPoint a, DPoint b, DPoint c);
  void clear(Surface s);
  void text(Surface s, uint32_t rgb, DPoint at, const char* t);
  void sign(Surface s, bool sharp, DPoint at);
  void map(Surface s, bool shown);
  void shift(Surface s, int dx);

  // Batched segments: collected per (surface, colour, width) until flush_segs.
  void seg(Surface s, int width, uint32_t rgb, DPoint a, DPoint b);
  void flush_segs();

 private:
  struct Batch {
    Surface surf;
    uint8_t width;
    uint32_t rgb;
    std::vector<DSeg> segs;
  };
  std::vector<Batch> pending_;
};

// Where the drawing goes: the X back end, or a recorder in tests.
struct DrawBackend {
  virtual void execute(const DrawList& dl) = 0;
  virtual ~DrawBackend() = default;
};

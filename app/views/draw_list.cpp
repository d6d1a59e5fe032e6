/*
 * Collects drawing steps, in the order they are added, for a back end to carry out later. Texts
 * and segments go into side arrays, and their steps keep an index into them. Single segments first
 * gather in pending batches by surface, width and colour and become steps only in flush_segs, so
 * they come after everything added before the flush.
 */
#include "app/views/draw_list.h"

void DrawList::clear_all() {
  steps.clear();
  segs.clear();
  texts.clear();
  pending_.clear();
}

void DrawList::line(Surface s, int width, uint32_t rgb, DPoint a, DPoint b, uint32_t rgb2) {
  DrawStep st(Step::line, s);
  st.width = static_cast<uint8_t>(width);
  st.rgb = rgb;
  st.rgb2 = rgb2;
  st.a0 = a;
  st.a1 = b;
  steps.push_back(st);
}

void DrawList::fill_rect(Surface s, uint32_t rgb, int x, int y, int w, int h) {
  DrawStep st(Step::fill_rect, s);
  st.rgb = rgb;
  st.a0 = {x, y};
  st.a1 = {w, h};
  steps.push_back(st);
}

void DrawList::fill_tri(Surface s, uint32_t rgb, DPoint a, DPoint b, DPoint c) {
  DrawStep st(Step::fill_tri, s);
  st.rgb = rgb;
  st.a0 = a;
  st.a1 = b;
  st.a2 = c;
  steps.push_back(st);
}

void DrawList::clear(Surface s) { steps.emplace_back(Step::clear, s); }

void DrawList::text(Surface s, uint32_t rgb, DPoint at, const char* t) {
  DrawStep st(Step::text, s);
  st.rgb = rgb;
  st.a0 = at;
  // Taken before the string is added: with two texts stored, the new one gets index 2.
  st.first = static_cast<int>(texts.size());
  texts.emplace_back(t);
  steps.push_back(st);
}

void DrawList::sign(Surface s, bool sharp, DPoint at) {
  DrawStep st(sharp ? Step::sharp_sign : Step::flat_sign, s);
  st.a0 = at;
  steps.push_back(st);
}

void DrawList::map(Surface s, bool shown) {
  DrawStep st(Step::map, s);
  st.width = shown;
  steps.push_back(st);
}

void DrawList::shift(Surface s, int dx) {
  DrawStep st(Step::shift, s);
  st.count = dx;
  steps.push_back(st);
}

void DrawList::seg(Surface s, int width, uint32_t rgb, DPoint a, DPoint b) {
  for (Batch& b0 : pending_)
    if (b0.surf == s && b0.width == width && b0.rgb == rgb) {
      b0.segs.push_back({a, b});
      return;
    }
  pending_.push_back({s, static_cast<uint8_t>(width), rgb, {{a, b}}});
}

void DrawList::flush_segs() {
  for (Batch& b : pending_) {
    DrawStep st(Step::segments, b.surf);
    st.width = b.width;
    st.rgb = b.rgb;
    // Taken before the insert: with 5 segments stored and 3 in the batch, first is 5 and count 3,
    // which covers 5 to 7.
    st.first = static_cast<int>(segs.size());
    st.count = static_cast<int>(b.segs.size());
    segs.insert(segs.end(), b.segs.begin(), b.segs.end());
    steps.push_back(st);
  }
  pending_.clear();
}

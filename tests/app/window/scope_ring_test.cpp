/*
 * Checks a ring that turns pushed values into screen points: where values land, what range a draw
 * returns, and how scale changes and a reset affect it. The cases push known values, call draw for
 * what is new or redraw for the picture as a whole, and compare the returned first and count with
 * points(). The ring remembers its write index and how far it has drawn, so the order of pushes
 * and draws decides the expected counts. The last case has one thread push while another draws and
 * rescales.
 */
#include "app/window/scope_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int height = 68, mid = height / 2;

void push_period(ScopeRing& r, int first_value, int n = 128) {
  for (int i = 0; i < n; ++i) r.push(first_value + i);
}

TEST(ScopeRing, GrowsFromTheLeftUntilWrapped) {
  auto r = std::make_unique<ScopeRing>(height, 1024);
  EXPECT_EQ(r->draw().count, 0);  // nothing written yet
  r->push(5);
  EXPECT_EQ(r->draw().count, 0);  // write index 0
  // The write index is now 39, and the draw covers indexes 0 to 38: the value at the write index
  // waits for a later draw.
  for (int i = 1; i < 40; ++i) r->push(i);
  ScopeRing::Draw d = r->draw();
  EXPECT_EQ(d.shift, 0);
  EXPECT_EQ(d.first, 0);
  EXPECT_EQ(d.count, 39);
  EXPECT_EQ(r->points()[0].y, mid - 5);
  EXPECT_EQ(r->points()[38].y, mid - 38);
  // Values 0 to -9 land at indexes 40 to 49, so index 41 holds -1 and lies one row below the
  // middle.
  for (int i = 0; i < 10; ++i) r->push(-i);
  d = r->draw();
  EXPECT_EQ(d.first, 39);
  EXPECT_EQ(d.count, 10);
  EXPECT_EQ(r->points()[41].y, mid + 1);
}

struct ScaleCase {
  int scale, shift;
};

TEST(ScopeRing, WrappedPictureMovesByOnePeriod) {
  for (ScaleCase c : {ScaleCase{0, 128}, {1, 64}, {3, 16}, {6, 2}}) {
    auto r = std::make_unique<ScopeRing>(height, 1024);
    r->set_scale(c.scale);
    const int l = r->ring_len();
    ASSERT_EQ(l, 128 << c.scale);
    for (int i = 0; i <= l; ++i) r->push(i % 30);  // one past the end wraps
    ASSERT_TRUE(r->wrapped());
    ScopeRing::Draw d = r->draw();
    // A period of 128 values spans 128 >> scale columns. At scale 3 the ring holds 1024 values,
    // the shift is 16 and the new points start at column 896 >> 3 = 112.
    EXPECT_EQ(d.shift, c.shift) << c.scale;
    EXPECT_EQ(d.first, l - 128);
    EXPECT_EQ(d.count, 128);
    // The newest value is the last point, at the right edge.
    EXPECT_EQ(r->points()[l - 1].y, mid - (l % 30)) << c.scale;
    EXPECT_EQ(r->points()[l - 1].x, 127);
    EXPECT_EQ(r->points()[l - 128].x, (l - 128) >> c.scale);
  }
}

TEST(ScopeRing, ScaleDropUnderTheWriterStaysInTheRing) {
  auto r = std::make_unique<ScopeRing>(height, 1024);
  r->set_scale(6);
  for (int i = 0; i < 5000; ++i) r->push(1);
  r->set_scale(0);  // write index now beyond the ring in use
  ScopeRing::Draw d = r->draw();
  EXPECT_GE(d.first, 0);
  EXPECT_GE(d.count, 0);
  EXPECT_LE(d.first + d.count, r->ring_len());
  d = r->redraw();
  EXPECT_EQ(d.count, 128);
  r->push(7);
  // The old index, 4999, lies past the 128 values now in use, so the next push has to start again
  // at 0.
  EXPECT_EQ(r->write_index(), 0);
  EXPECT_TRUE(r->wrapped());
}

TEST(ScopeRing, ResetClearsTheTrace) {
  auto r = std::make_unique<ScopeRing>(height, 512);
  EXPECT_EQ(r->per_period(), 64);
  push_period(*r, 3, 300);
  r->draw();
  r->reset();
  EXPECT_FALSE(r->wrapped());
  EXPECT_EQ(r->write_index(), -1);
  EXPECT_EQ(r->redraw().count, 0);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(r->points()[i].y, mid);
  push_period(*r, 1, 3);
  EXPECT_EQ(r->draw().count, 2);
}

TEST(ScopeRing, RedrawPutsTheNewestValueRight) {
  auto r = std::make_unique<ScopeRing>(height, 1024);
  push_period(*r, 0, 200);
  ScopeRing::Draw d = r->redraw();
  EXPECT_EQ(d.first, 0);
  EXPECT_EQ(d.count, 128);
  EXPECT_EQ(r->points()[127].y, mid - 199);
  // Of 200 values the 128 newest remain, 72 to 199.
  EXPECT_EQ(r->points()[0].y, mid - 72);
}

}  // namespace

namespace {
// A writer thread as the mixer, the GUI side drawing and changing the scale.
TEST(ScopeRing, WriterBesideDrawsAndScaleChanges) {
  auto r = std::make_unique<ScopeRing>(height, 256);
  std::atomic<bool> go{true};
  std::thread writer([&] {
    int v = 0;
    while (go.load()) r->push(v++ % 50 - 25);
  });
  for (int i = 0; i < 2000; ++i) {
    r->set_scale(i % 7);
    ScopeRing::Draw d = (i % 3 == 0) ? r->redraw() : r->draw();
    ASSERT_GE(d.first, 0);
    ASSERT_GE(d.count, 0);
    // The values may change during the check, so just the range and the columns are tested.
    ASSERT_LE(d.first + d.count, ScopeRing::size);
    for (int k = 0; k < d.count; ++k) {
      const ScopePoint& p = r->points()[d.first + k];
      ASSERT_GE(p.x, 0);
      ASSERT_LT(p.x, ScopeRing::columns);
    }
  }
  go = false;
  writer.join();
  EXPECT_GE(r->write_index(), 0);
  EXPECT_LT(r->write_index(), ScopeRing::size);
}
}  // namespace

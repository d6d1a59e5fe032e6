// Drawing the score views under Xvfb: a full redraw and a one-column scroll.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/views/x_view.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/support/tune_gen.h"
#include "tests/support/xserver.h"
#include "toolkit/bgrwin.h"
#include "toolkit/topwin.h"
#include "toolkit/xwindows.h"

void handle_uev(int, int, int) {}
void exit_hook() {}

namespace {
struct XSetup {
  App a;
  XScoreView* xv;
  Score* sc;
  XSetup() {
    reset_model();
    // The library may call a benchmark function several times while it settles the iteration
    // count, so the top window is static: made and mapped once, then shared by each later setup.
    static TopWin* top = nullptr;
    if (!top) {
      top = create_top_win("bench", Rect(0, 0, 1000, 260), false, nullptr, col_cream);
      map_top_win();
    }
    // A note area 650 pixels wide.
    xv = new XScoreView(top->win, Rect(0, 10, 400, 220), 0);
    // adjust_width takes a difference, not a width. The view's area_width has to follow, as it
    // tells the drawing logic how much to fill.
    xv->notes->adjust_width(top->win, 650 - xv->notes->width);
    xv->measure->adjust_width(top->win, 650 - xv->measure->width);
    xv->view.area_width = xv->notes->width;
    sc = new Score("b", 4000, kind_tune);
    scores.add(sc);
    for (int c = 0; c < sc->len; ++c)
      for (int l = c % 4; l < sclin_max; l += 4) {
        Section& q = *sc->get_section(l, c);
        q.set_cat(cat_note);
        q.set_colour(static_cast<unsigned>((l + c) % 6));
      }
    xv->view.set_score(sc, true);
    // Waits until the server has handled the setup's drawing, so that it is not charged to the
    // first timed pass.
    XSync(dpy, False);
  }
};

void BM_FullRedraw650(benchmark::State& st) {
  XSetup s;
  for (auto _ : st) {
    s.xv->view.redraw(true, 0);
    // Xlib only queues requests; without this wait the time would leave out the server's drawing.
    XSync(dpy, False);
  }
}
BENCHMARK(BM_FullRedraw650)->Unit(benchmark::kMicrosecond);

void BM_ScrollOneColumn(benchmark::State& st) {
  XSetup s;
  int first = 0;
  for (auto _ : st) {
    // Each pass moves on by one column until 3000, then jumps back to 0, so about one pass in 3000
    // is a long scroll.
    first = first >= 3000 ? 0 : first + 1;
    s.xv->view.scroll_cmd(first * 6, false);
    XSync(dpy, False);
  }
}
BENCHMARK(BM_ScrollOneColumn)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  // The test server must be running before init_xwindows, which needs a display.
  if (!test_xserver().ok()) return 1;
  init_xwindows();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// The score views' logic: drawing lists, selection and moves, drag feedback.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/support/tune_gen.h"

namespace {
// The cell is reset to a fresh Section first, so nothing from an earlier content remains beside
// the category and colour.
void put(Score* sc, int line, int col, int colour) {
  Section& q = *sc->get_section(line, col);
  q = Section();
  q.set_cat(cat_note);
  q.set_colour(static_cast<unsigned>(colour));
}

// The score list and the selection are globals, so they are cleared on entry and again on exit to
// keep one benchmark's notes out of the next.
struct Setup {
  App a;
  Score* sc;
  explicit Setup(int len) {
    reset_model();
    selection.view = nullptr;
    selection.drop();
    sc = new Score("b", len, kind_tune);
    scores.add(sc);
  }
  ~Setup() {
    // The benchmark's ScoreView is declared after its Setup and so is already destroyed here. The
    // pointer is cleared before drop() so that it cannot lead to the dead view.
    selection.view = nullptr;
    selection.drop();
    reset_model();
  }
};

void BM_DrawList600DenseColumns(benchmark::State& st) {
  Setup s(600);
  for (int c = 0; c < 600; ++c)
    for (int l = c % 3; l < sclin_max; l += 3) put(s.sc, l, c, (l + c) % 6);
  ScoreView v(0, 600 * col_width_normal, 180);
  v.set_score(s.sc, false);
  for (auto _ : st) {
    v.redraw(true, 0);
    benchmark::DoNotOptimize(v.dl.steps.data());
    // Without this the drawing list would grow with each pass, and later passes would not measure
    // the same work.
    v.dl.clear_all();
  }
}
BENCHMARK(BM_DrawList600DenseColumns)->Unit(benchmark::kMicrosecond);

void BM_SelectFrom64k(benchmark::State& st) {
  Setup s(max_score_len);
  for (int c = 0; c < s.sc->len; ++c) put(s.sc, c % sclin_max, c, 0);
  ScoreView v(0, 240, 180);
  v.set_score(s.sc, false);
  selection.view = &v;
  for (auto _ : st) {
    v.select_from(0);
    benchmark::DoNotOptimize(selection.list.size());
    // Undoing the selection is kept out of the timing, but is needed so that each pass starts with
    // nothing selected.
    st.PauseTiming();
    v.selection_cmd('uns', 0);
    v.dl.clear_all();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_SelectFrom64k)->Unit(benchmark::kMillisecond);

// Selected notes on lines 10..29, one per cell, over n columns.
void select_block(Setup& s, ScoreView& v, int cols) {
  // Twenty lines a column: 500 columns make 10,000 notes and 250 make 5,000.
  for (int c = 0; c < cols; ++c)
    for (int l = 10; l < 30; ++l) put(s.sc, l, c, 1);
  selection.view = &v;
  v.select_from(0);
  v.dl.clear_all();
}

void BM_Move10kNotes(benchmark::State& st) {
  Setup s(1200);
  ScoreView v(0, 240, 180);
  v.set_score(s.sc, false);
  select_block(s, v, 500);  // 10,000 notes
  v.first_col = 600;  // the notes lie off screen, as in a long tune
  int x0 = 6 * 10 + 1, y0 = 4 * 20 + 2, dir = 1;
  for (auto _ : st) {
    s.a.edit_action = 'm';
    v.mouse_down(x0, y0, 1);
    // The drag goes three columns out and back to one, so the net move is one column. dir flips
    // each time, which returns the block to its place every second pass instead of letting it
    // wander off the score.
    v.mouse_moved(x0 + 6 * dir * 3, y0);
    v.mouse_moved(x0 + 6 * dir, y0);
    v.mouse_up(x0 + 6 * dir, y0);
    dir = -dir;
    v.dl.clear_all();
  }
  if (selection.list.size() != 10000) st.SkipWithError("notes lost");
}
BENCHMARK(BM_Move10kNotes)->Unit(benchmark::kMillisecond);

void BM_DragFeedback5kNodes(benchmark::State& st) {
  Setup s(1200);
  ScoreView v(0, 240, 180);
  v.set_score(s.sc, false);
  select_block(s, v, 250);  // 5,000 notes
  s.a.edit_action = 'm';
  v.mouse_down(1, 82, 1);
  v.mouse_moved(1 + 6 * 3, 82);
  int dx = 1;
  for (auto _ : st) {
    // The offset cycles through 2, 3, 4, 5 and 1 columns, so successive positions differ and each
    // call has a change to show. The button stays down, so only the feedback is measured.
    v.mouse_moved(1 + 6 * (1 + dx % 5), 82);
    ++dx;
    v.dl.clear_all();
  }
  // Ends the drag without a mouse_up, which would carry out the move.
  v.state = ms_idle;
}
BENCHMARK(BM_DragFeedback5kNodes)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

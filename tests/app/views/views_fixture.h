// Shared set-up of the score-view tests: an App, one tune in two linked views.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/support/tune_gen.h"

// Collects every reported message while alive.
struct MsgCapture {
  MsgCapture() {
    lines().clear();
    set_msg_sink([](const char* t) { lines().emplace_back(t); });
  }
  ~MsgCapture() { set_msg_sink(nullptr); }
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  bool has(const std::string& t) const {
    for (const std::string& s : lines())
      if (s == t) return true;
    return false;
  }
};

inline int held_key_for_tests = 0;

struct ViewsTest : ::testing::Test {
  MsgCapture msgs;
  App a;
  Score* sc = nullptr;
  ScoreView v0{0, 240, 180};
  ScoreView v1{1, 240, 180};

  void SetUp() override {
    reset_model();
    selection.view = nullptr;
    selection.drop();
    held_key_for_tests = 0;
    a.edit_hooks.held_key = [] { return held_key_for_tests; };
    sc = new Score("t", tune_len0, kind_tune);
    scores.add(sc);
    v0.linked = &v1;
    v1.linked = &v0;
    v0.set_score(sc, false);
  }
  void TearDown() override {
    selection.view = nullptr;
    selection.drop();
    v0.score = v1.score = nullptr;
    reset_model();
  }

  // Mouse position of the middle of cell (line, col) in view v (modes A-C).
  static int cx(const ScoreView& v, int col) { return (col - v.first_col) * v.col_width + 1; }
  static int cy(int line) { return 4 * line + 2; }
  void click(ScoreView& v, int line, int col, int button = 1) {
    v.mouse_down(cx(v, col), cy(line), button);
    v.mouse_up(cx(v, col), cy(line));
  }
  void drag(ScoreView& v, int line, int col, int to_col, int button = 1) {
    v.mouse_down(cx(v, col), cy(line), button);
    v.mouse_moved(cx(v, to_col), cy(line));
    v.mouse_up(cx(v, to_col), cy(line));
  }
  Section& cell(int line, int col) { return *sc->get_section(line, col); }
  // A note of dur cells, written straight into the cells (neighbours allowed).
  static void note_in(Score* s, int line, int col, int dur, int colour = 0, int sign = 0,
                      bool stacc = false) {
    for (int c = col; c < col + dur; ++c) {
      Section& q = *s->get_section(line, c);
      q = Section();
      q.set_cat(cat_note);
      q.set_colour(static_cast<unsigned>(colour));
      q.set_sign(static_cast<unsigned>(sign));
      q.set_stacc(stacc && c == col + dur - 1);
    }
  }
  void note(int line, int col, int dur, int colour = 0, int sign = 0, bool stacc = false) {
    note_in(sc, line, col, dur, colour, sign, stacc);
  }
  // One character per cell: '.' empty, the colour digit, 'S' when selected.
  std::string row(int line, int from, int to, Score* s = nullptr) {
    if (!s) s = sc;
    std::string r;
    for (int c = from; c < to; ++c) {
      const Section& q = *s->get_section(line, c);
      r += !q.is_note() ? '.' : q.selected() ? 'S' : static_cast<char>('0' + q.colour());
    }
    return r;
  }
  // Selected cells, in list order, as "line:col".
  static std::string sel() {
    std::string r;
    for (const NotePos& p : selection.list) r += std::to_string(p.line) + ":" + std::to_string(p.col) + " ";
    return r;
  }
  int count_selected_marks(Score* s = nullptr) {
    if (!s) s = sc;
    int n = 0;
    for (int l = 0; l < sclin_max; ++l)
      for (int c = 0; c < s->len; ++c) n += s->get_section(l, c)->selected();
    return n;
  }
  // Takes every free cell of the tunes half into one live chain.
  void fill_pool(int leave = 0) {
    Score* filler = new Score("filler", 2, kind_tune);
    scores.add(filler);
    Section* tail = filler->get_section(0, 0);
    tail->set_cat(cat_note);
    while (true) {
      if (!note_pool.reserve(kind_tune, leave + 1, false)) break;
      unsigned ind = note_pool.take(kind_tune);
      if (!ind) break;
      Section* c = note_pool.at(ind);
      *c = Section();
      c->set_cat(cat_note);
      c->set_colour(5);
      tail->set_next_ind(ind);
      tail = c;
    }
  }
};

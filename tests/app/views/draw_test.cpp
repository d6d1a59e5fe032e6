// Geometry and the drawing lists of the score views.
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "score/info_cmd.h"
#include "tests/app/views/views_fixture.h"

namespace {
using DrawTest = ViewsTest;

// Columns whose guide segments of line l were drawn.
std::set<int> guide_cols(const DrawList& dl, const ScoreViewBase& v, int line) {
  std::set<int> cols;
  int y = 4 * line + 2;
  for (const DrawStep& s : dl.steps) {
    if (s.kind != Step::segments) continue;
    // A step holds no segments itself; first and count select a range of the shared dl.segs array.
    for (int i = s.first; i < s.first + s.count; ++i) {
      const DSeg& g = dl.segs[i];
      // The pixel is turned back into a score column: x = 12 at width 6 with first_col 10 is
      // column 12.
      if (g.a.y == y && g.b.y == y) cols.insert(g.a.x / v.col_width + v.first_col);
    }
  }
  return cols;
}

// The ends must match in this order, and the width too. The result points into dl.steps, so it is
// valid only until the list changes.
const DrawStep* find_line(const DrawList& dl, DPoint a, DPoint b, int width = 1) {
  for (const DrawStep& s : dl.steps)
    if (s.kind == Step::line && s.a0 == a && s.a1 == b && s.width == width) return &s;
  return nullptr;
}

TEST_F(DrawTest, PixelToCellTable) {
  struct K {
    // Pixels left of the view must round down, not towards zero: -7 at width 6 is -2 columns, so
    // first column 3 gives 1. Plain integer division would give 2.
    int first, width, x, col;
  } ks[] = {{0, 6, 0, 0}, {0, 6, 5, 0}, {0, 6, 6, 1}, {0, 6, -1, -1}, {10, 6, 0, 10},
            {10, 18, 17, 10}, {10, 18, 18, 11}, {3, 6, -7, 1}};
  for (const K& k : ks) {
    v0.first_col = k.first;
    v0.col_width = k.width;
    EXPECT_EQ(v0.x_to_col(k.x), k.col) << k.first << " " << k.width << " " << k.x;
  }
  struct L {
    int y;
    bool ok;
    int line;
  } ls[] = {{1, true, 0}, {4, true, 0}, {5, true, 1}, {178, true, 44}, {181, false, 0}, {0, false, 0},
            {-3, false, 0}};
  for (const L& l : ls) {
    int line = -1, sign = 0;
    EXPECT_EQ(v0.y_to_line(l.y, 0, line, sign), l.ok) << l.y;
    if (l.ok) {
      EXPECT_EQ(line, l.line) << l.y;
    }
  }
}

TEST_F(DrawTest, RowColoursAndKeyboardRows) {
  // Row colours: C blue, other white keys grey, black keys none.
  EXPECT_EQ(v0.row_color(13, 0), rgb::blue);     // C6
  EXPECT_EQ(v0.row_color(12, 0), rgb::grey);     // D6
  EXPECT_EQ(v0.row_color(12, 1), no_row);        // D#6
  // B7 sharp is MIDI 108: the index wraps below 0 without a fault.
  EXPECT_EQ(v0.row_color(0, 1), rgb::blue);
  // With this key source the blue row follows the key of the score instead of staying on C.
  v0.key_source = 2;
  sc->key = 2;  // D: D is now the blue row
  EXPECT_EQ(v0.row_color(12, 0), rgb::blue);
  EXPECT_EQ(v0.key_row_y(0, 0), 2);
  EXPECT_EQ(v0.key_row_y(44, 0), 3 * 76 + 2);
}

// The delta is the old first column minus the new one. With 40 visible columns, first column 10
// and delta -1 expose just column 49 at the right, while delta 3 exposes 10 to 12 at the left.
// Delta -60 is more than the view holds, so all of 100 to 139 is redrawn.
TEST_F(DrawTest, RedrawRangesFollowTheScrollDelta) {
  Score* big = new Score("b", 200, kind_tune);
  scores.add(big);
  v0.set_score(big, false);
  int n = v0.visible_cols();
  ASSERT_EQ(n, 40);
  struct K {
    int first, delta;
    int lo, hi;
  } ks[] = {{0, 0, 0, 39}, {10, -1, 49, 49}, {10, 3, 10, 12}, {100, -60, 100, 139}, {160, -5, 195, 199}};
  for (const K& k : ks) {
    // Steps pile up in the list, so the previous round's columns must go before they are collected
    // again.
    v0.dl.clear_all();
    v0.first_col = k.first;
    v0.redraw(false, k.delta);
    std::set<int> cols = guide_cols(v0.dl, v0, 17);
    ASSERT_FALSE(cols.empty());
    EXPECT_EQ(*cols.begin(), k.lo) << k.first << " " << k.delta;
    EXPECT_EQ(*cols.rbegin(), k.hi) << k.first << " " << k.delta;
  }
}

TEST_F(DrawTest, GuideLinesAreOneBatchPerColour) {
  v0.redraw(true, 0);
  std::set<uint32_t> colours;
  int batches = 0;
  for (const DrawStep& s : v0.dl.steps)
    if (s.kind == Step::segments && s.surf == Surface::notes) {
      ++batches;
      colours.insert(s.rgb);
    }
  // Four colours in four batches means that no colour is split over two steps.
  EXPECT_EQ(colours, (std::set<uint32_t>{rgb::light_grey, rgb::black, rgb::bright_green, rgb::grey}));
  EXPECT_EQ(batches, 4);
  // A 40-column tune in a 40-column view: 23 guide lines and 23 ticks per measure.
  EXPECT_EQ(v0.dl.segs.size(), static_cast<size_t>(22 * 40 + 23 * 5));
}

TEST_F(DrawTest, ShortScoreIsDrawnUpToItsLength) {
  // The view has room for 40 columns but the score has one, so no guide may appear right of column
  // 0.
  Score* tiny = new Score("x", 1, kind_tune);
  scores.add(tiny);
  v0.set_score(tiny, true);
  EXPECT_EQ(guide_cols(v0.dl, v0, 17), (std::set<int>{0}));
}

// In accidentals mode the pen compares the note's sign with that of its line (0 none, 1 sharp, 2
// flat). A sign equal to the line's is grey, a natural on a sharp line is black, and otherwise
// sharp is red and flat is blue. A sampled note is grey whatever its sign. Timing mode looks at
// the two offsets, and instrument mode at the note's colour.
TEST_F(DrawTest, NotePensByModeTable) {
  // Line 12 is D6; key D major makes F and C lines sharp.
  struct K {
    int mode, line_sign;
    unsigned sign;
    bool sampled, start, end;
    uint32_t pen;
  } ks[] = {
      {mode_accid, 0, 1, false, false, false, rgb::red},
      {mode_accid, 0, 2, false, false, false, rgb::blue},
      {mode_accid, 1, 0, false, false, false, rgb::black},
      {mode_accid, 1, 2, false, false, false, rgb::blue},
      {mode_accid, 2, 1, false, false, false, rgb::red},
      {mode_accid, 1, 1, false, false, false, rgb::grey},
      {mode_accid, 0, 1, true, false, false, rgb::grey},
      {mode_timing, 0, 0, false, true, false, rgb::red},
      {mode_timing, 0, 0, false, false, true, rgb::blue},
      {mode_timing, 0, 0, false, false, false, rgb::dark_grey},
      {mode_instr, 0, 0, false, false, false, 0x0000FF},
  };
  for (const K& k : ks) {
    Section s;
    s.set_cat(cat_note);
    s.set_colour(2);
    s.set_sign(k.sign);
    s.set_sampled(k.sampled);
    s.set_start_off(k.start);
    s.set_end_off(k.end);
    v0.mode = k.mode;
    v0.dl.clear_all();
    // The section belongs to no score; the note is drawn straight from the values set above, and
    // the first step carries its pen.
    v0.draw_note(s, {0, 50}, {6, 50}, k.line_sign);
    ASSERT_FALSE(v0.dl.steps.empty());
    EXPECT_EQ(v0.dl.steps[0].rgb, k.pen) << char(k.mode) << " " << k.line_sign << " " << k.sign;
  }
}

TEST_F(DrawTest, SelectedNoteIsDoubleDashed) {
  note(20, 2, 1, note_colour::green);
  cell(20, 2).set_selected(true);
  // draw_cell() takes the column first, unlike cell(), which takes the line first.
  v0.draw_cell(2, 20);
  const DrawStep* s = find_line(v0.dl, {12, 82}, {18, 82}, 3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->rgb, 0x00C000u);
  EXPECT_EQ(s->rgb2, rgb::white);
  EXPECT_EQ(s->width, 3);
}

TEST_F(DrawTest, PortandoLinksAndTargetsOffTheScore) {
  note(20, 2, 1);
  cell(20, 2).set_porta_delta(4);
  cell(20, 2).set_porta_dist(2);
  note(2, 5, 1);
  cell(2, 5).set_porta_delta(-10);  // target line -8: off the score
  cell(2, 5).set_porta_dist(1);
  v0.redraw(true, 0);
  const DrawStep* s = find_line(v0.dl, {18, 82}, {30, 98});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 1);
  for (const DrawStep& st : v0.dl.steps)
    if (st.kind == Step::line) {
      // The link to line -8 would end at y = -30, so a negative end shows that it was drawn after
      // all.
      EXPECT_GE(st.a1.y, 0);
    }
}

TEST_F(DrawTest, EndAndPlayMarkersOnlyWhenVisible) {
  sc->end = 20;
  v0.play_start = 3;
  v0.play_stop = 9;
  v0.redraw(true, 0);
  // The end marker stands at the left edge of its column: 20 * 6 = 120.
  EXPECT_NE(find_line(v0.dl, {120, 70}, {120, 102}), nullptr);
  int tris = 0;
  // The comparison adds 0 or 1. One triangle is expected for the play start and one for the stop.
  for (const DrawStep& s : v0.dl.steps) tris += s.kind == Step::fill_tri;
  EXPECT_EQ(tris, 2);
  // Far off view: nothing drawn that would overflow 16-bit coordinates.
  ASSERT_TRUE(sc->ensure(60000));
  // At 6 pixels a column these positions lie beyond x = 340000, far above the 16-bit limit of
  // 32767.
  sc->end = 59000;
  v0.play_start = 58000;
  v0.play_stop = 59990;
  v0.dl.clear_all();
  v0.redraw(true, 0);
  for (const DrawStep& s : v0.dl.steps) {
    EXPECT_NE(s.kind, Step::fill_tri);
    EXPECT_LE(s.a0.x, 32767);
    EXPECT_LE(s.a1.x, 32767);
  }
}

// The rows build on each other, so their order matters. Button 1 sets the start and button 3 the
// stop; a second click on the same column takes the mark back, to 0 or -1. Button 2 resets both.
TEST_F(DrawTest, MarkClicksTable) {
  struct K {
    int button, col;
    int start, stop;
  } ks[] = {{1, 5, 5, -1}, {1, 5, 0, -1}, {3, 8, 0, 8}, {1, 10, 10, 8}, {3, 8, 10, -1}, {2, 0, 0, -1}};
  for (const K& k : ks) {
    v0.set_mark(k.col * 6 + 2, k.button);
    EXPECT_EQ(v0.play_start, k.start) << k.button << " " << k.col;
    EXPECT_EQ(v0.play_stop, k.stop) << k.button << " " << k.col;
  }
  // The fourth row sets start 10 while stop is 8.
  EXPECT_TRUE(msgs.has("stop < start"));
}

TEST_F(DrawTest, ZoomDisplayAndMeterCommands) {
  ASSERT_TRUE(sc->ensure(100));
  int len = sc->len;
  // Zooming in triples the column width, so only 13 columns fit. The first column is held at len -
  // 13, where the view ends with the score. Zooming out divides it by 3 again.
  v0.first_col = len - 2;
  v0.zoom_cmd(true);
  EXPECT_EQ(v0.col_width, 18);
  EXPECT_EQ(v0.first_col, len - 13);
  v0.zoom_cmd(false);
  EXPECT_EQ(v0.first_col, (len - 13) / 3);
  // White keys twice shifts the keyboard up; a third time back.
  v0.display_cmd(3);
  EXPECT_EQ(v0.key_y_off, 2);
  v0.display_cmd(3);
  EXPECT_EQ(v0.key_y_off, -48);
  v0.display_cmd(3);
  EXPECT_EQ(v0.key_y_off, 2);
  // Meter 0 everywhere still draws with a meter of at least 1.
  a.meter = 0;
  sc->meter = 0;
  // With both meters 0 this minimum of 1 is what keeps the drawing below from dividing by zero.
  EXPECT_EQ(v0.the_meter(), 1);
  v0.display_cmd(0);
  v0.redraw(true, 0);
  EXPECT_EQ(meter_of_pos(-1), 0);
  EXPECT_EQ(meter_of_pos(2), 12);
  EXPECT_EQ(meter_of_pos(9), 6);
  // Commands on a view showing nothing change no score and draw nothing.
  v1.dl.clear_all();
  v1.zoom_cmd(true);
  v1.scroll_cmd(60, false);
  v1.display_cmd(1);
  v1.set_mark(10, 1);
  v1.set_meter(12);
  v1.select_from(0);
  v1.selection_cmd('del ', 0);
  EXPECT_TRUE(v1.dl.steps.empty());
}

TEST_F(DrawTest, ScrollByOneColumnDrawsOneStrip) {
  ASSERT_TRUE(sc->ensure(200));
  v0.redraw(true, 0);
  v0.dl.clear_all();
  // The scroll is given in pixels: 6 is one column at the normal width.
  v0.scroll_cmd(6, false);
  EXPECT_EQ(v0.first_col, 1);
  ASSERT_FALSE(v0.dl.steps.empty());
  EXPECT_EQ(v0.dl.steps[0].kind, Step::shift);
  // The existing picture is moved 6 pixels to the left, and just the uncovered column 1 + 40 - 1 =
  // 40 is drawn anew.
  EXPECT_EQ(v0.dl.steps[0].count, -6);
  EXPECT_EQ(guide_cols(v0.dl, v0, 17), (std::set<int>{40}));
}

TEST_F(DrawTest, DrawCellAtTheEdges) {
  // There is nothing to compare in these two loops: columns and lines outside the score must
  // simply be survived.
  for (int c : {-1, 0, sc->len - 1, sc->len, 1 << 20}) v0.draw_cell(c, 20);
  for (int l : {-1, 45, 1000}) v0.draw_cell(3, l);
  // This category is neither empty nor a note, so drawing the cell reports its number.
  cell(5, 5).set_cat(cat_marked);
  v0.draw_cell(5, 5);
  EXPECT_TRUE(msgs.has("section cat 1?"));
}

TEST_F(DrawTest, AccidentalsColumn) {
  sc->set_key(2);  // D: F# and C#
  v0.dl.clear_all();
  v0.draw_signs();
  int sharps = 0;
  for (const DrawStep& s : v0.dl.steps) {
    sharps += s.kind == Step::sharp_sign;
    EXPECT_NE(s.kind, Step::flat_sign);
  }
  int expect = 0;
  // The expected count comes from the line signs themselves. The later check for more than zero
  // keeps the test from passing when set_key() marks no line.
  for (int l = 0; l < sclin_max; ++l) expect += sc->lines[l].sign == 1;
  EXPECT_EQ(sharps, expect);
  EXPECT_GT(sharps, 0);
}
InfoCmd tune_rec(const char* name) {
  // At most size - 1 characters are copied, so a longer name is cut and the last byte stays as the
  // constructor left it.
  InfoCmd r(info_tune);
  std::strncpy(r.value.name, name, sizeof r.value.name - 1);
  return r;
}

// (x, y, text) of every text drawn in the info strip.
std::vector<std::tuple<int, int, std::string>> info_texts(const DrawList& dl) {
  std::vector<std::tuple<int, int, std::string>> r;
  // A text step keeps its string in dl.texts, at index first. The drawing order is kept, so the
  // result can be compared with a list.
  for (const DrawStep& s : dl.steps)
    if (s.kind == Step::text && s.surf == Surface::info) r.emplace_back(s.a0.x, s.a0.y, dl.texts[s.first]);
  return r;
}

TEST_F(DrawTest, InfoStripShowsTuneNamesAtTheirColumns) {
  MusicView mv(240, 180);  // 40 visible columns
  Score* m = mv.score;
  ASSERT_TRUE(append_info(m, 0, tune_rec("intro")));
  // Names in one column are stacked in the order they were added: bass at y 12, lead 10 pixels
  // below at 22.
  ASSERT_TRUE(append_info(m, 5, tune_rec("bass")));
  InfoCmd tempo(info_tempo);
  tempo.value.ival = 12;
  ASSERT_TRUE(append_info(m, 5, std::move(tempo)));  // not a name: takes no row
  ASSERT_TRUE(append_info(m, 5, tune_rec("lead")));
  ASSERT_TRUE(append_info(m, 41, tune_rec("coda")));
  // A name that fills its array without a terminator is cut at the array's end.
  InfoCmd full(info_tune);
  std::memset(full.value.name, 'z', sizeof full.value.name);
  ASSERT_TRUE(append_info(m, 39, std::move(full)));
  const std::string zs(sizeof InfoValue{}.name, 'z');

  using T = std::tuple<int, int, std::string>;
  // x is (column - first) * 6. Column 41 is just out of sight when the view starts at 0; from
  // column 2 it appears at 39 * 6 = 234.
  struct K {
    int first;
    std::vector<T> want;
  } ks[] = {
      {0, {T{0, 12, "intro"}, T{30, 12, "bass"}, T{30, 22, "lead"}, T{234, 12, zs}}},
      {2, {T{18, 12, "bass"}, T{18, 22, "lead"}, T{222, 12, zs}, T{234, 12, "coda"}}},
      {6, {T{198, 12, zs}, T{210, 12, "coda"}}},
  };
  for (const K& k : ks) {
    mv.first_col = k.first;
    mv.dl.clear_all();
    mv.redraw(true, 0);
    ASSERT_FALSE(mv.dl.steps.empty());
    // The strip is cleared before the names are drawn.
    auto clear_at = std::find_if(mv.dl.steps.begin(), mv.dl.steps.end(), [](const DrawStep& s) {
      return s.kind == Step::clear && s.surf == Surface::info;
    });
    ASSERT_NE(clear_at, mv.dl.steps.end());
    // Info steps ahead of the clear would be wiped out by it, so none may come earlier.
    for (auto it = mv.dl.steps.begin(); it != clear_at; ++it) EXPECT_NE(it->surf, Surface::info);
    EXPECT_EQ(info_texts(mv.dl), k.want) << "first column " << k.first;
  }
  // Past the score's end nothing but the clear.
  mv.first_col = m->len + 5;
  mv.dl.clear_all();
  mv.draw_info();
  EXPECT_TRUE(info_texts(mv.dl).empty());
}
}  // namespace

/*
 * Checks what the info panel and the score display show for a selected frame and its neighbours.
 * The first tests pass hand-made frame summaries to the formatting and drawing code; the later
 * ones start from a WaveAnalysis, so they also cover how frame results are collected at the ends
 * of the recording. The last test follows a selection into the state shared with the play thread.
 */
#include <gtest/gtest.h>

#include <string>

#include "tonescan/info_text.h"

namespace {

TEST(InfoPanel, LinesWithNeighbours) {
  struct {
    int frame, score_time, max;
    FrameSummary near[5];
    const char* lines[5];
  } cases[] = {
      {0, 0, 300,
       {{false}, {false}, {true, false, 57}, {true, false, 0}, {true, true, 0}},
       {"fft-sample 0", "measure 0", "midi-numbers:", "[57] ? -", "max peak 300"}},
      {10, 17, 4321,
       {{true, false, 60}, {true, false, 60}, {true, true, 0}, {true, false, 0}, {true, false, 62}},
       {"fft-sample 10", "measure 2", "midi-numbers:", "60 60 [-] ? 62", "max peak 4321"}},
      {86, 14, 0,
       {{true, false, 69}, {true, false, 69}, {true, false, 0}, {false}, {false}},
       {"fft-sample 86", "measure 1", "midi-numbers:", "69 69 [?]", "max peak 0"}},
  };
  // The middle of the five summaries is the selected frame and gets the brackets. A quiet frame
  // prints as a dash, a sounding one without pitch as a question mark, and a missing one prints
  // nothing. The measure is the score time divided by 8: 17 gives 2.
  for (auto& c : cases) {
    InfoText t;
    info_text(c.frame, c.score_time, c.max, c.near, t);
    for (int i = 0; i < info_line_count; ++i) EXPECT_EQ(std::string(t.line[i]), c.lines[i]);
  }
}

TEST(ScoreDisplay, BarsPerFrameFromTheLeft) {
  FrameSummary w[score_display_slots];
  // Selected frame 2: slots 18 and 19 (frames 0 and 1) exist, then 20 on.
  for (int k = 18; k < score_display_slots; ++k) w[k] = {true, false, 60};
  // Slot 19 is the frame just left of the selected slot 20.
  w[19] = {true, false, 0};    // no pitch, not quiet
  w[21] = {true, true, 0};     // quiet: nothing
  w[22] = {true, false, 110};  // top edge
  ScoreDisplayItem items[2 * score_display_slots];
  // Drawing starts at the first existing slot, 5 pixels per frame, so slot 18 lands at x 0. Notes
  // take 3 pixels per semitone down from 110: MIDI 60 is at (110 - 60) * 3 = 150. The selected
  // column comes before its own note, so the note is drawn over it.
  int n = score_display_items(w, items);
  ASSERT_GE(n, 5);
  struct { ScoreDisplayItem::Kind kind; int x, y, w, h; } first[] = {
      {ScoreDisplayItem::note, 0, 150, 5, 3},
      {ScoreDisplayItem::no_pitch, 5, 120, 5, 1},
      {ScoreDisplayItem::selected, 10, 0, 5, 240},
      {ScoreDisplayItem::note, 10, 150, 5, 3},
      {ScoreDisplayItem::note, 20, 0, 5, 3},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(items[i].kind, first[i].kind) << i;
    EXPECT_EQ(items[i].box.x, first[i].x) << i;
    EXPECT_EQ(items[i].box.y, first[i].y) << i;
    EXPECT_EQ(items[i].box.w, first[i].w) << i;
    EXPECT_EQ(items[i].box.h, first[i].h) << i;
  }
  // 23 frames exist: 21 notes, one no-pitch line, one selected column
  EXPECT_EQ(n, 21 + 1 + 1);
  EXPECT_EQ(items[n - 1].box.x, 22 * 5);
}

}  // namespace

#include "tonescan/converter_state.h"

namespace {

TEST(ConverterState, PanelsReadTheFrameResults) {
  WaveAnalysis wa;
  wa.win = 2048;
  wa.frames = 60;
  wa.results.assign(60, FrameResult{});
  for (auto& r : wa.results) r.midinr = 64;
  wa.results[47].quiet = true;
  wa.results[47].midinr = 0;
  wa.results[49].midinr = 0;
  wa.results[48].max = 777;
  InfoText t;
  frame_info(wa, 48, t);  // 48 frames are 8 score units: measure 1
  EXPECT_STREQ(t.line[0], "fft-sample 48");
  EXPECT_STREQ(t.line[1], "measure 1");
  EXPECT_STREQ(t.line[3], "64 - [64] ? 64");
  EXPECT_STREQ(t.line[4], "max peak 777");
  // The default gave 8 units for frame 48; a dur of 2 doubles that to 16.
  wa.dur = 2;
  EXPECT_EQ(frame_score_time(wa, 48), 16);
  wa.es = true;
  EXPECT_EQ(frame_score_time(wa, 48), 48);

  ScoreDisplayItem items[2 * score_display_slots];
  int n = frame_score_display(wa, 59, items);  // frames 39..59 exist
  // Frame 59 is the last one, so the slots after it stay empty and the selected column and its
  // note end the list.
  EXPECT_EQ(items[n - 1].box.x, 20 * 5);
  EXPECT_EQ(items[n - 2].kind, ScoreDisplayItem::selected);
}

TEST(ConverterState, SelectionMovesTheColumnSeenByThePlayThread) {
  WaveAnalysis wa;
  wa.frames = 200;
  ConverterState cs;
  cs.wa = &wa;
  // 150 * 800 / 200 = 600; the play thread reads its own atomic copy, which has to change together
  // with the window's value.
  select_frame(cs, 150);
  EXPECT_EQ(cs.selected_column, 600);
  EXPECT_EQ(cs.play.selected_column.load(), 600);
}

}  // namespace

// Texts of the info panel and the bars of the score display window.
#pragma once

#include "tonescan/view_geometry.h"

// What the panels need of one analysis frame.
struct FrameSummary {
  bool exists = false;
  bool quiet = false;
  int midi = 0;  // 0: no pitch
};

constexpr int info_line_count = 5;
constexpr int info_red_line = 3;  // index of the line drawn in red
struct InfoText {
  char line[info_line_count][100];
};
// near[k] describes frame frame - 2 + k.
void info_text(int frame, int score_time, int max_peak, const FrameSummary (&near)[5],
               InfoText& out);

// Score display: frames selected - 20 .. selected + 20 that exist, 5 pixels each.
constexpr int score_display_reach = 20;
constexpr int score_display_slots = 2 * score_display_reach + 1;
struct ScoreDisplayItem {
  enum Kind { selected, note, no_pitch } kind;
  WidgetBox box;
};
// window[k] describes frame selected - 20 + k; returns the number of items.
int score_display_items(const FrameSummary (&window)[score_display_slots],
                        ScoreDisplayItem (&items)[2 * score_display_slots]);

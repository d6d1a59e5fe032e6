// What the converter window shows, derived from the analysis: X-free, so the
// window code only draws it.
#pragma once

#include "tonescan/info_text.h"
#include "tonescan/player.h"
#include "tonescan/view_geometry.h"
#include "tonescan/wave_analysis.h"
#include "tonescan/wave_overview.h"

struct ConverterState {
  WaveAnalysis* wa = nullptr;
  ConverterLayout layout{};
  SliderPlan sliders{};
  OverviewColumn overview[overview_columns] = {};
  int frame = 0;             // the selected frame
  int selected_column = -1;  // its overview column
  PlayState play;
};

void init_converter_state(ConverterState& cs, WaveAnalysis& wa);
WaveView wave_view(const WaveAnalysis& wa);
FrameSummary frame_summary(const WaveAnalysis& wa, int frame);
// Score time of a frame, in score units.
int frame_score_time(const WaveAnalysis& wa, int frame);
void frame_info(const WaveAnalysis& wa, int frame, InfoText& out);
int frame_score_display(const WaveAnalysis& wa, int frame,
                        ScoreDisplayItem (&items)[2 * score_display_slots]);
// Selects a frame: its overview column becomes the selected one.
void select_frame(ConverterState& cs, int frame);

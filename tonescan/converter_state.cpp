/*
 * Derives what the converter window shows from a WaveAnalysis: sample view, layout, overview
 * columns, frame summaries and score items. init_converter_state keeps a pointer to the analysis,
 * so the analysis must outlive the state. select_frame reads the frame count through that pointer
 * and therefore needs it set first.
 */
#include "tonescan/converter_state.h"

#include <algorithm>

#include "tonescan/score_out.h"

WaveView wave_view(const WaveAnalysis& wa) {
  WaveView w;
  w.data = wa.wave_data.empty() ? nullptr : wa.wave_data.data();
  // wave_data interleaves the channels, so 1000 loaded values are 500 stereo samples.
  const int64_t channels = wa.stereo ? 2 : 1;
  // The views never read past the samples that were loaded.
  w.samples = std::min(wa.samples, int64_t(wa.wave_data.size()) / channels);
  w.stereo = wa.stereo;
  w.ch = wa.stereo ? wa.ch : 0;
  return w;
}

void init_converter_state(ConverterState& cs, WaveAnalysis& wa) {
  cs.wa = &wa;
  const WaveView w = wave_view(wa);
  cs.layout = converter_layout(shows_both_channels(w));
  cs.sliders = slider_plan(wa.frames);
  build_wave_overview(w, cs.layout.overview_h, cs.overview);
  wa.spectrum_height = spectrum_scale_height;
}

FrameSummary frame_summary(const WaveAnalysis& wa, int frame) {
  FrameSummary s;
  // A frame outside the results gives a default summary, so callers may ask for neighbours beyond
  // either end.
  if (frame < 0 || frame >= int(wa.results.size())) return s;
  const FrameResult& r = wa.results[frame];
  s.exists = true;
  s.quiet = r.quiet;
  s.midi = r.midinr;
  return s;
}

int frame_score_time(const WaveAnalysis& wa, int frame) {
  NoteSegmenter seg;
  seg.wa = &wa;
  // win = 2048 with dur = 6 gives k = 1; win = 4096 doubles it.
  seg.k = wa.win / 2048.0 / 6 * wa.dur;
  return to_note_time(seg, frame);
}

void frame_info(const WaveAnalysis& wa, int frame, InfoText& out) {
  FrameSummary near[5];
  // near[2] is the frame itself: frame 10 collects 8 to 12.
  for (int k = 0; k < 5; ++k) near[k] = frame_summary(wa, frame - 2 + k);
  const int max = frame >= 0 && frame < int(wa.results.size()) ? wa.results[frame].max : 0;
  info_text(frame, frame_score_time(wa, frame), max, near, out);
}

int frame_score_display(const WaveAnalysis& wa, int frame,
                        ScoreDisplayItem (&items)[2 * score_display_slots]) {
  FrameSummary window[score_display_slots];
  for (int k = 0; k < score_display_slots; ++k)
    window[k] = frame_summary(wa, frame - score_display_reach + k);
  return score_display_items(window, items);
}

void select_frame(ConverterState& cs, int frame) {
  cs.frame = frame;
  cs.selected_column = frame_to_column(frame, cs.wa->frames);
  cs.play.selected_column.store(cs.selected_column, std::memory_order_relaxed);
}

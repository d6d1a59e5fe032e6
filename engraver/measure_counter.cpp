/*
 * Steps a running measure number over the bars of a line: a bar without its own number counts only
 * when a full measure has passed since the last counted one, so a repeat bar in mid-measure adds
 * nothing, and later endings go back to the number saved at the first.
 */
#include "engraver/measure_counter.h"

#include <algorithm>
#include <cstdint>

void MeasureCounter::line_start(const MeasureStep& first_bar) {
  if (first_bar.kind != MeasureStep::bar) return;
  if (first_bar.number > 0) counter_ = first_bar.number;
  else if (!first_bar.bracket.empty() && first_bar.bracket[0] != '1') counter_ = saved_;
}

std::vector<MeasureCounter::Mark> MeasureCounter::walk(std::span<const MeasureStep> line, int every) {
  std::vector<Mark> marks;
  for (const MeasureStep& s : line) {
    switch (s.kind) {
      case MeasureStep::time_signature:
        if (s.value > 0) length_ = s.value;
        continue;
      case MeasureStep::multi_rest:
      case MeasureStep::measure_repeat:
        // The bar that closes the rest adds the last measure: a rest of 4 met at number 5 gives 8,
        // its bar then 9.
        if (s.value > 1) counter_ = static_cast<int>(std::min<int64_t>(int64_t{counter_} + s.value - 1, max_number));
        continue;
      case MeasureStep::other:
        continue;
      case MeasureStep::bar:
        break;
    }
    bool counted = s.number > 0 || (s.chars != "[" && s.chars != "]" && s.time >= next_end_);
    if (s.number > 0) counter_ = s.number;
    else if (counted) counter_ = std::min(counter_ + 1, max_number);
    // An ending opened by a bar of its own at the same time still keeps or
    // gives back the number.
    if (!s.bracket.empty()) {
      if (s.bracket[0] == '1') saved_ = counter_;
      else counter_ = saved_;
    }
    if (!counted) continue;
    if (s.number <= 0 && every > 0 && counter_ >= 2 && counter_ % every == 0) marks.push_back({s.x, counter_});
    next_end_ = s.time + length_;
  }
  return marks;
}

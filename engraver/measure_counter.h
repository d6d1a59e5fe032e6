// The measure numbers of a tune: a counter over the bars of its first voice,
// from its first measure to its last across the sections it is set in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// What the counter walks over: a bar, a meter change, or a rest or repeat
// of several measures.
struct MeasureStep {
  enum Kind : uint8_t { bar, time_signature, multi_rest, measure_repeat, other } kind = other;
  int time = 0;
  float x = 0;
  std::string_view chars;  // bar characters
  int number = 0;          // a bar number set on the bar, 0 none
  std::string_view bracket;  // text of a bracket the bar opens
  int value = 0;  // new measure length, or measures of a rest or repeat
};
class MeasureCounter {
 public:
  // Numbers stay within this, so that counting on cannot overflow.
  static constexpr int max_number = 1 << 30;
  // first: the number of the first measure.
  explicit MeasureCounter(int measure_length, int first = 1)
      : length_(measure_length),
        next_end_(measure_length),
        counter_(std::clamp(first, -max_number, max_number)),
        saved_(counter_) {}
  int value() const { return counter_; }
  // The voices' times start again from 0 (a title or staves line in the
  // body); the numbers go on.
  void restart_time() { next_end_ = length_; }
  // At a line start, from its first bar.
  void line_start(const MeasureStep& first_bar);
  // Walks a line; returns the numbers due at bars (every n-th from 2, n > 0).
  struct Mark {
    float x;
    int number;
  };
  std::vector<Mark> walk(std::span<const MeasureStep> line, int every);

 private:
  int length_;
  int next_end_;
  int counter_;
  int saved_;
};

#include "tonescan/wave_analysis.h"

#include "toolkit/alert.h"

void WaveAnalysis::init_defaults() {
  win = min = max = 0;
  ch = 0;
  c = 48.0f;
  th = 0.2f;
  dur = 1.0f;
  es = false;
  signs = 0;
}

FrameResult& WaveAnalysis::result(int i) {
  if (i < 0 || i >= static_cast<int>(results.size())) {
    alert("array index=%d (expected 0 - %d)", i, static_cast<int>(results.size()) - 1);
    return spare;
  }
  return results[i];
}

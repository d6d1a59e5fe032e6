#include "tonescan/wave_analysis.h"

#include "score/msg.h"

FrameResult& WaveAnalysis::result(int i) {
  if (i < 0 || i >= static_cast<int>(results.size())) {
    report("array index=%d (expected 0 - %d)", i, static_cast<int>(results.size()) - 1);
    return spare;
  }
  return results[i];
}

// What the application does on score-model events (buttons, views, samples,
// timed settings). Every pointer may be null: the event then does nothing.
#pragma once

#include "score/info_cmd.h"

struct Score;
struct RButton;

struct ScoreHooks {
  int (*global_meter)() = nullptr;  // null: 8 columns per measure
  bool (*playing)() = nullptr;      // null: never playing
  // A tune is about to be deleted from the tunes list.
  void (*tune_removed)(Score* sc) = nullptr;
  void (*relabel_button)(RButton* but, const char* label) = nullptr;
  // The music score was reset: drop the sample selections its settings made.
  void (*reset_samples)() = nullptr;
  // The music score's timed-setting slots follow its length (from 0 when it is made),
  // and are deleted on reset.
  void (*info_resize)(Score* sc, int old_len, int new_len) = info_slots_resize;
  void (*info_clear)(Score* sc) = info_slots_clear;
  bool debug = false;  // -db: trace prints on standard output
};

extern ScoreHooks score_hooks;

int global_meter();

/*
 * Holds the global pointers through which other code reaches the views. They are null until the
 * views are built, so callers must test what they get.
 */
#include "app/views/view_registry.h"

#include "app/views/score_view.h"
#include "score/msg.h"

ScoreView* score_views[2] = {nullptr, nullptr};
MusicView* the_music_view = nullptr;

ScoreView* score_view(int n) {
  if (n < 0 || n > 1) {
    report("Array: index=%d (>=%d)", n, 2);
    n = 0;
  }
  return score_views[n];
}

MusicView* music_view() { return the_music_view; }

// Leaves view untouched when it returns false.
bool find_view(const Score* sc, ScoreView*& view) {
  for (ScoreView* v : score_views)
    if (v && sc && v->score == sc) {
      view = v;
      return true;
    }
  return false;
}

void link_views() {
  // Does nothing until both views exist, so it can be called after each one is built.
  if (!score_views[0] || !score_views[1]) return;
  score_views[0]->linked = score_views[1];
  score_views[1]->linked = score_views[0];
}

// The main window's score views, reached by number.
#pragma once

struct Score;
struct ScoreView;
struct MusicView;

// Set by whoever builds the views (the main window, tests).
extern ScoreView* score_views[2];
extern MusicView* the_music_view;

// View n; n above 1 logs "Array: index=%d (>=%d)" and gives view 0.
ScoreView* score_view(int n);
MusicView* music_view();
// The view that shows sc, view 0 tested first.
bool find_view(const Score* sc, ScoreView*& view);
// Links both views to each other.
void link_views();

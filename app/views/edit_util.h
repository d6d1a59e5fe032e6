// Helpers of the mouse-editing code, shared by its two files.
#pragma once

#include "app/app.h"
#include "app/views/score_view.h"
#include "app/views/selection.h"

struct Score;
struct Section;

namespace edit_util {
constexpr int key_shift_r = 0xFFE2;
constexpr int porta_max = 32;

inline int held_key() { return app && app->edit_hooks.held_key ? app->edit_hooks.held_key() : 0; }
inline void show_tool(int action) {
  if (app && app->edit_hooks.show_tool) app->edit_hooks.show_tool(action);
}
// The tools group switched off and no tool chosen.
inline void tools_off() {
  if (app && app->edit_hooks.tools_off) app->edit_hooks.tools_off();
  if (app) app->edit_action = 0;
}
inline void score_changed() {
  if (app && app->edit_hooks.score_changed) app->edit_hooks.score_changed();
}
// The selection lists cells of sc.
inline bool selects_in(const Score* sc) { return selection.view && selection.view->score == sc; }

inline void cursor(ViewHost* h, ViewCursor c) {
  if (h) h->set_cursor(c);
}

// The edit action of a click: the held key, else the tool; Shift keeps the tool.
int gesture_of(bool& shift);
// Last column of the note that begins at col: same colour (and sign), ending
// after a staccato or sampled cell and at the score's last column.
int note_end(Score* sc, int line, int col, bool same_sign);
// "note info:" and one line per note of the chain.
void note_info(const Section& head, bool with_src);
}  // namespace edit_util

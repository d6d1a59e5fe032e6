// What the main window does when the model changes. Every pointer may be
// null (no main window yet, or in tests): the step is then left out.
#pragma once

struct Score;
struct RButton;

struct AppHooks {
  void (*clear_selection)() = nullptr;       // empty the note selection
  void (*empty_views)() = nullptr;           // both score views show no tune, no title
  void (*show_tune)(int view, Score* sc) = nullptr;
  void (*delete_tune_buttons)() = nullptr;   // every button of the tunes list
  RButton* (*add_tune_button)(const char* label) = nullptr;
  void (*delete_tune_button)(RButton* but) = nullptr;
  // The tunes list's scroll bar back to 0, with the given range in pixels.
  void (*reset_tunes_scroll)(int range) = nullptr;
  // A tune was added: the range in pixels, and the list scrolled only as far
  // as it takes to show row.
  void (*tunes_scroll_to)(int range, int row) = nullptr;
  // The meter slider shows meter; pos is its index among the standard meters, -1 when none.
  void (*set_meter_slider)(int meter, int pos) = nullptr;

  // The prompt bar shows a result on the plain background.
  void (*prompt_result)(const char* text) = nullptr;
  void (*score_changed)() = nullptr;         // the score lamp turns red
  // The active view shows sc (selection there cleared) and stops being active.
  void (*show_in_active_view)(Score* sc) = nullptr;
  Score* (*view_score)(int view) = nullptr;  // the tune a view shows
  // A view that shows sc follows its new contents (group, scroll range, redraw).
  void (*tune_refreshed)(Score* sc) = nullptr;
  // The views that show sc drop it (the selection there is cleared first).
  void (*drop_tune)(Score* sc) = nullptr;
  void (*tune_renamed)(Score* sc) = nullptr;  // its button and view labels
  void (*set_tune_button)(int index) = nullptr;  // active rbutton, no fire
  void (*unset_active)() = nullptr;          // no view is active any more
  void (*clear_music)() = nullptr;  // the music score and its view emptied; the play marks stay
  void (*show_measure)(const char* text) = nullptr;
  void (*clip_lamp)(bool clipped) = nullptr; // red on clipping, green at a play start
  void (*show_tempo)() = nullptr;            // the tempo slider shows the tempo in force
  void (*scope_reset)() = nullptr;
  // Play start and stop columns of a view (0, 1) or the music view (2).
  void (*play_range)(int view, int* start, int* stop) = nullptr;
  bool (*view_repeat)(int view) = nullptr;   // the view's "repeat" box
  bool (*view_one_colour)(int view) = nullptr;  // the view's "play 1 color" box
  void (*reset_live_voices)() = nullptr;
};

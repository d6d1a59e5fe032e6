// What the main window does when score files are loaded. Every pointer may be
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
  // The meter slider shows meter; pos is its index among the standard meters, -1 when none.
  void (*set_meter_slider)(int meter, int pos) = nullptr;
};

// True while a play or an export renders (play.cpp).
bool app_playing();

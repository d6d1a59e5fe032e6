// What the main window does for the script drivers: the script editor, its
// measure column and the music view. Every pointer may be null (no main
// window yet, or in tests): the step is then left out.
#pragma once

#include <string>

struct ScriptUiHooks {
  std::string (*editor_text)() = nullptr;                 // the whole script text
  void (*set_editor_text)(const std::string& text) = nullptr;
  // The editor reads the file, its scroll bar goes back to 0 with the range for
  // its lines, and the measure column scrolls to the top.
  bool (*editor_read_file)(const char* path) = nullptr;
  void (*clear_music_view)() = nullptr;                   // its three drawing areas
  // The music view's horizontal range for end columns; the view is redrawn.
  void (*show_music)(int end) = nullptr;
  // The music view's start and stop marks (stop -1: none), and setting them.
  void (*music_marks)(int* start, int* stop) = nullptr;
  void (*set_music_marks)(int start, int stop) = nullptr;
  void (*prompt_result)(const char* text) = nullptr;      // shown on the prompt bar
  const char* (*sco_basename)() = nullptr;                // score file without folder and extension
};

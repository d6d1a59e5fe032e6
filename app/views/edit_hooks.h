// What mouse editing asks of the main window. Every pointer may be null (tests,
// no main window yet): the step is then left out.
#pragma once

struct EditHooks {
  int (*held_key)() = nullptr;               // the keysym held down, 0 none
  bool (*text_focus)() = nullptr;            // a text entry has the keyboard focus
  void (*show_tool)(int action) = nullptr;   // the tools panel shows action's button, no command
  void (*tools_off)() = nullptr;             // the tools group switched off
  void (*score_changed)() = nullptr;         // the score lamp turns red
  void (*selection_shown)(bool some) = nullptr;  // "unselect" red while notes are selected
  void (*unset_active)() = nullptr;          // App::unset_active
};

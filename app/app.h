// The application object: the state shared by the subsystems of lirn.
#pragma once

#include "app/app_hooks.h"
#include "sound/play_context.h"

struct Score;

struct App {
  Score* cur_tune = nullptr;    // the tune being edited
  Score* scratch = nullptr;     // the tune that the script's take and put work on
  Score* play_score = nullptr;  // the score whose playing was started last
  int meter = 8;                // global meter: columns per measure
  AppHooks hooks;

  // playing
  PlayContext& play = play_ctx();  // tempo, task, only colour, flags, position
  bool (*export_midi)() = nullptr;            // task 12, on the note lists
  bool (*export_abc)() = nullptr;             // tasks 13 and 14
  void (*export_cancel)(int task) = nullptr;  // a failed fill: drop the export's state
  // Plays or exports play_score from column start to stop (<= 0: the end).
  void start_play(int start, int stop);

  App();
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Reads a score file into the tunes list, replacing the tunes unless add.
  bool read_sco(const char* path, bool add);
  // Writes every tune to path; the old file stays when anything fails.
  bool save_sco(const char* path);
  // read_sco, then the tunes list's buttons and the score views.
  bool load_sco(const char* path, bool add);
};

extern App* app;

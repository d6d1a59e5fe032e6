// The application object: the state shared by the subsystems of lirn.
#pragma once

#include "app/app_hooks.h"
#include "app/views/edit_hooks.h"

struct Score;

struct App {
  Score* cur_tune = nullptr;    // the tune being edited
  Score* scratch = nullptr;     // the tune that the script's take and put work on
  Score* play_score = nullptr;  // the score whose playing was started last
  int meter = 8;                // global meter: columns per measure
  AppHooks hooks;

  // views and editing
  int active_view = -99;       // ScoreView whose "active" button is on; below -98 none
  int cur_colour = 0;          // NoteColor of new notes
  int edit_action = 0;         // note-edit tool, 0 none
  bool sampled_notes = false;  // the "sampled notes" box
  int chords_key = 0;          // semitone of the chords window's key
  EditHooks edit_hooks;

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

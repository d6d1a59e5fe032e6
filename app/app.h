// The application object: the state shared by the subsystems of lirn.
#pragma once

#include <string>

#include "app/app_hooks.h"
#include "app/script_ui.h"
#include "app/views/edit_hooks.h"
#include "sound/play_context.h"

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

  // playing
  PlayContext& play = play_ctx();  // tempo, task, only colour, flags, position
  bool (*export_midi)() = nullptr;            // task 12, on the note lists
  bool (*export_abc)() = nullptr;             // tasks 13 and 14
  void (*export_cancel)(int task) = nullptr;  // a failed fill: drop the export's state
  // Plays or exports play_score from column start to stop (<= 0: the end).
  void start_play(int start, int stop);
  // True while a play or an export renders: the music score is not edited then.
  static bool playing();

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

  // scripts
  Score* music = nullptr;  // the music score, made by the App
  int key = 0;             // key of the export, "out-par key:"
  int nupq = 4;            // units per quarter note, "out-par nupq:"
  std::string last_cmd;    // the last command line that ran
  ScriptUiHooks script_ui;
  void init_scripts();
  void drop_scripts();
  // An empty music score, its half of the note pool and its view.
  void reset_music();
  // Runs a script text over the music score as it is.
  bool run_script(const char* text);
  // Reads a script file into the editor and runs it.
  bool read_script(const char* path);
  // "run script": a fresh music score from the editor's text.
  bool run_script_cmd();
  // "mod times": the editor's times moved past the music view's marks, then run.
  bool mod_times_cmd();
  // "cmd...": one line on the music score as it is.
  bool run_cmd_line(const char* line);
};

extern App* app;

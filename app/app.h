// The application object: the state shared by the subsystems of lirn.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "app/app_hooks.h"
#include "app/script_ui.h"
#include "app/views/edit_hooks.h"
#include "midifiles/midi_in.h"
#include "sound/play_context.h"

struct Score;
struct ExtRButCtrl;
struct CheckBox;
struct DialogWin;
class CtrlBase;
class PhmCtrl;
struct ChordsWindow;
struct Scope;
class JackOut;

constexpr int no_view = -99;     // active view: none
constexpr int all_colours = -99; // only colour: every colour plays
constexpr int music_view_nr = 2;  // view number of the music view in the hooks

// Flags written by one thread and read by others (the play flags are in PlayContext).
extern std::atomic<bool> midi_input_on;  // a MIDI keyboard thread runs
extern bool no_jack_connect;

struct App {
  Score* cur_tune = nullptr;    // the tune being edited
  Score* scratch = nullptr;     // the tune that the script's take and put work on
  Score* play_score = nullptr;  // the score whose playing was started last
  std::string script_name;      // base names
  std::string score_name;
  std::string midi_name;        // name used by the MIDI import
  bool tunes_saved = true;      // no change to the tunes since they were loaded or saved (the score lamp)
  int active_view = no_view;    // ScoreView whose "active" button is on; below -98 none
  int cur_colour = 0;           // NoteColor of new notes and of the panel shown
  int meter = 8;                // global meter: columns per measure
  int edit_action = 0;          // note-edit tool of the tools panel, 0 none
  int list_index = 0;           // selected entry of the tunes list
  int scope_scale = 1;
  ExtRButCtrl* active_buttons = nullptr;  // the views' "active" buttons
  CtrlBase* act_instr_ctrl = nullptr;     // the panel shown
  CtrlBase* black_control = nullptr;
  CtrlBase* brown_control = nullptr;
  CtrlBase* red_control = nullptr;
  CtrlBase* green_control = nullptr;
  CtrlBase* blue_control = nullptr;
  CtrlBase* purple_control = nullptr;
  PhmCtrl* phm_ctrl[6] = {};              // black, red, green, blue, purple, brown
  ChordsWindow* chordsw = nullptr;
  CheckBox* no_set = nullptr;             // "ignore set cmd's"
  CheckBox* sampled_notes_box = nullptr;  // "sampled notes"
  CheckBox* connect_midi = nullptr;       // "connect midi keyboard"
  Scope* scope = nullptr;
  DialogWin* prompt = nullptr;
  JackOut* jack_out = nullptr;            // client "Lirn" when output_port is jack
  JackOut* jack_listen = nullptr;         // client "Lirn play"
  int remembered_view = -1;               // the view played last (repeat)
  AppHooks hooks;

  // -- sound engine (note lists, mixer, player) --
  // Tempo, task, only colour, stop, repeat and the playing flag (a play or an
  // export runs: one at a time).
  PlayContext& play = play_ctx();
  // The tempo/10 of the tempo slider: each play and export starts from it;
  // the timed settings change the play's tempo until the play ends.
  int tempo_setting = 11;
  bool (*export_midi)() = nullptr;            // task 12, on the note lists
  bool (*export_abc)() = nullptr;             // tasks 13 and 14
  void (*export_cancel)(int task) = nullptr;  // a failed fill: drop the export's state
  // Plays or exports play_score from column start to stop (<= 0: the end).
  void start_play(int start, int stop);
  // True while a play or an export renders: the music score is not edited then.
  static bool playing();
  // After a play or an export: the tempo slider's tempo again, and shown.
  void end_play_tempo();
  // -- score views and editing --
  bool sampled_notes = false;  // the "sampled notes" box
  int chords_key = 0;          // semitone of the chords window's key
  EditHooks edit_hooks;
  // -- files --
  struct Files {
    MidiIn midi_in;  // settings of the MIDI import
    // File-info lines and lamps, the light-cyan "edit" request; null: left out.
    void (*score_line)(const char* name) = nullptr;
    void (*script_line)(const char* name) = nullptr;
    void (*cur_dir_line)() = nullptr;
    void (*score_lamp)(bool saved) = nullptr;
    void (*script_lamp)(bool saved) = nullptr;
    void (*ask_edit)(const char* text) = nullptr;
    bool (*read_script)(const char* path) = nullptr;  // loads into the editor and runs it
    bool (*write_script)(const char* path) = nullptr;  // the editor's text, written safely
    // Runs a line as a script command on the music score ("cmd done", last command).
    bool (*run_cmd_line)(const char* line) = nullptr;
    // The music view's play marks (stop -1: to the end).
    void (*set_play_marks)(int start, int stop) = nullptr;
  } files;
  // -- script interpreter --
  Score* music = nullptr;  // the music score, made by the App
  int key = 0;             // key of the export, "out-par key:"
  int nupq = 4;            // units per quarter note, "out-par nupq:"
  std::string last_cmd;    // the last command line that ran
  ScriptUiHooks script_ui;

  App();  // the model part only (tests)
  explicit App(const char* file);  // start-up: tunes, sound output, main window, script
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
  void init_scripts();
  void drop_scripts();
  // An empty music score, its half of the note pool and its view.
  void reset_music();
  // Runs a script text over the music score as it is.
  bool run_script(std::string_view text);
  // Reads a script file into the editor and runs it.
  bool read_script(const char* path);
  // "run script": a fresh music score from the editor's text.
  bool run_script_cmd();
  // "mod times": the editor's times moved past the music view's marks, then run.
  bool mod_times_cmd();
  // "cmd...": one line on the music score as it is.
  bool run_cmd_line(const char* line);

  // Tunes list commands.
  void add_tune(const char* name);
  // True when the copy was made.
  bool copy_tune(const char* name);
  void rename_tune(const char* name);
  // The file-info panel's measure line: slot / meter.
  void show_measure(int slot);
  // Play controls; false when refused (busy, no score).
  bool play_music();
  bool play_view(int view);  // -1: the view played last
  void delete_tune();
  void clear_tune();
  void move_tune(int step);  // -1 up, 1 down
  void select_tune(int index);
  void stop_play();
  // True, with a message, while a play or an export runs.
  bool refuse_busy(const char* what);
};

extern App* app;

// The App's score name without directory and extension (the script's add
// command and the export titles).
const char* sco_basename();
// At exit, before the clean-ups free the sound data: play stopped, the flags
// cleared, the JACK clients closed; with -db the queue length printed.
void app_exit_cleanup();
// Adds a tune and its tunes-list button; the one way to make a tune.
Score* new_tune(const char* name);

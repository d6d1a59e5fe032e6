// The main window "Lirn": every control of the program, built once.
#pragma once

#include "toolkit/types.h"

// Forward declarations are enough, since the window holds its widgets by pointer; users include
// the toolkit header they need.
struct BgrWin;
struct Button;
struct CheckBox;
struct CmdMenu;
struct DialogWin;
struct EditWin;
struct ExtRButCtrl;
struct HSlider;
struct HVSlider;
struct Lamp;
struct RButWin;
struct RExtButton;
struct Score;
struct TextWin;
struct VScrollbar;
struct VSlider;

// The height holds the music view's info strip, whose last row ends at 676.
constexpr int main_width = 650, main_height = 676;


struct XScoreView;
struct XMusicView;

// The scope's drawing area (the scope itself is the App's).
struct Placeholder {
  // The same pointer as app->scope->graph, copied after make_scope; it is not a second widget.
  BgrWin* area = nullptr;
};

struct ViewButtons {
  Button* play = nullptr;
  RExtButton* active = nullptr;
};

struct ToolsPanel {
  ExtRButCtrl* ctrl = nullptr;
  RExtButton *sel = nullptr, *sel_color = nullptr, *sel_all = nullptr, *sel_col = nullptr,
             *move = nullptr, *copy = nullptr, *portando = nullptr, *multinote = nullptr,
             *sharp = nullptr, *flat = nullptr, *normal = nullptr, *note_info = nullptr;
  Button *unselect = nullptr, *recolor = nullptr, *del = nullptr;
  VSlider* shift = nullptr;
  Button *shift_up = nullptr, *shift_down = nullptr, *copy_up = nullptr, *copy_down = nullptr;
};

// Filled by build_file_info. panel is the parent of the other widgets here.
struct FileInfo {
  BgrWin* panel = nullptr;
  TextWin *score_file = nullptr, *script_file = nullptr, *measure = nullptr, *cur_dir = nullptr;
  Lamp *score_lamp = nullptr, *script_lamp = nullptr, *clip_lamp = nullptr;
};

struct ScriptEditor {
  EditWin* text = nullptr;
  EditWin* measures = nullptr;
  VScrollbar* scroll = nullptr;
};

struct TunesList {
  VScrollbar* scroll = nullptr;
  RButWin* buttons = nullptr;
};

struct ReverbPanel {
  // The colour whose reverb is shown. It needs its value before the slider is built, because it
  // goes into the slider's id; later both are changed together in reverb_slider.
  int colour = 3;
  BgrWin* panel = nullptr;
  HVSlider* slider = nullptr;
  Button* instr = nullptr;
};

// The pointers start as null and are filled step by step by the constructor's builders.
struct MainWindow {
  XScoreView* views[2] = {};  // upper (0) and lower (1) tune view
  ViewButtons view_buttons[2];
  BgrWin* menu_bar = nullptr;
  CmdMenu *file_menu = nullptr, *imp_exp_menu = nullptr, *help_menu = nullptr;
  XMusicView* music = nullptr;
  ScriptEditor script;
  TunesList tunes;
  HSlider* meter = nullptr;
  HSlider* tempo = nullptr;
  RButWin* colors = nullptr;
  BgrWin* prompt_strip = nullptr;
  Button* ok = nullptr;
  ToolsPanel tools;
  FileInfo info;
  ReverbPanel reverb;
  // Made by build_file_info inside the info panel, although it is kept here.
  RButWin* display = nullptr;
  // Tune commands column.
  Button *new_tune = nullptr, *copy_tune = nullptr, *rename = nullptr, *up = nullptr,
         *down = nullptr, *cross = nullptr, *clear_tune = nullptr, *mod_times = nullptr,
         *cmd = nullptr, *run_script = nullptr, *play = nullptr, *stop = nullptr;
  Button* chords = nullptr;
  Placeholder scope;

  MainWindow();
  // A copy would share every widget with the original, while main_window can name only one of
  // them.
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;
};

// Set at the start of the constructor, when the widgets are still null. Code that may run during
// building must test the widget too, as show_meter does.
extern MainWindow* main_window;

// The meter slider shows meter: its index among std_meters, or no position
// with a warning for another value.
void show_meter(int meter);

// The "keys, chords, scales" window: keys with their degrees, the circle of
// keys, and the chords and scales list that recolours the active score view.
#pragma once

#include "app/window/chords_state.h"
#include "toolkit/types.h"

struct SubWin;
struct BgrWin;
struct RButWin;
struct EditWin;
struct Button;
struct CheckBox;
struct VScrollbar;
struct ScoreView;
struct Score;

struct ChordsWindow {
  SubWin* subw;
  BgrWin* circle = nullptr;
  RButWin* keys = nullptr;
  RButWin* scales = nullptr;
  EditWin* degrees = nullptr;
  Button *set_key = nullptr, *force_key = nullptr, *read = nullptr;
  CheckBox* local = nullptr;
  VScrollbar* scroll = nullptr;
  ChordsState st;

  explicit ChordsWindow(Point pt);
  ChordsWindow(const ChordsWindow&) = delete;
  ChordsWindow& operator=(const ChordsWindow&) = delete;

  void fill_degrees();
  void draw_circle(bool markers_only);
  // "read scales": from . or the shared data directory.
  void read_scales_cmd();
  void key_cmd(int r);
  void choice_cmd(int n);
  void local_cmd(bool on);
  // The active score view takes the chosen entry's row colours and name.
  void recolour_active();
  void set_key_cmd();
  void force_key_cmd();
};

// The main window's "chords window" button: made on first use, else mapped.
void chords_window_cmd();
// Every note of sc (chains too) takes its line's key sign.
void force_key_signs(Score* sc);

// The X side of the score views: their widgets and the back end that draws
// the views' lists in them.
#pragma once

#include <unordered_map>

#include "app/views/score_view.h"
#include "toolkit/types.h"

struct BgrWin;
struct HScrollbar;
struct TextWin;
struct CheckBox;
struct RButWin;

struct XViewHost : ViewHost {
  BgrWin* surf[5] = {};  // by Surface
  bool shown[5] = {true, true, true, true, false};
  HScrollbar* scroll = nullptr;
  TextWin* name_label = nullptr;
  RButWin* group_radio = nullptr;  // "gr#" of a ScoreView
  Cursor normal_cursor = 0, note_cursor = 0, other_cursor = 0;

  void execute(const DrawList& dl) override;
  void set_scroll(int range, int value) override;
  void set_arrow_step(int step) override;
  void set_name(const char* text) override;
  void set_group(int group) override;
  void set_cursor(ViewCursor c) override;

 private:
  unsigned long pixel(uint32_t rgb);
  XftColor* xft(uint32_t rgb);
  std::unordered_map<uint32_t, unsigned long> pixels_;
  std::unordered_map<uint32_t, XftColor*> xft_;
};

// A ScoreView with its widgets at the given place in parent.
struct XScoreView {
  ScoreView view;
  XViewHost host;
  BgrWin *measure, *notes, *signs, *name_strip, *side;
  HScrollbar* scroll;
  TextWin* name_label;
  CheckBox *zoom, *repeat, *play_1col;
  RButWin* display;

  XScoreView(Window parent, Rect r, int nr);
  // The chords window names a chord or scale: the fourth display button says
  // so and the name strip shows it in the keyboard display.
  void chord_mode(const char* name);
};

struct XMusicView {
  MusicView view;
  XViewHost host;
  BgrWin *measure, *notes, *info;
  HScrollbar* scroll;

  XMusicView(Window parent, Rect r);
};

// Widget callbacks of the views (Ids 'scv', 'scmn', 'muv', 'mmnr', 'minf').
void view_mouse_down(int id1, int id2, int x, int y, int button);
void view_mouse_moved(int id1, int id2, int x, int y, int button);
void view_mouse_up(int id1, int id2, int x, int y, int button);
void view_expose(int id1, int id2);
// The main window's display radio of the music view and its meter slider.
void music_display_cmd(int id1, int id2, int nr, int fire);
void meter_cmd(int id1, int id2, int pos, int fire, char** text, bool release);

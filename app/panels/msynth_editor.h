// MSynthEditor: the "Mono Synth" window of one colour, with the controls of
// that colour's mono synthesizer, drawings of its oscillators and envelopes,
// a live display and the patches panel.
#pragma once

#include "sound/msynth_patch.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/rbutton.h"
#include "toolkit/scrollbar.h"
#include "toolkit/slider.h"
#include "toolkit/subwin.h"

class MSynth;

constexpr int msynth_win_width = 660, msynth_win_height = 490;

// Indexes of the drawings (widget order 41 .. 47).
enum MSynthDrawing { draw_live = 0, draw_eg1, draw_eg2, draw_vco1, draw_vco2, draw_vco3, draw_lfo, nr_drawings };

class MSynthEditor {
 public:
  MSynthEditor(Point pos, int colour, bool map_now);
  ~MSynthEditor();
  MSynthEditor(const MSynthEditor&) = delete;
  MSynthEditor& operator=(const MSynthEditor&) = delete;

  void show(bool on);
  // Sets every widget whose value differs, with its command fired. With
  // draw_now (GUI thread) they redraw at once, else redraw events are posted.
  void apply_patch(const MSynthPatch& patch, bool draw_now);
  // The widget values as a patch.
  MSynthPatch patch() const;
  bool write_patch_line(char* buf, int size, const char* colour_name) const;
  // The synth plays the settings of colour col's synth (its own for colour),
  // and the colour mark shows it.
  void share_colour(int col);
  // The same without drawing (any thread; the mark is redrawn by 'msis').
  void use_settings_of(int col);
  void share_settings(MSynthEditor* other);
  void mark_colour(bool erase);
  void draw_eg(int n);
  void draw_wave(int n);
  void draw_live_filter(int tag);
  void button_cmd(int cmd);
  // Entry of the patch list chosen: applied when its text is valid.
  void patch_select(int entry);
  // The radio list shows the patch list.
  void fill_patch_list();

  MSynth* synth;
  SubWin* sw;
  int colour;
  int shared_col;
  HSlider* sliders[msynth_sliders] = {};
  RButWin* choices[5] = {};
  CheckBox* boxes[3] = {};
  Button* eq = nullptr;
  Button* patch_buttons[4] = {};
  RButWin* patch_radio = nullptr;
  VScrollbar* patch_scroll = nullptr;
  BgrWin* drawings[nr_drawings] = {};
  double eg_scale = 0;  // of the last EG1 drawing
  int selected = -1;    // entry of the patch list last applied
  bool from_patch = false;

 private:
  void set_widgets(const MSynthPatch& patch, bool draw_now, bool post);
};

// The editor of a colour (null before it is made); another value gives black's.
MSynthEditor* col2editor(int col);

// 'vcfd' or 'clvd' for a colour's live display (GUI thread).
void draw_live_filter(int tag, int col);
// The editors' redraw events ('dr66' .. 'dr73', 'vcfd', 'clvd'; GUI thread);
// false for another tag.
bool msynth_uev(int tag, int col, int param);

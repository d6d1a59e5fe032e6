// The score views: a piano-roll of a Score with its measure strip, as plain
// logic that emits drawing steps; the X widgets are in x_view.h.
#pragma once

#include <cstdint>
#include <string>

#include "app/views/draw_list.h"
#include "app/views/view_colors.h"

struct Score;
struct Section;

enum DisplayMode : int { mode_instr = 'A', mode_timing = 'B', mode_accid = 'C', mode_keys = 'D' };

constexpr int col_width_normal = 6;
constexpr int col_width_zoomed = 18;
constexpr int key_rows = 77;           // keyboard display: MIDI 107 down to 31
constexpr int key_y_normal = 2, key_y_shifted = -48;
constexpr uint32_t no_row = 0xFFFFFFFFu;  // row colour: no row line

enum class ViewCursor { normal, porta_note, porta_other };

// Widget side of a view: draws the lists and shows what the logic asks for.
struct ViewHost : DrawBackend {
  void execute(const DrawList&) override {}
  virtual void set_scroll(int /*range*/, int /*value*/) {}
  virtual void set_arrow_step(int /*step*/) {}
  virtual void set_name(const char* /*text*/) {}
  virtual void set_group(int /*group*/) {}
  virtual void set_cursor(ViewCursor) {}
};

struct ScoreViewBase {
  int mode = mode_instr;
  int play_start = 0;   // 0 = from the start
  int play_stop = -1;   // -1 = to the end
  int first_col = 0;
  int key_y_off = key_y_normal;
  int prev_mode = 0;
  int col_width = col_width_normal;
  int key_source = 0;   // 0 none, 1 the chords window's key, 2 the score's key
  int gesture_action = 0;
  bool zoomed = false;
  bool shift_gesture = false;
  int kind;
  uint32_t row_colours[24];
  Score* score = nullptr;
  int view_nr = 0;                    // second int of the widgets' Ids
  ScoreViewBase* linked = nullptr;    // the other ScoreView (null for the MusicView)
  int area_width, area_height;        // note area in pixels
  bool name_strip_flag = false;
  DrawList dl;
  ViewHost* host = nullptr;

  ScoreViewBase(int kind, int area_width, int area_height);
  virtual ~ScoreViewBase() = default;
  ScoreViewBase(const ScoreViewBase&) = delete;
  ScoreViewBase& operator=(const ScoreViewBase&) = delete;

  virtual void draw_end(bool on);

  // Geometry.
  int visible_cols() const { return col_width > 0 ? area_width / col_width : 0; }
  int col_x(int col) const { return (col - first_col) * col_width; }
  int x_to_col(int x) const;
  int line_y(int line) const { return 4 * line + 2; }
  int key_row_y(int line, int sign) const;
  int note_y(int line, int sign) const;  // by the display mode
  int the_meter() const;                 // never below 1
  uint32_t row_color(int line, int sign) const;
  int key_semitone() const;
  bool shows(const Score* sc) const { return sc && score == sc; }
  // The linked view when it shows the same score.
  ScoreViewBase* twin() const;

  // Drawing.
  void redraw(bool clear, int delta);
  void draw_normal(int a, int b);
  void draw_keyboard(int a, int b);
  void draw_note(const Section& s, DPoint from, DPoint to, int line_sign);
  void draw_portando(const Section& s, int col, int line, bool erase);
  void draw_cell(int col, int line);
  void draw_cell_both(int col, int line);
  void draw_marks();
  void draw_measure_nrs();
  void draw_feedback(int col, int line, int sign, bool erase);
  void draw_signs();
  void set_mark(int x, int button);
  // Sends the list to the host and empties it; without a host the list stays.
  void flush();
  void flush_both();  // this view and its twin

  // Commands of the side panel and the main window.
  void zoom_cmd(bool on);
  void scroll_cmd(int value, bool repeating);
  void display_cmd(int index);
  void set_meter(int meter);  // the shown score's meter, redrawn
  void scroll_range();        // the scroll bar's range to the score's length

  // Selection of cells (see selection.h).
  void select_col(int col);
  void select_col_color(int col, int colour, bool sampled);
  void select_from(int col);
  void select_from_color(int col);
  void selection_cmd(int tag, int semis);
  // Some note in view, or left of it, carries a portamento link.
  bool shows_links() const;

 protected:
  void redraw_range(int a, int b);
  void draw_end_line(uint32_t colour);
};

// Edit actions besides the letters.
enum : int { act_none = 0, act_sharp = 0xFF52, act_flat = 0xFF54, act_natural = 0xFF51,
             act_shift = 0xFFE1, act_all_colour = 'allc', act_sel_colour = 'scol' };

enum MouseState : int {
  ms_idle = 'E', ms_drawing, ms_erasing, ms_move_pending, ms_move_time, ms_move_pitch,
  ms_copy_pending, ms_copy_time, ms_copy_pitch, ms_sel_cols, ms_sel_colour, ms_portando, ms_done
};

struct ScoreView : ScoreViewBase {
  int state = ms_idle;
  int anchor_line = 0, anchor_col = 0, last_col = 0;
  int drag_dline = 0, drag_dcol = 0, paste_off = 0;
  DPoint drag_origin, drag_last;
  std::string chord_name;

  ScoreView(int view_nr, int area_width, int area_height);

  void draw_end(bool on) override;
  void set_score(Score* sc, bool redraw_now);
  // The "gr#" radio: the shown tune and all its notes get group g.
  void group_cmd(int g);
  // Draws the chord or scale name into the name strip; a null text keeps the last one.
  void show_chord_name(const char* text);
  void unshow();
  // Line and sign under y at col; false off the 45 lines.
  bool y_to_line(int y, int col, int& line, int& sign) const;

  // Mouse editing (editor.cpp).
  void mouse_down(int x, int y, int button);
  void mouse_moved(int x, int y);
  void mouse_up(int x, int y);

 private:
  void draw_gesture(int col, int line, int sign, int button);
  void change_sign(int col, int line, int key);
  void toggle_note(int col, int line);
  void set_end(int col);
  void feedback(bool erase);
  bool paste_start(int x, int y, int col, bool copying);
  void drop();
  void portando_up(int x, int y);
  void tools_off();
};

struct MusicView : ScoreViewBase {
  explicit MusicView(int area_width, int area_height);
  ~MusicView() override;
  void mouse_down(int x, int y, int button);
  void mouse_up();
  // The info strip: the tune names that the script's adds put at each column.
  void draw_info();
  void draw_info_col(int col);
};

// The semitone 0..11 of a key index (C Db D Eb E F F# Gb G Ab A Bb B).
int key_to_semitone(int key);
// Meter of a meter-slider position; above 5 logs and gives the first; 0 for a
// negative position (nothing chosen).
int meter_of_pos(int pos);

/*
 * Builds the converter window and keeps its views in step with one selected frame, held with the
 * rest of the state in cs. A slider move runs update_sample_view, which turns the slider values
 * into cs.frame and redraws what depends on it. Overview clicks, and left or right clicks on the
 * spectrum, move the sliders and so take the same path. build_converter_window must run before
 * show_converter_window, which fills the overview and picks the first frame. The player reports
 * back through converter_handle_uev, which moves the play marker and restores the button icon.
 */
#include "tonescan/converter_window.h"

#include <cstdio>
#include <string>

#include "score/intfuncs.h"
#include "toolkit/alert.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/draw.h"
#include "toolkit/intops.h"
#include "toolkit/settext.h"
#include "toolkit/slider.h"
#include "toolkit/subwin.h"
#include "toolkit/textwin.h"
#include "toolkit/topwin.h"
#include "toolkit/uev.h"
#include "toolkit/xwindows.h"
#include "tonescan/hand_assign.h"
#include "tonescan/score_out.h"
#include "tonescan/settings_file.h"

namespace {

struct ConverterWindow {
  BgrWin* spectrum = nullptr;
  BgrWin* overview = nullptr;
  BgrWin* detail = nullptr;
  HSlider* fine = nullptr;    // the only slider below 100 frames
  HSlider* coarse = nullptr;  // hundreds; null below 100 frames
  TextWin* info = nullptr;
  Button* play = nullptr;

  // The selected frame: fine value + 100 x coarse value, at most frames - 1.
  int sample_nr(int frames) const {
    return selected_frame(fine->value->value, coarse ? coarse->value->value : 0, frames);
  }
};

// Made on the first request and kept from then on; closing the window merely unmaps it.
struct ScoreDisplay {
  Window win = 0;
  SubWin* sub = nullptr;
};

ConverterState cs;
ConverterWindow cw;
ScoreDisplay* score_display = nullptr;
// These live at file scope because the titles are drawn from them again at each expose, long after
// the build function has returned.
std::string input_title, window_title, config_label;

// The converter's own colours.
unsigned long col_peak, col_wave, col_view_bg, col_spectrum_bg, col_scale, col_column;

// 16 x 16 icon: a spectrum with one tall peak.
const unsigned char icon_bits[] = {
    0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x80, 0x03, 0x80, 0x03, 0x80, 0x03, 0xc0, 0x07,
    0xc0, 0x07, 0xc0, 0x07, 0xe0, 0x0f, 0xe4, 0x0f, 0xf4, 0x1f, 0xfe, 0x5f, 0xff, 0xff,
    0xff, 0xff, 0x00, 0x00};

// Valid once build_converter_window has set cs.wa; the draw and click handlers rely on that.
WaveAnalysis& wa() { return *cs.wa; }

void draw_play_icon(Window win, XftDraw*, Id, int, int) {
  fill_color_triangle(win, col_black, Point(6, 5), Point(12, 9), Point(6, 13));
}
void draw_stop_icon(Window win, XftDraw*, Id, int, int) {
  fill_color_rect(win, col_red, Rect(6, 6, 6, 7));
}

// --- spectrum ---

// The marks strip; harmonics of a hand-assigned position only right after
// the middle click that set it.
void draw_spectrum_marks(const FrameResult& r, bool harmonics) {
  BgrWin* w = cw.spectrum;
  // A quiet frame gets no marks, and neither does one without a pitch unless a position was
  // assigned by hand.
  if (r.quiet || (!r.midinr && !r.assigned)) return;
  const int n = wa().win;
  auto mark = [&](float pos, unsigned long colour, int width) {
    // A mark is centred on its bin: width 3 at x = 100 covers 99 to 101. Positions outside the
    // view are dropped.
    int x = bin_to_x(n, pos);
    if (x < 0 || x >= spectrum_width) return;
    fill_color_rect(w->win, colour, Rect(x - width / 2, 0, width, 5));
  };
  // last_peak is an index, not a count: 2 stands for three peaks, while no_peak stands for none.
  const int npeaks = r.last_peak == no_peak ? 0 : r.last_peak + 1;
  // Later marks cover earlier ones, so the hand-assigned position stays visible on top of the
  // fundamental, and the fundamental on top of the peaks.
  for (int i = 0; i < npeaks && i < 3; ++i) mark(r.peaks[i], col_peak, 3);
  if (r.analysed) mark(r.fundamental, col_red, 3);
  if (r.assigned) mark(r.assigned_pos, col_black, 3);
  if (harmonics && r.assigned) {
    int xs[400];
    // The last argument is the capacity of xs, which has to match the array.
    int count = harmonic_marks(bin_to_x(n, r.assigned_pos), spectrum_width, xs, 400);
    for (int i = 0; i < count; ++i) fill_color_rect(w->win, col_black, Rect(xs[i] - 1, 0, 2, 5));
  }
}

void draw_spectrum(int, int) {
  BgrWin* w = cw.spectrum;
  const WaveAnalysis& a = wa();
  const FrameResult& r = cs.wa->result(cs.frame);
  const int n = a.win, p = pixels_per_bin(n);

  ThresholdLine t = threshold_line(n, a.th, a.low_bin, a.high_bin, a.min > 0, a.max > 0);
  // Dashes of 5 pixels with gaps of 5, the last one cut at x_hi: a line from 0 to 23 is drawn as
  // 0-5, 10-15 and 20-23.
  for (int x = t.x_lo; x < t.x_hi; x += 10)
    draw_color_line(w->win, 1, col_red, Point(x, t.y), Point(imin(x + 5, t.x_hi), t.y));
  if (t.tick_lo) draw_color_line(w->win, 1, col_red, Point(t.x_lo, t.y - 4), Point(t.x_lo, t.y + 4));
  if (t.tick_hi) draw_color_line(w->win, 1, col_red, Point(t.x_hi, t.y - 4), Point(t.x_hi, t.y + 4));

  // The last stored index is held below spectrum_size, so the loop cannot run past the end of the
  // spectrum bytes.
  const int bins = spectrum_bins_shown(n, imin(r.last_spec_index, r.spectrum_size - 1));
  // Bin k stands at x = p x k and its byte is the bar height in pixels, upwards from
  // spectrum_base: with p = 2, bin 10 of value 30 is a 30 pixel bar at x = 20. Zero bytes draw
  // nothing.
  for (int k = 0; k < bins; ++k)
    if (r.spectrum[k])
      draw_color_line(w->win, 1, col_black, Point(p * k, spectrum_base),
                      Point(p * k, spectrum_base - r.spectrum[k]));
  draw_spectrum_marks(r, false);

  const int strip = spectrum_height - 18;
  fill_color_rect(w->win, col_scale, Rect(0, strip, spectrum_width, 18));
  ScaleTick ticks[64];
  const int count = frequency_scale(n, ticks, 64);
  for (int i = 0; i < count; ++i) {
    draw_color_line(w->win, 1, col_red, Point(ticks[i].x, strip), Point(ticks[i].x, strip + 6));
    // Ticks without a label get just the line. The label starts 8 pixels left of its tick, but no
    // further left than x = 0, so the first one is not cut off.
    if (ticks[i].label[0])
      xft_draw_string(w->xft, xft_black, Point(imax(0, ticks[i].x - 8), spectrum_height - 2),
                      ticks[i].label, 2);
  }
}

void redraw_spectrum() {
  // draw_spectrum paints on top of what is there, so the bars of the previous frame must be
  // cleared first.
  cw.spectrum->clear();
  draw_spectrum(0, 0);
}

// --- info panel and score display ---

void draw_info_panel() {
  InfoText text;
  frame_info(wa(), cs.frame, text);
  // The panel is refilled from scratch for each frame, one add_line per info line; the reset keeps
  // the old lines from piling up.
  cw.info->reset();
  for (int i = 0; i < info_line_count; ++i)
    cw.info->add_line(text.line[i], i == info_red_line ? xft_red : xft_black);
  cw.info->draw();
}

void draw_score_display(Rect, int, int) {
  if (!score_display) return;
  Window win = score_display->win;
  clear_window(win);
  // Room for two items per slot, the size that frame_score_display demands by its array reference.
  ScoreDisplayItem items[2 * score_display_slots];
  const int count = frame_score_display(wa(), cs.frame, items);
  for (int i = 0; i < count; ++i) {
    const WidgetBox& b = items[i].box;
    unsigned long colour = items[i].kind == ScoreDisplayItem::selected ? col_column
                           : items[i].kind == ScoreDisplayItem::note   ? col_black
                                                                       : col_red;
    fill_color_rect(win, colour, Rect(b.x, b.y, b.w, b.h));
  }
}

void close_score_display(int, int) {
  // The object and its window survive, so score_display_cmd can map the same window again.
  if (score_display) unmap_window(score_display->win);
}

void score_display_cmd(int, int) {
  if (!score_display) {
    score_display = new ScoreDisplay;
    score_display->sub = new SubWin("score display", Rect(400, 450, score_display_width, score_display_height),
                                    true, col_spectrum_bg, draw_score_display, close_score_display,
                                    Id('scdi'));
    score_display->win = score_display->sub->win;
  } else {
    map_window(score_display->win);
  }
}

// --- overview and detail ---

enum class ColumnState { normal, selected, play, erase };

void draw_overview_column(int col, ColumnState st) {
  // Callers may pass -1 for "no column"; it is ignored here.
  if (col < 0 || col >= overview_columns) return;
  BgrWin* w = cw.overview;
  const int h = cs.layout.overview_h;
  unsigned long wave = col_wave;
  switch (st) {
    case ColumnState::normal: break;
    // Unlike normal, which assumes a fresh background, erase first paints the whole column in the
    // background colour to remove a marker.
    case ColumnState::erase:
      draw_color_line(w->win, 1, col_view_bg, Point(col, 0), Point(col, h));
      break;
    case ColumnState::selected:
      // The marker line fills the full height, and the wave goes over it in grey to stay readable.
      draw_color_line(w->win, 1, col_red, Point(col, 0), Point(col, h));
      wave = col_grey;
      break;
    case ColumnState::play:
      draw_color_line(w->win, 1, col_black, Point(col, 0), Point(col, h));
      wave = col_grey;
      break;
  }
  const ChannelLines lines = channel_lines(wave_view(wa()), h);
  const OverviewColumn& c = cs.overview[col];
  for (int i = 0; i < lines.count; ++i) {
    // Each shown channel has its own vertical offset, added to the stored maximum and minimum of
    // that channel.
    const int ch = lines.channel[i], off = lines.offset[i];
    draw_color_line(w->win, 1, wave, Point(col, off + c.max[ch]), Point(col, off + c.min[ch]));
  }
}

// A column that lost its marker: drawn in whatever state it still has.
void restore_overview_column(int col) {
  // Selection wins over the play marker when both fall on the same column, here as in
  // draw_wave_overview.
  if (col == cs.selected_column)
    draw_overview_column(col, ColumnState::selected);
  else if (col == cs.play.play_column.load(std::memory_order_relaxed))
    draw_overview_column(col, ColumnState::play);
  else
    draw_overview_column(col, ColumnState::erase);
}

void draw_wave_overview(int, int) {
  const int play_col = cs.play.play_column.load(std::memory_order_relaxed);
  for (int col = 0; col < overview_columns; ++col)
    draw_overview_column(col, col == cs.selected_column ? ColumnState::selected
                              : col == play_col         ? ColumnState::play
                                                        : ColumnState::normal);
}

void draw_wave_detail() {
  const int h = cs.layout.overview_h;
  const WaveView w = wave_view(wa());
  const ChannelLines lines = channel_lines(w, h);
  LinePoint pts[detail_width];
  Point xp[detail_width];
  for (int i = 0; i < lines.count; ++i) {
    wave_detail_points(w, h, wa().win, cs.frame, i, pts);
    // The geometry code is free of X types, so its points are copied into the toolkit's Point
    // before drawing.
    for (int k = 0; k < detail_width; ++k) xp[k] = Point(pts[k].x, pts[k].y);
    set_color(col_wave);
    cw.detail->draw_lines(xp, detail_width);
  }
}

void wave_detail_expose(int, int) { draw_wave_detail(); }

// --- selection ---

void update_sample_view() {
  // Saved before select_frame overwrites it; otherwise the old marker could not be found and
  // removed.
  const int old_col = cs.selected_column;
  select_frame(cs, cw.sample_nr(wa().frames));
  redraw_spectrum();
  draw_info_panel();
  if (score_display) draw_score_display(Rect(), 0, 0);
  // Neighbouring frames can share an overview column when there are more frames than columns. The
  // markers are then already right, and the overview is left alone.
  if (old_col != cs.selected_column) {
    cs.selected_column = -1;
    // The old column may still hold the play marker, so it is restored rather than simply erased.
    restore_overview_column(old_col);
    cs.selected_column = frame_to_column(cs.frame, wa().frames);
    draw_overview_column(cs.selected_column, ColumnState::selected);
  }
  cw.detail->clear();
  draw_wave_detail();
}

void fine_slider_cmd(int, int, int value, int, char** text, bool) {
  set_text(text, "%d", value);
  update_sample_view();
}

void coarse_slider_cmd(int, int, int value, int, char** text, bool) {
  // The coarse slider counts hundreds, so position 3 is labelled 300.
  set_text(text, "%d", value * 100);
  update_sample_view();
}

// Moves the sliders to a frame; the fine slider's command updates the views.
void show_frame(int frame) {
  int fine, coarse;
  frame_to_sliders(frame, cs.sliders, fine, coarse);
  if (cw.coarse) {
    // The coarse slider is set first and without its command, then the fine one with it, so the
    // views update once with both values in place. Going from frame 137 to 237, the command sees
    // coarse 2 and fine 37; the other order would select 137 again.
    cw.coarse->set_hsval(coarse, 0, false);
    set_text(&cw.coarse->text, "%d", coarse * 100);
    cw.coarse->draw();
  }
  cw.fine->set_hsval(fine, 1, true);
}

// --- mouse ---

void spectrum_click(int, int, int x, int, int button) {
  const int frames = wa().frames;
  if (button == 1) {
    // The left button steps one frame back and the right one a frame on; both stop at the ends of
    // the file.
    if (cs.frame > 0) show_frame(cs.frame - 1);
  } else if (button == 3) {
    if (cs.frame < frames - 1) show_frame(cs.frame + 1);
  } else if (button == 2) {
    FrameResult& r = cs.wa->result(cs.frame);
    // The middle button assigns the pitch at the clicked bin to this frame by hand, or whatever
    // change assign_from_click derives from the frame's present state. The result is stored in the
    // analysis itself, where save_settings and write_score_file get it.
    apply_assignment(r, assign_from_click(wa(), r, click_to_bin(wa().win, x)));
    // Clears just the 5 pixel strip that holds the marks; the bars have not changed, so the
    // spectrum needs no full redraw.
    fill_color_rect(cw.spectrum->win, col_spectrum_bg, Rect(0, 0, spectrum_width, 5));
    draw_spectrum_marks(r, true);
    draw_info_panel();
    if (score_display) draw_score_display(Rect(), 0, 0);
  }
}

void wave_overview_click(int, int, int x, int, int button) {
  if (button == 1) show_frame(column_click_to_frame(x, wa().frames));
}

// --- buttons ---

void play_cmd(int, int) {
  // The job carries its own view and frame numbers, so the player need not look at the window. Its
  // post function sends the user events that converter_handle_uev receives.
  PlayJob job;
  job.wave = wave_view(wa());
  job.frame = cs.frame;
  job.frames = wa().frames;
  job.post = send_uev;
  // The same button starts and stops: the return value tells which happened, and the icon follows
  // it.
  const bool started = toggle_play(job, cs.play);
  cw.play->label_of.draw = started ? draw_stop_icon : draw_play_icon;
}

void write_score_cmd(int, int) { write_score_file(wa()); }
void save_settings_cmd(int, int) { save_settings(wa()); }

// --- top window ---

void draw_title(XftDraw* xft, Rect exposed, int x, int y, const char* text) {
  // y is the text baseline, so the box reaches 12 pixels up from it. Titles outside the exposed
  // area are skipped.
  Rect box(x, y - 12, 200, 12);
  if (!rect_overlap(box, exposed)) return;
  // Antialiased text drawn over itself grows heavier, so the old title is wiped before each
  // redraw.
  clear_win_area(top_win->win, box);
  xft_draw_string(xft, xft_black, Point(x, y), text, 1);
}

void draw_panel_titles(XftDraw* xft, Rect exposed) {
  const ConverterLayout& l = cs.layout;
  draw_title(xft, exposed, 2, l.spectrum.y - 4, "SPECTRUM");
  draw_title(xft, exposed, 2, l.overview.y - 4, input_title.c_str());
  draw_title(xft, exposed, 2, l.info.y - 4, "INFO");
  draw_title(xft, exposed, 2, l.play.y + 14, "PLAY");
  draw_title(xft, exposed, l.detail.x, l.detail.y - 4, window_title.c_str());
}

Button* text_button(int x, int y, const char* text, void (*cmd)(int, int), int tag) {
  return new Button(top_win->win, Rect(x, y, text_width(text) + 8, 18), 0, Label(text), cmd,
                    Id(tag));
}

}  // namespace

ConverterState& converter_state() { return cs; }

void build_converter_window(WaveAnalysis& a) {
  cs.wa = &a;
  col_peak = calc_color("#00C000");
  col_wave = calc_color("#009000");
  col_view_bg = calc_color("#D0E0F0");
  col_spectrum_bg = calc_color("#FFFFD0");
  col_scale = calc_color("#E0E0B0");
  col_column = calc_color("#D7D7D7");

  // The layout and slider plan are needed here already, to place the widgets;
  // show_converter_window computes them again with the rest of the state.
  cs.layout = converter_layout(a.stereo && a.ch == 0);
  cs.sliders = slider_plan(a.frames);
  const ConverterLayout& l = cs.layout;
  char text[120];
  // snprintf cuts the title at 119 characters, so a long file name is shortened instead of
  // overrunning the buffer.
  snprintf(text, sizeof text, "INPUT WAVE (file: %s)", a.wave_file.c_str());
  input_title = text;
  snprintf(text, sizeof text, "FFT WINDOW (%d samples)", a.win);
  window_title = text;
  config_label = "write configuration file: " + a.settings_file;

  TopWin* top = create_top_win("tonescan", Rect(100, 0, l.top_width, l.top_height), false,
                               draw_panel_titles, col_bg);
  set_icon_bitmap(top->win, icon_bits, 16, 16, col_black);
  button_style = Style(0, 0, 1);

  cw.spectrum = new BgrWin(top->win, Rect(l.spectrum.x, l.spectrum.y, l.spectrum.w, l.spectrum.h), 0,
                           draw_spectrum, spectrum_click, nullptr, nullptr, col_spectrum_bg,
                           Id('spcv'));
  const SliderPlan& s = cs.sliders;
  // Static storage keeps the end labels alive after this function returns, for as long as the
  // sliders exist.
  static char high_text[2][16];
  // With a single slider cw.coarse stays null, which sample_nr and show_frame check. Otherwise
  // fine covers 0 to 99 and coarse the hundreds.
  if (s.single) {
    snprintf(high_text[0], sizeof high_text[0], "%d", s.fine_max);
    cw.fine = new HSlider(top, Rect(2, l.slider_y, s.fine_width, 0), 0, 0, s.fine_max, "FFT SAMPLE",
                          "0", high_text[0], fine_slider_cmd, col_bg, Id('fine'));
  } else {
    cw.fine = new HSlider(top, Rect(2, l.slider_y, s.fine_width, 0), 0, 0, 99, "FFT SAMPLE - fine",
                          "0", "99", fine_slider_cmd, col_bg, Id('fine'));
    snprintf(high_text[1], sizeof high_text[1], "%d", s.coarse_max);
    cw.coarse = new HSlider(top, Rect(2, l.coarse_y, s.coarse_width, 0), 0, 0, s.coarse_max,
                            "FFT SAMPLE - course", "0", high_text[1], coarse_slider_cmd, col_bg,
                            Id('coar'));
  }
  cw.overview = new BgrWin(top->win, Rect(l.overview.x, l.overview.y, l.overview.w, l.overview.h), 0,
                           draw_wave_overview, wave_overview_click, nullptr, nullptr, col_view_bg,
                           Id('wave'));
  cw.info = new TextWin(top->win, Rect(l.info.x, l.info.y, l.info.w, 0), 0, info_line_count, Id('info'));
  cw.detail = new BgrWin(top->win, Rect(l.detail.x, l.detail.y, l.detail.w, l.detail.h), 0,
                         wave_detail_expose, nullptr, nullptr, nullptr, col_view_bg, Id('detl'));
  cw.play = new Button(top->win, Rect(l.play.x, l.play.y, l.play.w, l.play.h), 0, Label(draw_play_icon),
                       play_cmd, Id('play'));
  text_button(l.button_x, l.score_button_y, "write score file: fft.sco", write_score_cmd, 'wsco');
  text_button(l.button_x, l.config_button_y, config_label.c_str(), save_settings_cmd, 'wcnf');
  text_button(l.button_x, l.display_button_y, "score display window", score_display_cmd, 'sdis');
}

void show_converter_window() {
  WaveAnalysis& a = wa();
  // The overview columns are built here because they need the loaded samples.
  init_converter_state(cs, a);
  // Starts in the middle of a short file but no later than frame 10: 8 frames start at 4, 500 at
  // 10. A single frame leaves nothing to choose, so the slider is hidden.
  if (a.frames > 1)
    show_frame(imin(a.frames / 2, 10));
  else
    cw.fine->unmap();
  // With one frame no slider command has run, so this call is what sets the selected column.
  select_frame(cs, cs.frame);
  map_top_win();
}

void converter_handle_uev(int tag, int a, int b) {
  switch (tag) {
    case uev_play_position:
      // a is the column the marker leaves, negative when there is none, and b the one it enters.
      // Restoring comes first, so the marker survives when both are the same.
      if (a >= 0) restore_overview_column(a);
      draw_overview_column(b, ColumnState::play);
      break;
    case uev_play_ended:
      cw.play->label_of.draw = draw_play_icon;
      cw.play->draw();
      break;
    default:
      alert("handle_uev: cmd=%d", tag);
  }
}

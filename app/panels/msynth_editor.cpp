#include "app/panels/msynth_editor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "app/panels/colours.h"
#include "app/panels/msynth_draw.h"
#include "app/panels/panel_model.h"
#include "score/intfuncs.h"
#include "sound/msynth.h"
#include "sound/msynth_patch_file.h"
#include "sound/msynth_tables.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "toolkit/alert.h"
#include "toolkit/draw.h"
#include "toolkit/relaxed.h"
#include "toolkit/settext.h"
#include "toolkit/xwindows.h"

namespace {
// Indexed by colour; the constructor fills a slot and the destructor clears it. Widgets carry the
// colour in their Id instead of a pointer, so a command without an editor finds null here and does
// nothing.
MSynthEditor* editors[nr_colours] = {};

struct SliderPlace {
  int x, y, w;
  const char* title;
};
// The order is the slider index given to set_slider() and msynth_max() and the byte position in a
// patch, so entries can't be reordered here alone. 16 to 19 are attack, decay, sustain and release
// of EG1, 22 to 25 those of EG2.
constexpr SliderPlace slider_places[msynth_sliders] = {
    {15, 40, 68, "detune"},        {15, 145, 68, "waveform"},      {10, 190, 60, "FM VCO2"},
    {15, 310, 90, "pitch mult."},  {15, 415, 68, "waveform"},      {135, 40, 90, "pitch mult."},
    {135, 145, 68, "ampl. mod."},  {135, 190, 68, "filter mod."},  {245, 40, 110, "frequency"},
    {255, 170, 72, "waveform"},    {255, 214, 82, "ampl. mod."},   {255, 258, 82, "VCO2 mod."},
    {255, 302, 72, "filter mod."}, {135, 380, 55, "vco1"},         {135, 420, 55, "vco2"},
    {135, 460, 55, "noise"},       {375, 40, 74, "attack"},        {375, 90, 74, "decay"},
    {375, 140, 74, "sustain"},     {375, 190, 74, "release"},      {375, 295, 30, "LFO effect"},
    {135, 310, 68, "glide time"},  {475, 40, 74, "attack"},        {475, 90, 74, "decay"},
    {475, 140, 74, "sustain"},     {475, 190, 74, "release"},      {475, 295, 74, "VCO2 mod."},
    {475, 345, 74, "filter mod."}, {565, 40, 90, "cutoff"},        {565, 90, 68, "resonance"},
    {250, 420, 90, "master ampl."}};

// Choice index 0..4 of the patch's choices.
constexpr int choice_vco1 = 0, choice_vco2 = 1, choice_lfo = 2;

// In the order of MSynthDrawing. Both envelope boxes are 90 wide, which lets them use one time
// scale.
const Rect drawing_rects[nr_drawings] = {
    Rect(565, 272, 90, 78), Rect(375, 220, 90, 55), Rect(475, 220, 90, 55), Rect(60, 80, 60, 40),
    Rect(70, 350, 60, 40),   Rect(135, 80, 60, 40),  Rect(300, 80, 60, 40)};

struct Section {
  Rect r;
  const char* title;
  int title_x = 4;  // of the title from the frame's left
};
const Section sections[10] = {
    {Rect(2, 22, 126, 240), "VCO1"},         {Rect(2, 290, 126, 150), "VCO2"},
    {Rect(130, 22, 106, 230), "VCO3"},       {Rect(240, 22, 126, 310), "LFO"},
    {Rect(130, 365, 106, 118), "MIXER"},     {Rect(370, 22, 96, 300), "EG1: ampl"},
    {Rect(470, 22, 90, 350), "EG2: pitch,filter"}, {Rect(562, 22, 96, 240), "VCF", 30},
    {Rect(240, 400, 126, 48), "AMPLITUDE"},  {Rect(130, 290, 106, 58), "PORTAMENTO"}};
// Signal flow between the sections, from the right edge of one to another.
constexpr int links[10][4] = {{128, 140, 130, 400}, {128, 360, 130, 420}, {236, 100, 240, 100},
                              {236, 420, 240, 420}, {366, 200, 370, 200}, {466, 150, 470, 150},
                              {560, 150, 562, 150}, {366, 424, 370, 424}, {236, 320, 240, 320},
                              {466, 300, 470, 300}};

int hval(const HSlider* s) { return relaxed_load(s->value->value); }

// Null for a colour out of range too, unlike col2editor(), which then takes slot 0.
MSynthEditor* editor_of(int col) { return col >= 0 && col < nr_colours ? editors[col] : nullptr; }

// Which drawing a slider or choice change affects.
bool affects_eg(int i) { return (i >= 16 && i <= 19) || (i >= 22 && i <= 25); }

// Stores the position, refreshes the value text, then redraws what the slider affects. The indexes
// in the switch have to agree with affects_eg() and the changed[] tests in set_widgets(), which
// choose the same drawings when a patch is applied.
void hsl_cmd(int col, int index, int pos, int how, char** text, bool) {
  MSynthEditor* ed = editor_of(col);
  if (!ed) return;
  if (index < 0 || index >= msynth_sliders) {
    alert("hsl_cmd: case %d?", index);
    return;
  }
  // Must come before the draw calls below, since they fetch the settings from own again.
  ed->synth->own.edit([&](MSynthSettings& s) { s.set_slider(index, pos); });
  // The master amplitude is also kept in the panel positions.
  if (index == 30) relaxed_store(panel_positions().msynth_ampl[col], pos);
  char buf[set_text_len];
  msynth_slider_text(index, pos, buf, sizeof buf);
  set_text(text, buf);
  // set_widgets() passes 2: value and text are then up to date, but the drawings are left to the
  // events it posts.
  if (how == 2) return;
  switch (index) {
    case 1: ed->draw_wave(1); break;
    // Slider 3 sets how many periods the VCO2 drawing shows, slider 4 the shape of its wave.
    case 3:
    case 4: ed->draw_wave(2); break;
    case 5: ed->draw_wave(3); break;
    case 9: ed->draw_wave(4); break;
    case 16:
    case 17:
    case 18:
    // EG2 is drawn with the time scale found by draw_eg(1), so a change of EG1 redraws both, EG1
    // first.
    case 19: ed->draw_eg(1); ed->draw_eg(2); break;
    case 22:
    case 23:
    case 24:
    case 25: ed->draw_eg(2); break;
    default: break;
  }
}

// Slope and mode (3 and 4) have no drawing, so for them only the setting is stored.
void choice_cmd(int col, int index, int nr, int how) {
  MSynthEditor* ed = editor_of(col);
  if (!ed) return;
  ed->synth->own.edit([&](MSynthSettings& s) { s.set_choice(index, nr); });
  // from_patch is set while set_widgets() runs, which posts one redraw per affected drawing after
  // all values are in.
  if (how == 2 || ed->from_patch) return;
  if (index == choice_vco1) ed->draw_wave(1);
  else if (index == choice_vco2) ed->draw_wave(2);
  else if (index == choice_lfo) ed->draw_wave(4);
}

void box_cmd(int col, int index, bool v) {
  MSynthEditor* ed = editor_of(col);
  if (!ed) return;
  ed->synth->own.edit([&](MSynthSettings& s) { s.set_box(index, v ? 1 : 0); });
}

void eq_cmd(int col, int) {
  if (MSynthEditor* ed = editor_of(col)) ed->button_cmd('eq');
}

// The patch buttons have the command tag as first part of their Id and the colour as second, the
// reverse of the other widgets.
void patches_cmd(int cmd, int col) {
  if (MSynthEditor* ed = editor_of(col)) ed->button_cmd(cmd);
}

void patch_select_cmd(int col, int, int nr, int) {
  if (MSynthEditor* ed = editor_of(col)) ed->patch_select(nr);
}

void patch_scroll_cmd(int col, int, int value, int, bool) {
  if (MSynthEditor* ed = editor_of(col)) ed->patch_radio->set_y_off(value);
}

void drawing_display(int col, int which) {
  MSynthEditor* ed = editor_of(col);
  if (!ed) return;
  switch (which) {
    case draw_eg1: ed->draw_eg(1); break;
    case draw_eg2: ed->draw_eg(2); break;
    // A repaint only clears the live display; the ticks come back with the next 'vcfd'.
    case draw_live: ed->draw_live_filter('clvd'); break;
    // draw_wave() counts from 1: draw_vco1 gives 1 and draw_lfo, three further, gives 4.
    default: ed->draw_wave(which - draw_vco1 + 1); break;
  }
}

void editor_display(Rect, int col, int) {
  MSynthEditor* ed = editor_of(col);
  if (!ed) return;
  Window w = ed->sw->win;
  unsigned long shadow = calc_color("#505050");
  // Each link is a grey line shifted by one pixel with a white one over it, as a shadow. The
  // frames are drawn afterwards, so they lie on top of the link ends.
  for (const auto& l : links) {
    draw_color_line(w, 2, shadow, Point(l[0] + 1, l[1] + 1), Point(l[2] + 1, l[3] + 1));
    draw_color_line(w, 2, col_white, Point(l[0], l[1]), Point(l[2], l[3]));
  }
  for (const Section& s : sections) {
    set_width_color(1, col_grey);
    XDrawRectangle(dpy, w, gc, s.r.x, s.r.y, s.r.width, s.r.height);
    xft_draw_string(ed->sw->xft, xft_blue, Point(s.r.x + s.title_x, s.r.y - 2), s.title, 1);
  }
  // Legend of the live display, placed relative to its rect: with y 272 and height 78 the text
  // lines are at 362 and 374. The colours match the ticks of draw_live_filter().
  const Rect& lr = drawing_rects[draw_live];
  xft_draw_string(ed->sw->xft, xft_black, Point(lr.x, lr.y + lr.height + 12), "vcf cutoff", 2);
  xft_draw_string(ed->sw->xft, xft_blue, Point(lr.x, lr.y + lr.height + 24), "vco1 freq", 2);
  xft_draw_string(ed->sw->xft, xft_red, Point(lr.x + 48, lr.y + lr.height + 24), "vco2 freq", 2);
  ed->mark_colour(false);
}

void editor_close(int col, int) {
  if (MSynthEditor* ed = editor_of(col)) ed->show(false);
}

std::vector<Point> to_points(const std::vector<DrawPoint>& v) {
  std::vector<Point> p;
  p.reserve(v.size());
  for (const DrawPoint& d : v) p.emplace_back(d.x, d.y);
  return p;
}

// The time values of an envelope as the synth uses them.
struct EgValues {
  float a, d, s, r;
  bool instant;
};
// Relies on the four values of an envelope being consecutive in S: n = 1 reads S[16] to S[19], any
// other n reads S[22] to S[25].
EgValues eg_values(const MSynthSettings& s, int n) {
  const int first = n == 1 ? 16 : 22;
  return EgValues{s.S[first], s.S[first + 1], s.S[first + 2], s.S[first + 3], n == 1 ? s.eg1_instant : s.eg2_instant};
}
}  // namespace

MSynthEditor* col2editor(int col) { return editors[col >= 0 && col < nr_colours ? col : 0]; }

MSynthEditor::MSynthEditor(Point pos, int col, bool map_now) : synth(col2msynth(col)), colour(col), shared_col(col) {
  if (col >= 0 && col < nr_colours) editors[col] = this;
  sw = new SubWin("Mono Synth", Rect(pos.x, pos.y, msynth_win_width, msynth_win_height), false, col_bg, editor_display,
                  editor_close, Id(col, 0));
  WinBase* w = sw;
  for (int i = 0; i < msynth_sliders; ++i) {
    const SliderPlace& p = slider_places[i];
    static char max_text[msynth_sliders][4];
    std::snprintf(max_text[i], sizeof max_text[i], "%d", msynth_max(i));
    sliders[i] = new HSlider(w, Rect(p.x, p.y, p.w, 23), 0, 0, msynth_max(i), p.title, "0", max_text[i], hsl_cmd, col_bg,
                             Id(col, i));
  }
  static const char* const waves[5] = {"sine", "triangle", "pulse", "noise", "flutter"};
  static const Point chooser_at[3] = {Point(2, 80), Point(2, 350), Point(242, 80)};
  for (int k = 0; k < 3; ++k) {
    int n = k == 2 ? 5 : 3;
    choices[k] = new RButWin(w, Rect(chooser_at[k].x, chooser_at[k].y, 50, n == 5 ? 70 : 42), 0, "wave", false,
                             choice_cmd, col_bg, Id(col, k));
    for (int i = 0; i < n; ++i) choices[k]->add_rbut(Label(waves[i]), xft_black);
  }
  choices[3] = new RButWin(w, Rect(575, 135, 60, 28), 0, "slope", false, choice_cmd, col_bg, Id(col, 3));
  for (const char* t : {"24 db/oct", "12 db/oct"}) choices[3]->add_rbut(Label(t), xft_black);
  choices[4] = new RButWin(w, Rect(575, 190, 60, 42), 0, "mode", false, choice_cmd, col_bg, Id(col, 4));
  for (const char* t : {"bandpass", "lowpass", "highpass"}) choices[4]->add_rbut(Label(t), xft_black);
  static const Point box_at[3] = {Point(10, 235), Point(255, 335), Point(574, 245)};
  static const char* const box_texts[3] = {"trigger VCO2 ", "sync'ed", "clip"};
  for (int k = 0; k < 3; ++k)
    boxes[k] = new CheckBox(sw->win, Rect(box_at[k].x, box_at[k].y, 0, 0), 0, col_bg, box_texts[k],
                            [](int c, int i, bool v) { box_cmd(c, i, v); }, Id(col, k));
  button_style = Style(0, 0, 1);
  eq = new Button(sw->win, Rect(10, 470, 28, 0), 0, Label("eq?"), eq_cmd, Id(col, 0));
  static const char* const patch_texts[4] = {"load patches", "update this patch", "add current patch",
                                             "save patches to '.'"};
  static const int patch_cmds[4] = {'ldp', 'modp', 'addp', 'wrp'};
  for (int k = 0; k < 4; ++k)
    patch_buttons[k] = new Button(sw->win, Rect(375, 385 + 16 * k, 92, 14), 0, Label(patch_texts[k]), patches_cmd,
                                  Id(patch_cmds[k], col));
  button_style = Style(0, 0, 0);
  patch_radio = new RButWin(w, Rect(470, 390, 130, 90), 0, "patches", false, patch_select_cmd, col_bg, Id(col, 0));
  patch_scroll = new VScrollbar(sw->win, Rect(602, 390, 12, 90), 0, 90, patch_scroll_cmd, Id(col, 0));
  for (int k = 0; k < nr_drawings; ++k)
    drawings[k] = new BgrWin(sw->win, drawing_rects[k], 0, drawing_display, nullptr, nullptr, nullptr, col_white,
                             Id(col, k));
  set_widgets(default_msynth_patch(), false, false);
  if (map_now) show(true);
}

// The child widgets go first and their parent window last.
MSynthEditor::~MSynthEditor() {
  for (BgrWin* d : drawings) delete d;
  delete patch_scroll;
  delete patch_radio;
  for (Button* b : patch_buttons) delete b;
  delete eq;
  for (CheckBox* b : boxes) delete b;
  for (RButWin* c : choices) delete c;
  for (HSlider* s : sliders) delete s;
  delete sw;
  // The slot is cleared only if it still holds this editor, so a later one for the same colour
  // stays reachable.
  if (colour >= 0 && colour < nr_colours && editors[colour] == this) editors[colour] = nullptr;
}

// Hiding just unmaps the window, so the widgets keep their values. The patch list is refilled
// before mapping because other editors may have changed it.
void MSynthEditor::show(bool on) {
  if (!on) {
    sw->unmap();
    return;
  }
  fill_patch_list();
  sw->map();
}

// Rebuilds the radio buttons from the list, one per entry, shared entries in blue. It must run
// after each change in the number of entries, as button numbers are used as entry indexes.
void MSynthEditor::fill_patch_list() {
  PatchList& list = patch_list();
  patch_radio->empty();
  for (int i = 0; i <= list.last; ++i) patch_radio->add_rbut(Label(list.entries[i].name), list.entries[i].shared ? xft_blue : xft_black);
  // The list may have become shorter since the selection was made.
  if (selected > list.last) selected = -1;
  if (selected >= 0) patch_radio->set_rbutnr(selected, 0, false);
  else relaxed_store(patch_radio->act, static_cast<RButton*>(nullptr));
  // Rows are 14 pixels high, with 28 to spare: 10 entries give a range of 168.
  patch_scroll->set_range((list.last + 1) * 14 + 28);
  patch_radio->set_y_off(0);
  patch_radio->draw();
}

// Layout of the bytes: the sliders, then five choices, then three boxes from msynth_trigger on.
// set_widgets() walks the same order.
MSynthPatch MSynthEditor::patch() const {
  MSynthPatch p;
  p.colour = colour;
  for (int i = 0; i < msynth_sliders; ++i) p.v[i] = static_cast<unsigned char>(hval(sliders[i]));
  for (int k = 0; k < 5; ++k) {
    int nr = choices[k]->act_rbutnr();
    // A choice without an active button gives -1, which would become 255 as a byte.
    p.v[msynth_sliders + k] = static_cast<unsigned char>(nr < 0 ? 0 : nr);
  }
  for (int k = 0; k < 3; ++k) p.v[msynth_trigger + k] = relaxed_load(boxes[k]->value) ? 1 : 0;
  return p;
}

void MSynthEditor::apply_patch(const MSynthPatch& np, bool draw_now) { set_widgets(np, draw_now, true); }

// Sets the widgets that differ from np; each one's command then updates the synth's settings. post
// is false only in the constructor. Otherwise the affected drawings get their events once all
// values are set, whatever draw_now is.
void MSynthEditor::set_widgets(const MSynthPatch& np, bool draw_now, bool post) {
  const MSynthPatch old = patch();
  bool changed[msynth_values] = {};
  from_patch = true;
  for (int i = 0; i < msynth_values; ++i) {
    int v = np.v[i];
    // An equal value is skipped, except for a slider that has no value text yet: setting it makes
    // hsl_cmd() write the text. changed stays false in that case, so no redraw is posted.
    if (v == old.v[i] && !(i < msynth_sliders && !sliders[i]->text)) continue;
    changed[i] = v != old.v[i];
    if (i < msynth_sliders) {
      sliders[i]->set_hsval(v, 2, draw_now);
      if (post && !draw_now && changed[i]) post_uev('dr66', colour, i);
    } else if (i < msynth_trigger) {
      choices[i - msynth_sliders]->set_rbutnr(v, 2, draw_now);
      // No test of changed is needed here or for the boxes, since equal values were skipped above.
      if (post && !draw_now) post_uev('dr67', colour, i - msynth_sliders);
    } else {
      boxes[i - msynth_trigger]->set_cbval(v != 0, 1, draw_now);
      if (post && !draw_now) post_uev('dr68', colour, i - msynth_trigger);
    }
  }
  from_patch = false;
  if (!post) return;
  bool eg = false;
  for (int i = 0; i < msynth_sliders; ++i) eg = eg || (changed[i] && affects_eg(i));
  // One event covers both envelopes. msynth_uev() ignores the last argument for 'dr69' to 'dr73'.
  if (eg) post_uev('dr69', colour, 31);
  if (changed[1] || changed[msynth_vco1_wave]) post_uev('dr70', colour, 5);
  if (changed[3] || changed[4] || changed[msynth_vco2_wave]) post_uev('dr71', colour, 5);
  if (changed[5]) post_uev('dr72', colour, 5);
  if (changed[9] || changed[msynth_lfo_wave]) post_uev('dr73', colour, 5);
}

bool MSynthEditor::write_patch_line(char* buf, int size, const char* colour_name) const {
  return patch().write_line(buf, size_t(size), colour_name);
}

void MSynthEditor::use_settings_of(int col) {
  if (col < 0 || col >= nr_colours) col = colour;
  shared_col = col;
  synth->share_settings(col == colour ? nullptr : &col2msynth(col)->own);
  panel_positions().msynth_shared[colour] = col;
}

void MSynthEditor::share_colour(int col) {
  use_settings_of(col);
  mark_colour(true);
}

void MSynthEditor::share_settings(MSynthEditor* other) { share_colour(other ? other->colour : colour); }

// A line down the left edge in the colour whose settings are played. With erase it is painted even
// when nothing is shared, in the background colour, to remove an earlier mark.
void MSynthEditor::mark_colour(bool erase) {
  if (shared_col == colour && !erase) return;
  unsigned long pixel = shared_col == colour ? col_bg : col2color(shared_col);
  draw_color_line(sw->win, 2, pixel, Point(1, 0), Point(1, msynth_win_height));
}

void MSynthEditor::draw_eg(int n) {
  BgrWin* d = drawings[n == 1 ? draw_eg1 : draw_eg2];
  d->clear();
  const MSynthSettings s = synth->own.get();
  EgValues e = eg_values(s, n);
  // Only EG1 sets the scale, so both curves can be compared in time. EG2 computes it from EG1's
  // values if EG1 has not been drawn yet.
  if (n == 1 || eg_scale <= 0) {
    EgValues e1 = eg_values(s, 1);
    eg_scale = eg_time_scale(e1.a, e1.d, e1.s, e1.r, d->width);
  }
  EgCurve c = eg_curve(e.a, e.d, e.s, e.r, e.instant, eg_scale, d->width, d->height);
  // The sustain part is filled first so that the curve stays visible over it.
  fill_color_rect(d->win, col_grey, Rect(c.sus_x0, c.sus_y, c.sus_x1 - c.sus_x0, d->height - c.sus_y));
  std::vector<Point> p = to_points(c.pts);
  if (p.size() > 1) cai_draw_lines(d, p.data(), int(p.size()), 1.5, cai_blue);
}

void MSynthEditor::draw_wave(int n) {
  if (n < 1 || n > 4) return;
  BgrWin* d = drawings[draw_vco1 + n - 1];
  d->clear();
  const MSynthSettings s = synth->own.get();
  std::vector<DrawPoint> pts;
  switch (n) {
    case 1: pts = wave_points(s.vco1_wave, s.vco1_shape, 1, d->width, d->height); break;
    // The pitch multiplier is the number of periods: at 2 the box shows two waves, against one for
    // VCO1.
    case 2: pts = wave_points(s.vco2_wave, s.vco2_shape, s.S[3], d->width, d->height); break;
    // VCO3 has no wave choice and is shown as a sine with the default shape.
    case 3: pts = wave_points(0, OscShape(), s.S[5], d->width, d->height); break;
    default: pts = wave_points(s.lfo_wave, s.lfo_shape, 1, d->width, d->height); break;
  }
  std::vector<Point> p = to_points(pts);
  if (p.size() > 1) cai_draw_lines(d, p.data(), int(p.size()), 1.0, cai_black);
}

// Only 'vcfd' draws the ticks; any other tag leaves the display cleared.
void MSynthEditor::draw_live_filter(int tag) {
  BgrWin* d = drawings[draw_live];
  d->clear();
  if (tag != 'vcfd') return;
  const int h = d->height;
  // Logarithmic, so equal pitch intervals have equal distances: an octave is 12 x ln 2, about 8
  // pixels. With height 78 and inc x sample_rate = 440, 12 x ln 440 is 73 and the tick is at 78 -
  // 73 + 30 = 35.
  auto tick_y = [&](float inc) { return h - int(12 * (std::log(inc) + std::log(float(sample_rate)))) + 30; };
  float inc1 = synth->shown_inc1.load(), inc2 = synth->shown_inc2.load(), cut = synth->shown_cutoff.load();
  // The tests for > 0 keep zero and negative values away from the logarithm.
  if (inc1 > 0) {
    int y1 = tick_y(inc1);
    draw_color_line(d->win, 2, col_blue, Point(20, y1), Point(36, y1));
    if (cut > 0) {
      // The cutoff is taken relative to VCO1: 1 puts its tick level with VCO1's, 2 puts it 8
      // pixels higher. Without a VCO1 tick it is not shown.
      int yc = y1 - int(12 * std::log(cut));
      draw_color_line(d->win, 2, col_black, Point(38, yc), Point(54, yc));
    }
  }
  if (inc2 > 0) {
    int y2 = tick_y(inc2);
    draw_color_line(d->win, 2, col_red, Point(56, y2), Point(72, y2));
  }
}

void MSynthEditor::button_cmd(int cmd) {
  PatchList& list = patch_list();
  switch (cmd) {
    // Steps through the colours and wraps after the last; reaching the editor's own colour ends
    // the sharing.
    case 'eq': share_colour((shared_col + 1) % nr_colours); break;
    case 'ldp':
      if (list.load()) {
        selected = -1;
        fill_patch_list();
      }
      break;
    case 'wrp': list.save(); break;
    case 'addp': {
      char line[120];
      if (!write_patch_line(line, sizeof line, "")) break;
      // The list stores just the values, so the part up to the colon is dropped.
      const char* text = std::strchr(line, ':');
      if (!list.add("NEW", text ? text + 1 : line)) break;
      selected = list.last;
      fill_patch_list();
      // Scrolls to the new entry at the end. With 10 entries and height 90 the offset is 140 - 90
      // = 50; a list that fits gives a negative number, raised to 0.
      patch_radio->set_y_off(imax(0, (list.last + 1) * 14 - patch_radio->height));
      break;
    }
    case 'modp': {
      if (selected < 0 || selected > list.last) break;
      char text[101];
      // The entry is overwritten only if the text could be written in full form; otherwise it
      // keeps its old patch.
      if (patch().write_text(text, sizeof text)) std::strcpy(list.entries[selected].patch, text);
      break;
    }
    default: alert("button_cmd: %d", cmd);
  }
}

// A patch text that can't be parsed leaves widgets and selection as they were.
void MSynthEditor::patch_select(int entry) {
  PatchList& list = patch_list();
  if (entry < 0 || entry > list.last) return;
  MSynthPatch p = patch();
  if (!p.parse(colour, list.entries[entry].patch)) return;
  apply_patch(p, true);
  selected = entry;
  if (entry <= patch_radio->buts.lst_ind) patch_radio->set_rbutnr(entry, 0, true);
  // The commands fired by apply_patch() don't draw, so all curves are redrawn here, EG1 before EG2
  // for the time scale.
  draw_eg(1);
  draw_eg(2);
  for (int n = 1; n <= 4; ++n) draw_wave(n);
}

void draw_live_filter(int tag, int col) {
  if (MSynthEditor* ed = editor_of(col)) ed->draw_live_filter(tag);
}

// Returns true for its own tags even if the editor is gone or param is out of range, so the caller
// sees the event as handled.
bool msynth_uev(int tag, int col, int param) {
  MSynthEditor* ed = editor_of(col);
  switch (tag) {
    case 'dr66':
      if (ed && param >= 0 && param < msynth_sliders) ed->sliders[param]->draw();
      return true;
    case 'dr67':
      if (ed && param >= 0 && param < 5) ed->choices[param]->draw();
      return true;
    case 'dr68':
      if (ed && param >= 0 && param < 3) ed->boxes[param]->draw();
      return true;
    case 'dr69':
      if (ed) ed->draw_eg(1), ed->draw_eg(2);
      return true;
    case 'dr70':
    case 'dr71':
    case 'dr72':
    case 'dr73':
      // The tags differ by one in their last character, so 'dr70' to 'dr73' give waves 1 to 4.
      if (ed) ed->draw_wave(tag - 'dr70' + 1);
      return true;
    case 'vcfd':
    case 'clvd':
      if (ed) ed->draw_live_filter(tag);
      return true;
    default: return false;
  }
}

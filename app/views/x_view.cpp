/*
 * Puts the score views on the screen with X windows and turns window events into calls on the
 * views. Events come in with an Id whose tag tells the kind of window and whose second number
 * tells the view; the callbacks find the view through the registry and call it. The view answers
 * by filling its drawing list, which XViewHost::execute paints step by step. The window classes
 * build the windows, hand them to their host, connect the host to the view and register the view,
 * after which events can reach it.
 */
#include "app/views/x_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include <X11/cursorfont.h>

#include "app/views/tools.h"
#include "app/views/view_registry.h"
#include "score/msg.h"
#include "score/score.h"
#include "toolkit/bgrwin.h"
#include "toolkit/button.h"
#include "toolkit/cursor.h"
#include "toolkit/draw.h"
#include "toolkit/rbutton.h"
#include "toolkit/scrollbar.h"
#include "toolkit/textwin.h"
#include "toolkit/xpm.h"
#include "toolkit/xwindows.h"

namespace {
constexpr int s_notes = static_cast<int>(Surface::notes);
constexpr int s_measure = static_cast<int>(Surface::measure);
constexpr int s_signs = static_cast<int>(Surface::signs);
constexpr int s_info = static_cast<int>(Surface::info);
constexpr int s_name = static_cast<int>(Surface::name);

// X takes 16-bit coordinates, and XSegment stores shorts; a larger value would wrap round and draw
// a stray line, so execute leaves such shapes out.
bool fits(DPoint p) { return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767; }

const PixmapMask& sign_pixmap(bool sharp) {
  static const char* const sharp_xpm[] = {"5 6 2 1", "# c #000000", ". c #ffffff",
                                          "..#.#", "#####", ".#.#.", ".#.#.", "#####", "#.#.."};
  static const char* const flat_xpm[] = {"5 6 2 1", "# c #000000", ". c #ffffff",
                                         ".#...", ".#...", ".###.", ".#..#", ".#.#.", ".##.."};
  // Read at the first call and then kept, so nothing is read before there is a sign to draw.
  static PixmapMask s = read_xpm(sharp_xpm), f = read_xpm(flat_xpm);
  return sharp ? s : f;
}

// Gives null for an unknown tag. The music view is single, so id2 counts just for the score views.
ScoreViewBase* base_of(int id1, int id2) {
  if (id1 == 'scv' || id1 == 'scmn') return score_view(id2);
  if (id1 == 'muv' || id1 == 'mmnr' || id1 == 'minf') return music_view();
  return nullptr;
}

void score_scroll(int, int id2, int value, int, bool repeating) {
  if (ScoreView* v = score_view(id2)) v->scroll_cmd(value, repeating);
}
void music_scroll(int, int, int value, int, bool repeating) {
  if (MusicView* v = music_view()) v->scroll_cmd(value, repeating);
}
void zoom_box(int, int id2, bool on) {
  if (ScoreView* v = score_view(id2)) v->zoom_cmd(on);
}
void display_radio(int, int id2, int nr, int) {
  if (ScoreView* v = score_view(id2)) v->display_cmd(nr);
}
void signs_expose(int, int id2) {
  if (ScoreView* v = score_view(id2)) {
    v->draw_signs();
    v->flush();
  }
}
void name_expose(int, int id2) {
  // Null means: draw the name that the view remembers.
  if (ScoreView* v = score_view(id2)) v->show_chord_name(nullptr);
}
}  // namespace

unsigned long XViewHost::pixel(uint32_t rgb) {
  // Each colour is worked out once and then looked up. The name needs exactly 8 bytes: '#', six
  // digits and the end; the mask keeps it to six digits.
  auto it = pixels_.find(rgb);
  if (it != pixels_.end()) return it->second;
  char name[8];
  std::snprintf(name, sizeof name, "#%06X", rgb & 0xFFFFFF);
  unsigned long p = calc_color(name);
  pixels_.emplace(rgb, p);
  return p;
}

XftColor* XViewHost::xft(uint32_t rgb) {
  // Black uses the toolkit's ready colour and does not enter the map.
  if (rgb == 0) return xft_black;
  auto it = xft_.find(rgb);
  if (it != xft_.end()) return it->second;
  XftColor* c = xft_color((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
  xft_.emplace(rgb, c);
  return c;
}

void XViewHost::execute(const DrawList& dl) {
  std::vector<XSegment> segs;
  for (const DrawStep& s : dl.steps) {
    int si = static_cast<int>(s.surf);
    BgrWin* w = surf[si];
    // A view need not have every surface: a score view has no info strip, the music view no signs
    // or name. Steps for a missing one are skipped.
    if (!w) continue;
    Window win = w->win;
    switch (s.kind) {
      case Step::line:
        if (!fits(s.a0) || !fits(s.a1)) break;
        set_width_color(s.width, pixel(s.rgb));
        if (s.rgb2 != no_rgb2) set_dashed(nullptr, true, pixel(s.rgb2));
        XDrawLine(dpy, win, gc, s.a0.x, s.a0.y, s.a1.x, s.a1.y);
        // The graphics context is shared by the drawing calls, so dashing is switched off again or
        // the next line would be dashed too.
        if (s.rgb2 != no_rgb2) set_dashed(nullptr, false, 0);
        break;
      case Step::segments:
        segs.clear();
        // The step names a slice of the list's segments. One that does not fit is dropped by
        // itself, and the others still go out in one request.
        for (int i = s.first; i < s.first + s.count; ++i) {
          const DSeg& g = dl.segs[i];
          if (!fits(g.a) || !fits(g.b)) continue;
          segs.push_back({static_cast<short>(g.a.x), static_cast<short>(g.a.y), static_cast<short>(g.b.x),
                          static_cast<short>(g.b.y)});
        }
        set_width_color(s.width, pixel(s.rgb));
        if (!segs.empty()) XDrawSegments(dpy, win, gc, segs.data(), static_cast<int>(segs.size()));
        break;
      case Step::fill_rect:
        // For a rectangle a1 holds width and height, not a corner, so just a0 is tested.
        if (fits(s.a0)) fill_color_rect(win, pixel(s.rgb), Rect(s.a0.x, s.a0.y, s.a1.x, s.a1.y));
        break;
      case Step::fill_tri:
        if (fits(s.a0) && fits(s.a1) && fits(s.a2))
          fill_color_triangle(win, pixel(s.rgb), Point(s.a0.x, s.a0.y), Point(s.a1.x, s.a1.y),
                              Point(s.a2.x, s.a2.y));
        break;
      case Step::clear:
        XClearWindow(dpy, win);
        break;
      case Step::text:
        if (fits(s.a0) && w->xft) {
          const char* t = dl.texts[s.first].c_str();
          // Here first is the index of the text, and count 1 asks for centring. A text wider than
          // the window starts at x 2, so its beginning stays readable.
          int x = s.count == 1 ? std::max(2, (w->width - text_width(t)) / 2) : s.a0.x;
          xft_draw_string(w->xft, xft(s.rgb), Point(x, s.a0.y), t);
        }
        break;
      case Step::sharp_sign:
      case Step::flat_sign: {
        const PixmapMask& pm = sign_pixmap(s.kind == Step::sharp_sign);
        if (pm.pm) copy_pixmap_masked(win, Point(s.a0.x, s.a0.y), pm.pm, pm.mask, 5, 6);
        break;
      }
      case Step::map:
        // The width field carries the on/off flag. redraw asks for the same state again and again,
        // so the window is touched just when it changes.
        if (shown[si] != (s.width != 0)) {
          shown[si] = s.width != 0;
          if (shown[si]) w->map();
          else w->unmap();
        }
        break;
      case Step::shift:
        // count is the distance in pixels, negative to the left.
        w->shift_x(s.count);
        break;
    }
  }
}

void XViewHost::set_scroll(int range, int value) {
  if (!scroll) return;
  scroll->set_range(range);
  scroll->set_xpos(value);
}

void XViewHost::set_arrow_step(int step) {
  if (scroll) scroll->arrow_step = step;
}

void XViewHost::set_name(const char* text) {
  if (!name_label) return;
  name_label->reset();
  name_label->add_line(text, xft_black);
  name_label->draw();  // reset cleared it: a tune chosen later shows at once
}

void XViewHost::set_group(int group) {
  if (group_radio) group_radio->set_rbutnr(group, 0, true);
}

void XViewHost::set_cursor(ViewCursor c) {
  BgrWin* w = surf[s_notes];
  if (!w) return;
  Cursor cur = c == ViewCursor::porta_note ? note_cursor : c == ViewCursor::porta_other ? other_cursor : normal_cursor;
  // Until the application's cursors are given, X's own shapes stand in.
  if (cur) ::set_cursor(w->win, cur);
  else if (c == ViewCursor::normal) undefine_cursor(w->win);
  else set_font_cursor(w->win, c == ViewCursor::porta_note ? XC_dotbox : XC_crosshair);
}

void view_mouse_down(int id1, int id2, int x, int y, int button) {
  if (id1 == 'scv') {
    if (ScoreView* v = score_view(id2)) v->mouse_down(x, y, button);
  } else if (id1 == 'muv') {
    if (MusicView* v = music_view()) v->mouse_down(x, y, button);
  } else if (id1 == 'scmn' || id1 == 'mmnr') {
    // A strip passes x alone: where in its height the click falls does not matter.
    if (ScoreViewBase* v = base_of(id1, id2)) v->set_mark(x, button);
  } else {
    report("mouse_down: unk sender");
  }
}

void view_mouse_moved(int id1, int id2, int x, int y, int) {
  if (id1 == 'scv') {
    if (ScoreView* v = score_view(id2)) v->mouse_moved(x, y);
  } else {
    // The music view's note window is built without a motion callback, so its tag is not expected
    // here.
    report("mouse_moved: unk sender");
  }
}

void view_mouse_up(int id1, int id2, int x, int y, int) {
  if (id1 == 'scv') {
    if (ScoreView* v = score_view(id2)) v->mouse_up(x, y);
  } else if (id1 == 'muv') {
    if (MusicView* v = music_view()) v->mouse_up();
  } else {
    report("mouse_up: unk sender");
  }
}

void view_expose(int id1, int id2) {
  ScoreViewBase* v = base_of(id1, id2);
  // The music view's measure strip is painted by the redraw for its note window, so its own expose
  // does nothing.
  if (!v || id1 == 'mmnr') return;
  if (id1 == 'minf') {
    static_cast<MusicView*>(v)->draw_info();
    v->flush();
    return;
  }
  // The note area follows the window's width.
  if (auto* h = static_cast<XViewHost*>(v->host); h && h->surf[s_notes]) v->area_width = h->surf[s_notes]->width;
  v->scroll_range();
  // Nothing is cleared: X has already filled the exposed parts with the background.
  v->redraw(false, 0);
}

void music_display_cmd(int, int, int nr, int) {
  if (MusicView* v = music_view()) v->display_cmd(nr);
}

void meter_cmd(int, int, int pos, int, char** text, bool release) {
  constexpr int text_len = 12;
  // The buffer is made at the first call and reused through the caller's pointer. Twelve bytes
  // hold the longest 32-bit number, 11 characters and the end. If there is no memory the text is
  // left out, but the release still counts.
  if (!*text) *text = static_cast<char*>(std::calloc(text_len, 1));
  if (*text) std::snprintf(*text, text_len, "%d", meter_shown(pos));
  if (release) meter_release(pos);
}

// The view gets the height of the note window, h - 20. The Ids carry nr as second number, which is
// how score_scroll, zoom_box and the other callbacks reach this view.
XScoreView::XScoreView(Window parent, Rect r, int nr) : view(nr, 240, r.height - 20) {
  int x = r.x, y = r.y, w = r.width, h = r.height;
  measure = new BgrWin(parent, Rect(x + 14, y, 240, 12), 2, view_expose, view_mouse_down, nullptr, nullptr,
                       calc_color("#F0F0F0"), Id('scmn', nr));
  notes = new BgrWin(parent, Rect(x + 14, y + 12, 240, h - 20), 2, view_expose, view_mouse_down,
                     view_mouse_moved, view_mouse_up, col_white, Id('scv', nr));
  signs = new BgrWin(parent, Rect(x, y + 12, 13, h - 20), 0, signs_expose, calc_color("#F0F0F0"), 0, Id(0, nr));
  // A child of the note window, so it lies over the notes. It starts unmapped, and redraw maps it
  // in the keys mode once chord_mode has set the flag.
  name_strip = new BgrWin(notes->win, Rect(20, h - 35, 200, 14), 1, name_expose, calc_color("#EEE8CD"), 0,
                          Id(0, nr));
  name_strip->unmap();
  scroll = new HScrollbar(parent, Rect(x + 14, y + h - 7, 240, 0), Style(1, 0, 0), 2, 250, score_scroll,
                          Id(0, nr));
  scroll->arrow_step = 6;
  side = new BgrWin(parent, Rect(x + 255, y, w - 254, h + 1), 1, nullptr, calc_color("#CDBA96"), 0, Id(0, nr));
  name_label = new TextWin(side->win, Rect(2, 2, w - 260, 0), 0, 1, Id(0, nr));
  zoom = new CheckBox(side->win, Rect(2, 42, 0, 0), 0, calc_color("#CDBA96"), "zoom", zoom_box, Id(0, nr));
  repeat = new CheckBox(side->win, Rect(2, 59, 0, 0), 0, calc_color("#CDBA96"), "repeat", nullptr, Id(0, nr));
  play_1col = new CheckBox(side->win, Rect(2, 76, 0, 0), 0, calc_color("#CDBA96"), "play 1 color", nullptr,
                           Id(0, nr));
  display = new RButWin(side, Rect(2, 110, w - 260, 56), 0, "display", false, display_radio, col_white, Id(0, nr));
  // The order must match score_modes in display_cmd, as the button's number is its index there.
  for (const char* t : {"instruments", "timing", "accidentals", "white keys"}) display->add_rbut(t, xft_black);
  display->set_rbutnr(0, false, false);
  host.surf[s_notes] = notes;
  host.surf[s_measure] = measure;
  host.surf[s_signs] = signs;
  host.surf[s_name] = name_strip;
  host.scroll = scroll;
  host.name_label = name_label;
  // The view keeps a pointer to this object's host, and the registry one to its view, so the
  // object must stay where it is.
  view.host = &host;
  // Uses view_nr rather than nr: the view's constructor has already brought it into 0..1, so the
  // slot exists.
  score_views[view.view_nr] = &view;
  link_views();
}

// The heights add up from the top: 12 for the measures, h - 70 for the notes, then the scrollbar
// at h - 57 and the info strip at h - 48. A change to one moves the others.
XMusicView::XMusicView(Window parent, Rect r) : view(r.width, r.height - 70) {
  int x = r.x, y = r.y, w = r.width, h = r.height;
  measure = new BgrWin(parent, Rect(x, y, w, 12), 0, view_expose, view_mouse_down, nullptr, nullptr,
                       calc_color("#F0F0F0"), Id('mmnr'));
  notes = new BgrWin(parent, Rect(x, y + 12, w, h - 70), 0, view_expose, view_mouse_down, nullptr,
                     view_mouse_up, col_white, Id('muv'));
  scroll = new HScrollbar(parent, Rect(x, y + h - 57, w, 8), Style(1, 0, 0), 0, w, music_scroll, Id(0));
  scroll->arrow_step = 6;
  info = new BgrWin(parent, Rect(x, y + h - 48, w, 50), 0, view_expose, calc_color("#F0F0F0"), 0, Id('minf'));
  host.surf[s_notes] = notes;
  host.surf[s_measure] = measure;
  host.surf[s_info] = info;
  host.scroll = scroll;
  view.host = &host;
  the_music_view = &view;
}

void XScoreView::chord_mode(const char* name) {
  // Button 3 is the fourth, "white keys"; it keeps its mode and gets a new label.
  if (RButton* rb = display->nr2rb(3)) display->re_label(rb, "chord, scale");
  // The flag alone maps nothing: the strip appears at the next redraw in the keys mode, and the
  // remembered name is painted when it is exposed.
  view.name_strip_flag = true;
  view.show_chord_name(name);
}

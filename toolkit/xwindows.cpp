/*
 * Opens the X display, fills the global colours, fonts, atoms and GCs, and measures and draws text
 * with them. init_xwindows has to run first, on the thread that is to be the GUI thread, because
 * the helpers read the globals it sets. It raises open_flag as its last step, so display_open
 * tells other threads that the set is complete. A colour that cannot be allocated becomes black
 * with an alert, while a missing display or font goes to err.
 */
#include "toolkit/xwindows.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "toolkit/alert.h"
#include "toolkit/intops.h"
#include "toolkit/loop.h"
#include "toolkit/wake.h"

#include <X11/XKBlib.h>

Display* dpy = nullptr;
int screen = 0;
Visual* vis = nullptr;
Colormap cmap = 0;
Window root_window = 0;
int root_depth = 24;
GC gc = nullptr, mask_gc = nullptr;

unsigned long col_black, col_white, col_grey, col_rbutwin_bg, col_pale[2], col_pink, col_blue,
    col_red, col_border, col_bg, col_active, col_cream, col_knob, col_track, col_menu_hilite,
    col_thumb, col_arrow;

namespace {
unsigned long schemes[4][5];
std::atomic<bool> open_flag{false};
pthread_t gui_thread;
}  // namespace

unsigned long *scheme_cyan = nullptr, *scheme_grey = nullptr, *scheme_green = nullptr,
              *scheme_beige = nullptr;

XftColor *xft_white, *xft_black, *xft_blue, *xft_red;
cairo_pattern_t *cai_white, *cai_black, *cai_blue, *cai_red, *cai_grey;
Atom WM_DELETE_WINDOW, WM_PROTOCOLS, CLIPBOARD;

int font_size = 10;
XftFont *font_normal, *font_bold, *font_small, *font_mono;
int char_width = 7;

bool display_open() { return open_flag.load(std::memory_order_acquire); }
// The flag is tested first because gui_thread holds no thread until init_xwindows stores it;
// during init_xwindows the answer is still false.
bool on_gui_thread() { return display_open() && pthread_equal(pthread_self(), gui_thread); }

unsigned long calc_color(const char* name) {
  if (!dpy) err("calc_color: display = 0");
  XColor exact, screen_col;
  if (!XAllocNamedColor(dpy, cmap, name, &screen_col, &exact)) {
    alert("calc_color: cannot allocate colour %s, black used", name);
    return BlackPixel(dpy, screen);
  }
  return screen_col.pixel;
}

// Components are 0..255 and scaled by 256, so 255 becomes 65280. The XftColor is allocated here
// and passes to the caller.
XftColor* xft_color(int r, int g, int b) {
  XRenderColor rc;
  rc.red = static_cast<unsigned short>(r * 256);
  rc.green = static_cast<unsigned short>(g * 256);
  rc.blue = static_cast<unsigned short>(b * 256);
  rc.alpha = 0xffff;
  auto* col = new XftColor;
  if (!XftColorAllocValue(dpy, vis, cmap, &rc, col)) {
    alert("xft_color: cannot allocate colour %d,%d,%d", r, g, b);
    // Both the pixel and the render colour are filled in, so the result is usable black even after
    // a failed allocation.
    col->pixel = BlackPixel(dpy, screen);
    col->color = XRenderColor{0, 0, 0, 0xffff};
  }
  return col;
}

void say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  print_line("say: ", fmt, ap);
  va_end(ap);
}

// Any style other than 1 or 2 gets the normal font.
XftFont* font_of_style(int style) {
  return style == 1 ? font_bold : style == 2 ? font_small : font_normal;
}

namespace {
// Returns the pen advance, not the width of the ink, so the results for consecutive pieces can be
// added up.
int advance(XftFont* font, const char* text, int n) {
  XGlyphInfo gi;
  XftTextExtents8(dpy, font, reinterpret_cast<const FcChar8*>(text), n, &gi);
  return gi.xOff;
}

// strlen that stops looking after max characters.
int bounded_len(const char* text, int max) {
  const void* nul = std::memchr(text, 0, static_cast<size_t>(max));
  return nul ? static_cast<int>(static_cast<const char*>(nul) - text) : max;
}
}  // namespace

// Counts the characters needed to reach avail pixels, including the one that crosses the edge, so
// a partly visible glyph is still drawn. With 7 pixels per character and avail 100, the first
// chunk of 64 is too wide, and the single steps stop at 105 pixels and return 15.
int shown_chars(XftFont* font, const char* text, int n, int avail) {
  if (!text || !font || avail <= 0) return 0;
  n = imin(n, text_chars_max);
  // xOff is a 16-bit short, so a long text measured in one call could wrap; chunks summed in an
  // int do not have that limit.
  constexpr int chunk = 64;
  int w = 0;
  for (int i = 0; i < n; i += chunk) {
    int k = imin(chunk, n - i);
    int cw = advance(font, text + i, k);
    if (w + cw < avail) {
      w += cw;
      continue;
    }
    for (int j = 0; j < k; ++j) {  // the edge lies in this chunk
      w += advance(font, text + i + j, 1);
      if (w >= avail) return i + j + 1;
    }
  }
  return n;
}

// The text is cut where it reaches text_px_max and only that part is measured, so a very long text
// reports the width of the cut part. Null text or font gives 0.
int text_width(const char* text, XftFont* font) {
  if (!text || !font) return 0;
  return advance(font, text, shown_chars(font, text, bounded_len(text, text_chars_max), text_px_max));
}

int text_width(const char* text) { return text_width(text, font_normal); }

// right is a window coordinate, not a width: from x 20 with right 100, 80 pixels are left. Text
// starting at or beyond right draws nothing.
void xft_draw_string(XftDraw* xft, XftColor* col, Point pt, const char* text, int style, int right) {
  if (!text || !xft) return;
  XftFont* font = font_of_style(style);
  int n = shown_chars(font, text, bounded_len(text, text_chars_max), right - pt.x);
  if (n > 0) XftDrawString8(xft, col, font, pt.x, pt.y, reinterpret_cast<const FcChar8*>(text), n);
}

namespace {
// Xlib reports errors asynchronously, so the stack at the abort may belong to a later call than
// the request that failed.
int x_error_handler(Display* d, XErrorEvent* ev) {
  char text[100];
  XGetErrorText(d, ev->error_code, text, sizeof text);
  std::printf("X_sig_handler: X error nr %d: %s\n", ev->error_code, text);
  std::fflush(stdout);
  std::abort();
}

// Runs when the connection to the server is lost. Xlib does not expect this handler to return, so
// the program ends here, with status 0.
int x_io_error_handler(Display*) {
  std::puts("Goodbye!");
  std::fflush(stdout);
  std::exit(0);
}

// pattern must hold one %d, which takes the size; the finished name is cut at 59 characters.
XftFont* open_font(const char* pattern, int size) {
  char name[60];
  std::snprintf(name, sizeof name, pattern, size);
  XftFont* f = XftFontOpenName(dpy, screen, name);
  if (!f) err("font %s not found", name);
  return f;
}

cairo_pattern_t* cai_rgb(double r, double g, double b) {
  return cairo_pattern_create_rgb(r, g, b);
}
}  // namespace

void init_xwindows() {
  // Has to come before any other Xlib call, or Xlib's locking is not set up for use from several
  // threads.
  if (!XInitThreads()) err("X threads");
  const char* name = std::getenv("DISPLAY");
  if (!name) err("display?");
  dpy = XOpenDisplay(name);
  if (!dpy) err("cannot open display \"%s\"", name);
  gui_thread = pthread_self();
  screen = DefaultScreen(dpy);
  vis = DefaultVisual(dpy, screen);
  cmap = DefaultColormap(dpy, screen);
  root_window = RootWindow(dpy, screen);
  root_depth = DefaultDepth(dpy, screen);

  col_black = BlackPixel(dpy, screen);
  col_white = WhitePixel(dpy, screen);
  col_grey = calc_color("#C0C0C0");
  col_rbutwin_bg = calc_color("#F0F0F0");
  col_pale[0] = calc_color("#E2E2E2");
  col_pink = calc_color("#FFC6BE");

  xft_white = xft_color(255, 255, 255);
  xft_black = xft_color(0, 0, 0);
  xft_blue = xft_color(0, 0, 255);
  xft_red = xft_color(255, 0, 0);
  // The pixels are reused, so X drawing and Xft text share the same blue and red.
  col_blue = xft_blue->pixel;
  col_red = xft_red->pixel;

  static const char* scheme_names[4][5] = {
      {"#F0FFFF", "#D7F7FF", "#C0F0FF", "#B0E0E7", "#A0D0E0"},
      {"#FFFFFF", "#F0F0F0", "#E0E0E0", "#D0D0D0", "#C7C7C7"},
      {"#E0FFE0", "#B7F0B7", "#B0E0B0", "#84D084", "#77C077"},
      {"#FFF0D7", "#EEE8CD", "#E0E0C0", "#D0D0B0", "#C0C0A0"}};
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 5; ++i) schemes[s][i] = calc_color(scheme_names[s][i]);
  // The scheme pointers refer to rows of the static table, so they stay valid for the whole run
  // and nobody frees them.
  scheme_cyan = schemes[0];
  scheme_grey = schemes[1];
  scheme_green = schemes[2];
  scheme_beige = schemes[3];

  col_border = calc_color("#707070");
  col_bg = calc_color("#CDBA96");
  col_cream = calc_color("#EEE8CD");
  col_knob = calc_color("#FF7D7D");
  col_track = calc_color("#B0B0B0");
  col_active = calc_color("#E7E760");
  col_menu_hilite = calc_color("#6495ED");
  col_thumb = calc_color("#03ABFF");
  col_arrow = calc_color("#C0FFFF");
  col_pale[1] = calc_color("#E2E2E2");

  cai_white = cai_rgb(1, 1, 1);
  cai_black = cai_rgb(0, 0, 0);
  cai_blue = cai_rgb(0, 0, 1);
  cai_red = cai_rgb(1, 0, 0);
  cai_grey = cai_rgb(0.2734375, 0.2734375, 0.2734375);

  WM_DELETE_WINDOW = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  WM_PROTOCOLS = XInternAtom(dpy, "WM_PROTOCOLS", False);
  CLIPBOARD = XInternAtom(dpy, "CLIPBOARD", False);

  install_sigint_handler();
  // Both handlers apply to the whole process, not just to this display.
  XSetErrorHandler(x_error_handler);
  XSetIOErrorHandler(x_io_error_handler);

  // The layout is in pixels: the fonts have the pixel sizes of a 75 dpi
  // screen whatever the screen's resolution.
  font_normal = open_font("FreeSans-%d:dpi=75", font_size);
  font_bold = open_font("FreeSans-%d:bold:dpi=75", font_size);
  // With font_size 10 this is size 8 and the monospace font size 9; changing font_size after this
  // point does not affect the opened fonts.
  font_small = open_font("FreeSans-%d:dpi=75", font_size - 2);
  font_mono = open_font("Monospace-%d:dpi=75", font_size - 1);
  XGlyphInfo gi;
  XftTextExtents8(dpy, font_mono, reinterpret_cast<const FcChar8*>(" "), 1, &gi);
  // Kept at 1 or more, so dividing by char_width stays defined.
  char_width = gi.xOff > 0 ? gi.xOff : 1;

  XGCValues gv;
  // Without this, copies made with these GCs would send GraphicsExpose or NoExpose events.
  gv.graphics_exposures = False;
  gc = XCreateGC(dpy, root_window, GCGraphicsExposures, &gv);
  mask_gc = XCreateGC(dpy, root_window, GCGraphicsExposures, &gv);
  // Held keys report one press and one release.
  Bool supported;
  XkbSetDetectableAutoRepeat(dpy, True, &supported);
  // The release store pairs with the acquire load in display_open: a thread that sees true also
  // sees everything written above. Keep it last.
  open_flag.store(true, std::memory_order_release);
}

// Fontconfig and Xft keep their caches for the whole run; leak checkers of
// sanitizer builds are told so.
extern "C" const char* __lsan_default_suppressions() {
  // The LeakSanitizer runtime looks this function up by name, which is why it needs C linkage.
  return "leak:libfontconfig\nleak:libXft\nleak:libX11\n";
}

/*
 * Records each inked string on its way to Xft, then compares the records with the live window tree
 * to find labels that are cut, covered or overlapping. The linker sends XftDrawString8 calls to
 * the wrapper here, which stores a DrawnText in one process-wide list under texts_mutex and passes
 * the call on. faults_after_redraw() runs the whole cycle: it clears the list, exposes the
 * windows, lets the toolkit draw and hands over to label_faults(). That function takes a snapshot
 * of the tree with collect() and groups the texts by window before it measures them.
 */
#include "tests/support/drawn_text.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "tests/support/xserver.h"

// With --wrap the linker binds this name to the real Xft function; calling XftDrawString8 from the
// wrapper would come back to the wrapper.
extern "C" void __real_XftDrawString8(XftDraw* draw, const XftColor* color, XftFont* pub, int x, int y,
                                      const FcChar8* string, int len);

namespace {
std::mutex texts_mutex;
std::vector<DrawnText>& texts() {
  static std::vector<DrawnText> t;
  return t;
}

// A window as collect() found it: its origin in root coordinates, its inner size, and only those
// direct children that are viewable.
struct WinInfo {
  bool viewable = false;
  int root_x = 0, root_y = 0, width = 0, height = 0;
  struct Child {
    Window win;
    int x, y, w, h;  // outer rectangle (border included) in the parent
  };
  std::vector<Child> children;
};

void collect(Display* d, Window w, std::map<Window, WinInfo>& out) {
  // The reference stays valid while the recursion adds windows, because std::map does not move its
  // elements.
  WinInfo& info = out[w];
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return;
  info.viewable = a.map_state == IsViewable;
  info.width = a.width;
  info.height = a.height;
  Window child_ret;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &info.root_x, &info.root_y, &child_ret);
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes ka;
    // X reports the size without the border, so both sides are added: a width of 100 with a border
    // of 1 covers 102 pixels.
    if (XGetWindowAttributes(d, kids[i], &ka) && ka.map_state == IsViewable)
      info.children.push_back(
          {kids[i], ka.x, ka.y, ka.width + 2 * ka.border_width, ka.height + 2 * ka.border_width});
    collect(d, kids[i], out);
  }
  if (kids) XFree(kids);
}

// Boxes that only touch do not meet: with l1 = 0, w1 = 10 and l2 = 10, the test l2 < l1 + w1 is 10
// < 10, which is false.
bool meet(int l1, int t1, int w1, int h1, int l2, int t2, int w2, int h2) {
  return l1 < l2 + w2 && l2 < l1 + w1 && t1 < t2 + h2 && t2 < t1 + h1;
}

std::string where(const DrawnText& t, const WinInfo& w) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "'%s' at (%d,%d) in the window at (%d,%d) of %dx%d", t.text.c_str(), t.x, t.y,
                w.root_x, w.root_y, w.width, w.height);
  return buf;
}
}  // namespace

extern "C" void __wrap_XftDrawString8(XftDraw* draw, const XftColor* color, XftFont* pub, int x, int y,
                                      const FcChar8* string, int len) {
  if (draw && pub && string && len > 0) {
    XGlyphInfo gi;
    XftTextExtents8(XftDrawDisplay(draw), pub, string, len, &gi);
    if (gi.width > 0) {
      // gi.x and gi.y run from the ink's top left corner to the pen, hence the subtraction: pen x
      // 10 with gi.x 1 puts the ink's left edge at 9.
      DrawnText t{XftDrawDrawable(draw), std::string(reinterpret_cast<const char*>(string), size_t(len)), x, y,
                  gi.xOff, x - gi.x, y - gi.y, gi.width, gi.height};
      std::lock_guard<std::mutex> lock(texts_mutex);
      texts().push_back(std::move(t));
    }
  }
  __real_XftDrawString8(draw, color, pub, x, y, string, len);
}

std::vector<DrawnText> drawn_texts() {
  std::lock_guard<std::mutex> lock(texts_mutex);
  std::vector<DrawnText> out;
  // A text redrawn in the same place is kept once; otherwise label_faults() would report it as
  // overlapping itself.
  std::set<std::tuple<Window, std::string, int, int>> seen;
  for (const DrawnText& t : texts())
    if (seen.insert({t.win, t.text, t.x, t.y}).second) out.push_back(t);
  return out;
}

void clear_drawn_texts() {
  std::lock_guard<std::mutex> lock(texts_mutex);
  texts().clear();
}

void expose_tree(Display* d, Window root) {
  std::map<Window, WinInfo> wins;
  collect(d, root, wins);
  // Zero width and height make XClearArea reach the window's far edges, and True asks for the
  // Expose event that triggers the drawing.
  for (const auto& [w, info] : wins)
    if (info.viewable) XClearArea(d, w, 0, 0, 0, 0, True);
  XFlush(d);
}

std::vector<std::string> label_faults(Display* d, Window root, const FitOptions& opt) {
  XSync(d, False);
  std::map<Window, WinInfo> wins;
  collect(d, root, wins);
  std::map<Window, std::vector<DrawnText>> by_win;
  for (DrawnText& t : drawn_texts()) {
    auto it = wins.find(t.win);
    if (it == wins.end() || !it->second.viewable) continue;
    if (opt.ignored && opt.ignored(t.win)) continue;
    by_win[t.win].push_back(t);
  }
  std::vector<std::string> faults;
  for (const auto& [win, list] : by_win) {
    const WinInfo& w = wins[win];
    std::vector<const DrawnText*> shown;
    for (const DrawnText& t : list) {
      const bool scrolls = opt.scrolls && opt.scrolls(win);
      if (scrolls && (t.top + t.h <= 0 || t.top >= w.height)) continue;  // scrolled away
      shown.push_back(&t);
      char buf[120];
      // The ink may pass the advance by one pixel. With x and left 5, advance 40 and ink width 41,
      // both terms give 45, which fits a window 45 wide.
      const int right = std::max(t.x + t.advance, t.left + t.w - 1);
      if (t.left < 0 || t.x < 0 || right > w.width) {
        std::snprintf(buf, sizeof buf, ": from x %d to %d, the window is %d wide", std::min(t.x, t.left), right,
                      w.width);
        faults.push_back(where(t, w) + buf);
      }
      if (!scrolls && (t.top < 0 || t.top + t.h > w.height)) {
        std::snprintf(buf, sizeof buf, ": ink from y %d to %d, the window is %d high", t.top, t.top + t.h,
                      w.height);
        faults.push_back(where(t, w) + buf);
      }
      for (const WinInfo::Child& c : w.children)
        if (meet(t.left, t.top, t.w, t.h, c.x, c.y, c.w, c.h)) {
          std::snprintf(buf, sizeof buf, ": under the child window at (%d,%d) of %dx%d", c.x, c.y, c.w, c.h);
          faults.push_back(where(t, w) + buf);
        }
    }
    // Starting j after i reports each overlapping pair once. Texts scrolled out of view never
    // entered shown, so they cannot collide here.
    for (size_t i = 0; i < shown.size(); ++i)
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const DrawnText &a = *shown[i], &b = *shown[j];
        if (meet(a.left, a.top, a.w, a.h, b.left, b.top, b.w, b.h))
          faults.push_back(where(a, w) + " and '" + b.text + "' overlap");
      }
  }
  return faults;
}

std::vector<std::string> faults_after_redraw(Display* d, Window root, const FitOptions& opt) {
  // Drawing still pending is finished first, so that clearing the list removes it and only the
  // fresh redraw is judged.
  pump();
  clear_drawn_texts();
  expose_tree(d, root);
  pump_for(100);
  return label_faults(d, root, opt);
}

std::string fault_text(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += f + "\n";
  return s;
}

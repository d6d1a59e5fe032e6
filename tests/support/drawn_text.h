// Every text the toolkit draws, as it reaches Xft, with its ink box, and a
// check that each text fits its window and stays clear of the other texts
// and of the child windows drawn over it. Programs that use it link with
// -Wl,--wrap=XftDrawString8 (the lirn_drawn_text library sets it).
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

struct DrawnText {
  Window win;
  std::string text;
  int x, y;             // the pen position given
  int advance;          // the text's width
  int left, top, w, h;  // ink box in the window
};

// Texts drawn since the last clear, each (window, text, place) once.
std::vector<DrawnText> drawn_texts();
void clear_drawn_texts();

// Asks every window under root (itself included) to draw itself again, as an
// exposure does.
void expose_tree(Display* d, Window root);

struct FitOptions {
  // Windows whose rows scroll: a text cut by their top or bottom edge is no fault.
  std::function<bool(Window)> scrolls;
  // Windows whose texts are not checked (an editor's lines run past its edge by design).
  std::function<bool(Window)> ignored;
};

// Faults among the texts drawn, one line each; empty when every text fits:
// its width and its ink lie inside its window (a glyph may reach one pixel
// past the text's width), it meets no other text of the window and no child
// window over it. Only texts in windows under root (itself included) count.
std::vector<std::string> label_faults(Display* d, Window root, const FitOptions& opt = {});

// Everything under root drawn afresh (the toolkit's loop pumped), then the
// faults of what was drawn.
std::vector<std::string> faults_after_redraw(Display* d, Window root, const FitOptions& opt = {});
// The faults one a line, for a test's failure message.
std::string fault_text(const std::vector<std::string>& faults);

// The oscilloscope of the main window: a 128-pixel drawing area, a side panel
// with the "scale" slider, and the ring the audio threads feed.
#pragma once

#include <X11/Xlib.h>

#include "app/window/scope_ring.h"
#include "toolkit/types.h"

struct BgrWin;
struct VSlider;

struct Scope {
  ScopeRing ring;
  BgrWin* graph = nullptr;
  BgrWin* backgr = nullptr;
  VSlider* scale = nullptr;

  explicit Scope(Rect r);
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  void add_sample(int value) { ring.push(value); }  // any audio thread
  void set_scale();  // from the slider
  void reset();      // a play start
  void draw();       // on 'scop'
  void redraw();     // expose

 private:
  void lines(const ScopeRing::Draw& d);
  XPoint xpts[ScopeRing::size];
};

// Makes the App's scope at the main window's place, feeds it from the mixer
// and the listening threads, and draws it on 'scop'.
void make_scope();

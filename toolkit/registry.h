// Per-kind widget registries through which the dispatcher finds the owner of a window.
#pragma once

#include "toolkit/winbase.h"

// Registry numbers; their order is the order of creation and of width-change visits.
enum RegistryNr {
  reg_dialog, reg_textwin, reg_button, reg_bgr_graph, reg_bgr_backgr, reg_rbutwin, reg_hslider,
  reg_vslider, reg_hvslider, reg_hscrollbar, reg_vscrollbar, reg_editwin, reg_extrbutctrl,
  reg_checkbox, reg_subwin, reg_chmenu, reg_cmdmenu, reg_count
};

// What the dispatcher found for an X window.
struct Hit {
  RegistryNr kind;
  void* widget = nullptr;  // the registered widget
  void* part = nullptr;    // a sub-object (an ext button of a controller), or null
  int area = 0;            // 0 the widget's own window, 1 its popup
};

// Behaviour of one widget kind, installed by the kind's code (any pointer may be null).
struct WidgetKind {
  // Whether the widget (or a popup or part of it) owns win; null compares WinBase::win.
  bool (*owns)(void* widget, Window win, Hit* hit) = nullptr;
  // One X event (Expose, ButtonPress, ButtonRelease, MotionNotify, crossings) for a hit.
  void (*handle)(const Hit& hit, XEvent* ev) = nullptr;
  // Width change of the top window; null: WinBase::adjust_width.
  void (*adjust_width)(void* widget, Window parent, int delta) = nullptr;
  // Key press while the widget holds the text focus.
  void (*key)(void* widget, KeySym ks) = nullptr;
  // Pasted text for the widget's window.
  void (*paste)(void* widget, const char* text, int len) = nullptr;
  // The widget loses the text focus (its cursor is hidden).
  void (*unfocus)(void* widget) = nullptr;
  bool keeps_focus = false;  // a press on it keeps the text focus
};

// Registries live for the whole run and keep their widgets reachable.
struct WidgetList {
  int last = -1;
  int capacity;
  void** items;
  const char* name;
  WidgetKind kind;

  WidgetList(const char* name, int capacity);
  WidgetList(const WidgetList&) = delete;
  WidgetList& operator=(const WidgetList&) = delete;
  void add(void* widget);
  // Removes by swapping with the last; reports a widget that is not there.
  bool remove(void* widget);
  WinBase* at(int i) const { return static_cast<WinBase*>(items[i]); }
};

// Created on first use.
WidgetList& registry(RegistryNr nr);
void register_widget(RegistryNr nr, void* widget);
void unlist_widget(RegistryNr nr, void* widget);

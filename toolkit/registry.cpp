/*
 * Keeps one growable array of widget pointers per widget kind, together with the handlers for that
 * kind. Constructors enter their widget through register_widget and destructors take it out
 * through unlist_widget; the lists do not own what they point to.
 */
#include "toolkit/registry.h"

#include "toolkit/alert.h"
#include "toolkit/intops.h"

WidgetList::WidgetList(const char* n, int cap) : capacity(cap), name(n) {
  items = new void*[cap];
  for (int i = 0; i < cap; ++i) items[i] = nullptr;
}

void WidgetList::add(void* widget) {
  if (capacity == last + 1) items = re_alloc<void*>(items, capacity, nullptr);
  items[++last] = widget;
}

bool WidgetList::remove(void* widget) {
  for (int i = 0; i <= last; ++i) {
    if (items[i] == widget) {
      // Filling the gap with the last entry changes the order: removing A from A, B, C leaves C,
      // B.
      items[i] = items[last];
      items[last--] = nullptr;
      return true;
    }
  }
  alert("unlist_widget: widget not found");
  return false;
}

WidgetList& registry(RegistryNr nr) {
  // Indexed by RegistryNr, so these rows must stay in the order of that enum.
  static WidgetList lists[reg_count] = {
      {"DialogWin", 1},   {"TextWin", 10},    {"Button", 100},    {"BgrWin (graph)", 10},
      {"BgrWin (backgr)", 100}, {"RButWin", 100}, {"HSlider", 100}, {"VSlider", 50},
      {"HVSlider", 40},   {"HScrollbar", 20}, {"VScrollbar", 20}, {"EditWin", 5},
      {"ExtRButCtrl", 30}, {"CheckBox", 40},  {"SubWin", 20},     {"ChMenu", 10},
      {"CmdMenu", 10}};
  return lists[nr];
}

void register_widget(RegistryNr nr, void* widget) { registry(nr).add(widget); }
void unlist_widget(RegistryNr nr, void* widget) { registry(nr).remove(widget); }

// Growable lists of the toolkit: menu items and pointers.
#pragma once

#include "toolkit/types.h"

struct MenuItem {
  int nr = -1;  // index once shown
  XftColor* col = nullptr;  // null draws in xft_black
  const char* text = nullptr;
};

struct ItemList {
  int lst_ind = -1;
  int capacity = 20;
  MenuItem* items;
  ItemList();
  ~ItemList();
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  void add(const char* text, XftColor* col);
  void reset() { lst_ind = -1; }
  int count() const { return lst_ind + 1; }
};

struct PtrArray {
  int lst_ind = -1;
  int capacity = 20;
  void** buf;
  PtrArray();
  ~PtrArray();
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;
  void add(void* p);
  void* operator[](int i) const { return i >= 0 && i <= lst_ind ? buf[i] : nullptr; }
};

/*
 * Arrays that double when full; lst_ind is the last used index, so the count is lst_ind + 1.
 */
#include "toolkit/lists.h"

#include "toolkit/intops.h"

ItemList::ItemList() : items(new MenuItem[20]) {}
ItemList::~ItemList() { delete[] items; }

void ItemList::add(const char* text, XftColor* col) {
  // With capacity 20 the 21st add finds lst_ind at 19 and grows the array to 40.
  if (lst_ind + 1 == capacity) items = re_alloc(items, capacity, MenuItem());
  MenuItem& it = items[++lst_ind];
  it.nr = -1;
  it.col = col;
  // Only the pointer is stored, so the text must outlive the item.
  it.text = text;
}

PtrArray::PtrArray() : buf(new void*[20]()) {}
PtrArray::~PtrArray() { delete[] buf; }

void PtrArray::add(void* p) {
  if (lst_ind + 1 == capacity) buf = re_alloc<void*>(buf, capacity, nullptr);
  buf[++lst_ind] = p;
}

/*
 * Keeps two growing arrays: the tune names, which scores refer to by index, and the pointers to
 * the tunes, which the list owns and deletes. Removing a tune leaves its name in the table, so the
 * indices held by other scores stay valid. A tune is found by comparing the text behind its index,
 * and an unnamed one compares as "?".
 */
#include "score/scores.h"

#include <cstring>

#include "score/msg.h"
#include "score/score.h"
#include "score/score_hooks.h"

TN tn;
Scores scores;

namespace {
template <typename T>
void grow_array(T*& arr, int& cap, int last) {
  // The array is full when last is cap - 1: with cap 50 and last 49 it goes to 100 before the next
  // item is stored.
  if (last < cap - 1) return;
  T* bigger = new T[cap * 2]();
  for (int i = 0; i <= last; ++i) bigger[i] = arr[i];
  delete[] arr;
  arr = bigger;
  cap *= 2;
}

char* copy_name(const char* name) {
  char* s = new char[tune_name_max + 1];
  int n = 0;
  bool quote = false;
  for (; name && name[n] && n < tune_name_max; ++n) {
    s[n] = name[n] == '"' ? '\'' : name[n];
    quote |= name[n] == '"';
  }
  s[n] = 0;
  if (quote) report("tune name %s: double quote replaced by '", s);
  return s;
}
}  // namespace

TN::TN() : name_list(new char*[cap]()) {}
TN::~TN() {
  reset();
  delete[] name_list;
}

int TN::add(const char* name) {
  grow_array(name_list, cap, last);
  name_list[++last] = copy_name(name);
  return last;
}

void TN::replace(int ind, const char* name) {
  if (ind < 0 || ind > last) return;
  // The old text is freed before the new one is copied, so name must not point into it.
  delete[] name_list[ind];
  name_list[ind] = copy_name(name);
}

const char* TN::name(int ind) const { return ind < 0 || ind > last ? "?" : name_list[ind]; }

void TN::reset() {
  for (int i = 0; i <= last; ++i) {
    delete[] name_list[i];
    name_list[i] = nullptr;
  }
  last = -1;
}

const char* tune_name(const Score* sc) { return tn.name(sc->name_ind); }

Scores::Scores() : items(new Score*[cap]()) {}
Scores::~Scores() {
  clear();
  delete[] items;
}

void Scores::add(Score* sc) {
  grow_array(items, cap, last);
  items[++last] = sc;
}

// The first match wins. Stored names are cut to tune_name_max characters, so a longer word finds
// nothing.
Score* Scores::find(const char* name) {
  if (!name || !*name) {
    report("null name");
    return nullptr;
  }
  for (int i = 0; i <= last; ++i)
    if (std::strcmp(tune_name(items[i]), name) == 0) return items[i];
  return nullptr;
}

int Scores::get_ind(const Score* sc) {
  for (int i = 0; i <= last; ++i)
    if (items[i] == sc) return i;
  report("Scores::get_ind: sc unknown");
  return -1;
}

Score* Scores::operator[](int ind) {
  if (ind < 0 || ind > last) {
    report("Scores::[] ind=%d?", ind);
    return last >= 0 ? items[0] : nullptr;
  }
  return items[ind];
}

void Scores::remove(Score* sc) {
  int ind = get_ind(sc);
  if (ind < 0) return;
  for (int i = ind; i < last; ++i) items[i] = items[i + 1];
  items[last--] = nullptr;
  // The hook runs when the tune is off the list but not yet deleted, so it can still read sc.
  if (score_hooks.tune_removed) score_hooks.tune_removed(sc);
  delete sc;
}

void Scores::swap(int i, int j) {
  if (i < 0 || i > last || j < 0 || j > last || i == j) return;
  Score* a = items[i];
  Score* b = items[j];
  items[i] = b;
  items[j] = a;
  // The buttons stay in place: each tune takes the one at its new position.
  RButton* but_i = a->rbut;
  a->rbut = b->rbut;
  b->rbut = but_i;
  if (score_hooks.relabel_button) {
    if (b->rbut) score_hooks.relabel_button(b->rbut, tune_name(b));
    if (a->rbut) score_hooks.relabel_button(a->rbut, tune_name(a));
  }
}

// Unlike remove, this makes no tune_removed call.
void Scores::clear() {
  for (int i = 0; i <= last; ++i) {
    delete items[i];
    items[i] = nullptr;
  }
  last = -1;
}

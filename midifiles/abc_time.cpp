/*
 * Turns lengths in units into what ABC text can hold: a plain number, a cut into drawable notes,
 * or a tuplet. AbcTime::init splits nupq into a power of two and an odd cell, and the other
 * methods measure against that cell. begin and end bracket each written note and share the
 * caller's open tuplet.
 */
#include "midifiles/abc_time.h"

#include <algorithm>
#include <cstdio>

#include "midifiles/file_hooks.h"

namespace {

constexpr int allowed_lengths[] = {32, 24, 16, 14, 12, 8, 7, 6, 4, 3, 2, 1};

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

bool abc_allowed_length(int n) {
  for (int a : allowed_lengths)
    if (a == n) return true;
  return false;
}

int abc_lower_length(int n) {
  for (int a : allowed_lengths)
    if (a < n) return a;
  return 1;
}

void AbcTime::init(int meter_, int nupq_) {
  meter = meter_;
  nupq = std::max(1, nupq_);
  // nupq 12 gives cell 3 and cell_written 2: a quarter is then 12 / 3 * 2 = 8 written units of
  // 1/32.
  cell = nupq;
  while (cell % 2 == 0) cell /= 2;
  cell_written = 1;
  while (cell_written * 2 < cell) cell_written *= 2;
  meter_ok = power_of_two(meter_fraction(meter, nupq).den);
}

bool AbcTime::in_tuplet(int t, int n) const { return cell > 1 && (t % cell != 0 || n % cell != 0); }

int AbcTime::written(int t, int n) const { return in_tuplet(t, n) ? n : n / cell * cell_written; }

std::string AbcTime::length_text(int t, int n) const {
  int w = written(t, n);
  return w == 1 ? "" : std::to_string(w);
}

int AbcTime::drawable_cut(int t, int n) const {
  int w = written(t, n);
  if (abc_allowed_length(w)) return 0;
  int a = abc_lower_length(w);
  if (in_tuplet(t, n)) return a;
  // Converts back to units: with cell 3, n 15 is 10 written units, cut at 8, which is 12 units.
  if (a % cell_written == 0) return a / cell_written * cell;
  return abc_allowed_length(n) ? 0 : abc_lower_length(n);
}

// Only at the end of a measure that ends inside a cell; t, where a tuplet
// starts, is a cell's start.
int AbcTime::alone_cut(const AbcTuplet& open, int t, int n) const {
  if (!in_tuplet(t, n) || open.notes > 0 || t + n < meter || n < 2) return 0;
  int a = n - 1;
  // A first part that ends on a cell boundary would be no tuplet: cell 3, t 12, n 4 is cut at 2,
  // not 3.
  if ((t + a) % cell == 0) --a;
  return a;
}

void AbcTime::begin(std::string& text, AbcTuplet& open, int t, int n) const {
  if (!in_tuplet(t, n)) return;
  if (open.notes == 0) open.at = text.size();
  ++open.notes;
}

void AbcTime::end(std::string& text, AbcTuplet& open, int t, int n) const {
  if (open.notes == 0 || ((t + n) % cell != 0 && t + n < meter)) return;
  char mark[48];
  // The number of notes is known only now, so the mark goes in at the place begin kept.
  std::snprintf(mark, sizeof mark, "(%d:%d:%d", cell, cell_written, open.notes);
  text.insert(open.at, mark);
  open.notes = 0;
}

// A quarter lasts nupq columns of 3 thirds, a third (sample_rate/2)/tempo
// samples: 40 x tempo / nupq quarters a minute.
std::string abc_tempo(int tempo, int nupq) {
  if (tempo <= 0 || nupq <= 0) return "";
  for (int beat = 4; beat <= 256; beat *= 2) {
    long per_minute = 10L * tempo * beat;  // beats of 1/beat in nupq minutes
    if (per_minute % nupq == 0)
      return "1/" + std::to_string(beat) + "=" + std::to_string(per_minute / nupq);
  }
  // No beat divides evenly: tempo 11 with nupq 12 rounds 36.7 to 37.
  long q = (40L * tempo + nupq / 2) / nupq;
  return "1/4=" + std::to_string(std::max(1L, q));
}

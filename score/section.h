// Section: one note cell of a score, two 32-bit words of bit fields.
// Further notes of the same cell hang behind it as a chain of pool cells.
#pragma once

#include <cstdint>

// Note colours, in a namespace of their own so that they never meet the
// toolkit's pixels (col_black and others): note_colour::red.
namespace note_colour {
enum NoteColor : int { black = 0, red, blue, green, purple, brown };
}
using note_colour::NoteColor;
constexpr int nr_colours = 6;

// Cell categories.
enum : unsigned { cat_note = 0, cat_marked = 1, cat_empty = 2, cat_invalid = 3 };

constexpr int kind_tune = 0;
constexpr int kind_music = 64;

struct Section {
  // Word 0: colour 0-3, cat 4-5, sign 6-7, stacc 8, sampled 9, selected 10,
  // selected2 11, porta_dist 12-16, start_off 17-19, end_off 20-22, group 23-24,
  // porta_delta 25-30 (signed). Word 1: next_ind 0-13, src_tune 14-20.
  uint32_t w0 = cat_empty << 4;
  uint32_t w1 = 0;

  unsigned colour() const { return get(w0, 0, 4); }
  unsigned cat() const { return get(w0, 4, 2); }
  unsigned sign() const { return get(w0, 6, 2); }
  bool stacc() const { return get(w0, 8, 1); }
  bool sampled() const { return get(w0, 9, 1); }
  bool selected() const { return get(w0, 10, 1); }
  bool selected2() const { return get(w0, 11, 1); }
  unsigned porta_dist() const { return get(w0, 12, 5); }
  unsigned start_off() const { return get(w0, 17, 3); }
  unsigned end_off() const { return get(w0, 20, 3); }
  unsigned group() const { return get(w0, 23, 2); }
  int porta_delta() const { return static_cast<int>(get(w0, 25, 6) ^ 32u) - 32; }
  unsigned next_ind() const { return get(w1, 0, 14); }
  unsigned src_tune() const { return get(w1, 14, 7); }

  // Setters keep the low bits of the value that fit the field.
  void set_colour(unsigned v) { put(w0, 0, 4, v); }
  void set_cat(unsigned v) { put(w0, 4, 2, v); }
  void set_sign(unsigned v) { put(w0, 6, 2, v); }
  void set_stacc(bool v) { put(w0, 8, 1, v); }
  void set_sampled(bool v) { put(w0, 9, 1, v); }
  void set_selected(bool v) { put(w0, 10, 1, v); }
  void set_selected2(bool v) { put(w0, 11, 1, v); }
  void set_porta_dist(unsigned v) { put(w0, 12, 5, v); }
  void set_start_off(unsigned v) { put(w0, 17, 3, v); }
  void set_end_off(unsigned v) { put(w0, 20, 3, v); }
  void set_group(unsigned v) { put(w0, 23, 2, v); }
  void set_porta_delta(int v) { put(w0, 25, 6, static_cast<unsigned>(v)); }
  void set_next_ind(unsigned v) { put(w1, 0, 14, v); }
  void set_src_tune(unsigned v) { put(w1, 14, 7, v); }

  // A marked cell becomes a plain note again; others stay as they are.
  void unmark() { w0 &= ~(static_cast<uint32_t>(cat() == cat_marked) << 4); }
  bool is_note() const { return cat() == cat_note; }
  bool holds_note() const { return cat() <= cat_marked; }
  // Chain equality: same colour, sampled and group.
  bool same_kind(const Section& o) const {
    return colour() == o.colour() && sampled() == o.sampled() && group() == o.group();
  }

  Section* next() const;  // the pool cell of next_ind, null for 0
  void reset() { *this = Section(); }

  // Walks the chain from this cell: with tmpl, the first cell of the same kind;
  // otherwise (or when none is equal) a new pool cell of kind's half linked at
  // the end. Null on pool exhaustion, with nothing linked.
  Section* find_or_add(const Section* tmpl, int kind);
  // Puts note src with its chain into this cell; the old note and its chain
  // follow at the end. last gets the pool index of the last cell copied from
  // src's chain (0 when it has none). False, with nothing changed, when the
  // pool has no room.
  bool merge(const Section& src, int kind, unsigned* last = nullptr);
  // Two notes of one kind in the chain: with found, set it and change nothing;
  // without, unlink the later ones.
  void check_dupl(bool* found);

 private:
  static unsigned get(uint32_t w, int shift, int width) { return (w >> shift) & ((1u << width) - 1); }
  static void put(uint32_t& w, int shift, int width, unsigned v) {
    uint32_t mask = ((1u << width) - 1) << shift;
    w = (w & ~mask) | ((v << shift) & mask);
  }
};
static_assert(sizeof(Section) == 8, "a note cell is two words");

constexpr int pool_size = 16384;
extern Section pool_cells[pool_size];  // the note pool's cells

inline Section* Section::next() const {
  unsigned i = next_ind();
  return i ? &pool_cells[i] : nullptr;
}

// Number of cells behind first in its chain (first not counted).
int chain_len(const Section* first);
// Copies first and the cells behind it into new pool cells of kind's half;
// the index of the first copy, 0 for a null first or when the pool has no room
// (then nothing is handed out). last gets the index of the last copy.
unsigned copy_chain(const Section* first, int kind, unsigned* last = nullptr);

// Cell operations shared by the selection commands and mouse editing.
#pragma once

struct Score;
struct Section;

// The note leaves its cell: a head-only selected chain head gives way to the
// next chain note; else the cell becomes empty.
void erase_note(Section& q);
// The cell holds notes that are not all selected.
bool holds_unselected(const Section& q);
// Unlinks later notes of the chain that equal an earlier one in kind and sign.
void drop_same_notes(Section& head);

struct Transfer {
  bool copying = false;
  int group = -1;      // >= 0: every copied note takes it
  int all_sign = -1;   // >= 0: every copied note takes it
  int head_sign = -1;  // >= 0: the target cell's head takes it
};

// Moves or copies the selected note at (line, col) of src into (tline, tcol)
// of dst, which must be long enough. The target is merged before the source is
// erased, so a full pool loses nothing: false then, with nothing changed.
bool transfer(Score* src, int line, int col, Score* dst, int tline, int tcol, const Transfer& t);

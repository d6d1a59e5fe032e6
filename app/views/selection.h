// The note selection: the selected cells of one view, kept sorted.
#pragma once

#include <cstdint>
#include <vector>

struct ScoreViewBase;

struct NotePos {
  int col;
  uint8_t line;
  uint8_t sign;
};

// A note moved by semitone shifts since it was selected: shifted back to its
// first pitch it gets its first spelling again.
struct NoteHome {
  int col;
  uint8_t line, sign;            // where the note is now
  uint8_t colour, group, sampled;
  uint8_t home_line, home_sign;  // where it was selected
};

struct Section;

struct Selection {
  ScoreViewBase* view = nullptr;  // whose score holds the selected cells
  std::vector<NotePos> list;      // ascending by (column, line), or descending when reversed
  bool reversed = false;
  std::vector<NoteHome> homes;    // of the notes shifted since the list last changed

  bool empty() const { return list.empty(); }
  // Adds (line, col) in order; a cell already listed is not added again.
  void insert(int line, int col, int sign);
  // Drops (line, col); "SLL: remove: elm not found" when it is not listed.
  void remove(int line, int col);
  bool contains(int line, int col) const;
  // Unmarks and redraws every listed cell of the view's score, then empties the list.
  void reset();
  // Empties the list without touching cells (their score is gone or replaced).
  void drop();
  void reverse();
  // The selection moves to v; a selection of another view is reset first.
  void take_for(ScoreViewBase* v);
  // Reverses the list when the displacement points against its order: the
  // column displacement when there is one, else the line displacement.
  void order_for(int dline, int dcol);
  // Sorts the list into its order again and merges nodes of one cell.
  void normalise();
  // Line and sign of note n at (line, col) shifted by s semitones: its first
  // spelling when it comes back to its first pitch, else by signs_mode. False
  // off the score's lines.
  bool shifted_place(int col, int line, const Section& n, int s, int signs_mode, int& line2, int& sign2) const;
  // Note n went from (line, col) to (line2, col) with sign2.
  void note_moved(int col, int line, const Section& n, int line2, int sign2);

 private:
  bool before(const NotePos& a, int line, int col) const;
  void shown();
};

extern Selection selection;
// Empties the selection (its cells are unmarked when its score still lives).
void clear_selection();

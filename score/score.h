// Score: a tune or the music score, 45 note lines of cells and its settings.
#pragma once

#include <cstdint>

#include "score/array.h"
#include "score/intfuncs.h"
#include "score/pitch.h"
#include "score/section.h"

struct InfoCmd;  // timed settings of the music score, one slot per column
struct RButton;  // the tune's button in the tunes list

constexpr int tune_len0 = 40;        // columns of a new tune
constexpr int music_len0 = 66;       // columns of a new music score
constexpr int max_score_len = 65536; // longest score, in columns
constexpr long max_total_cols = 1L << 20;  // all live scores together, in columns

// A note recorded from the MIDI keyboard.
struct KeybNote {
  int line;
  int start;        // first column
  int dur;          // columns, at least 1
  uint8_t sign_col; // sign << 4 | colour
};

struct LineRec {
  uint8_t sign = 0;         // key sign of the line
  Section* sect = nullptr;  // the line's first cell
};

struct Score {
  int name_ind = -1;   // index in TN, -1 = no name
  int len = 0;
  int last_col = -1;   // last column filled by the script
  int end = 0;         // end column, 0 = none
  int key = 0;
  int signs_mode = 0;
  int meter = 0;       // 0 = the global meter
  int group = 0;
  int kind = kind_tune;
  InfoCmd* info = nullptr;  // music score only; owned by the script code
  Section* cells = nullptr; // line-major: cells[l * len + c]
  Array<LineRec, sclin_max> lines;
  RButton* rbut = nullptr;

  // Every live score, for the pool's reclaim.
  Score* live_prev = nullptr;
  Score* live_next = nullptr;
  static Score* first_live();
  static long total_cols();  // columns of all live scores
  // True when a score of n more columns stays within max_total_cols.
  static bool room_for(long n);

  Score(const char* name, int length, int kind);
  ~Score();
  Score(const Score&) = delete;
  Score& operator=(const Score&) = delete;

  Section* get_section(int line, int col) { return lines[line].sect + col; }
  int meas_nr(int col) const;
  int the_meter() const;  // meter, or the global one when 0

  // Grows to at least req columns: false when already long enough, or when req
  // is beyond max_score_len (reported).
  bool grow(int req);
  // True when the score has at least req columns afterwards.
  bool ensure(int req);
  void reset(bool shrink);
  // Copies src's columns, settings and chains (into this score's pool half).
  // False, after a report, when the pool has no room; nothing is copied then.
  bool copy(const Score& src);
  void set_key(int key);
  // The tune's group and that of every note, chain notes included.
  void set_group(int g);
  // Copies the notes of src's columns from..to-1 to columns at.. of this score,
  // shift semitones or raise lines higher (shift wins), merged with the notes
  // there; the music score gets a tune marker at column at. src may be this
  // score. False, after a report, when the score cannot grow or the pool is full.
  bool add(const Score& src, int from, int to, int at, int shift, int raise);
  // Turns marked cells of columns from..len-1 back into notes.
  void clear_marks(int from);

  void ins_midi_note(int start3, int end3, int line, int colour, int sign);
  // The note of that colour and group that holds (line, col) starts a note
  // there: a fitting note in the column before ends with staccato.
  void sep_midi_note(int col, int line, int colour, int group);
  void ins_midi_perc(int time3, int line, int colour);
  void ins_keyb_notes(const KeybNote* notes, int count);

 private:
  void alloc_cells(int length);
  void set_line_starts();
  bool playing_refused(const char* what) const;
  bool add_cells(const Score& src, int from, int to, int at, int shift, int raise, int src_name);
};

// Length of the note that begins at start (head is the line's cell in the
// note's first column, line_end the position behind the line's last cell).
// Marks the cells walked; last gets the note's last cell.
int note_length(Section* head, Section* start, Section* line_end, Section** last);

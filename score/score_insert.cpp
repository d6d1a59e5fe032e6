// Notes placed by the MIDI reader and the MIDI keyboard recorder.
#include <cstdio>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/score_hooks.h"

namespace {
// The plain note of that colour and group in the cell's chain, or null.
Section* note_of_kind(Section* head, const Section& kind) {
  for (Section* p = head; p; p = p->next())
    if (p->holds_note() && p->same_kind(kind)) return p;
  return nullptr;
}
}  // namespace

void Score::ins_midi_note(int start3, int end3, int line, int colour, int sign) {
  if (score_hooks.debug)
    std::printf("ins_midi_note: %d %d %d %d %d\n", start3, end3, line, colour, sign);
  if (start3 < 0 || end3 < start3) return;
  int s = start3 / 3, e = end3 / 3;
  unsigned end_off = 0;
  if (s == e) {
    e = s + 1;
    if (score_hooks.debug)
      std::printf("ins_midi_note zero length: %d %d %d %d\n", start3, end3, line, colour);
  } else {
    end_off = end3 % 3;
  }
  if (e >= end) {
    if (!ensure(e + 1)) return;
    end = e + 1;
  }
  Section* row = lines[line].sect;
  Section tmpl;
  tmpl.set_colour(colour);
  tmpl.set_group(group);  // the cells get the score's group: an equal note is one of it
  tmpl.set_cat(cat_note);
  // Count the pool cells first so that a full pool drops the whole note.
  int need = 0;
  for (int c = s; c < e; ++c)
    if (row[c].is_note() && !note_of_kind(&row[c], tmpl)) ++need;
  if (!note_pool.reserve(kind, need)) return;
  if (s > 0 && row[s - 1].is_note() && !row[s].is_note()) row[s - 1].set_stacc(true);
  for (int c = s; c < e; ++c) {
    Section* cell = row[c].is_note() ? row[c].find_or_add(&tmpl, kind) : &row[c];
    cell->set_cat(cat_note);
    cell->set_colour(colour);
    cell->set_sign(sign);
    cell->set_sampled(false);
    cell->set_group(group);
    if (c == s) cell->set_start_off(start3 % 3);
    if (c == e - 1) cell->set_end_off(end_off);
  }
}

void Score::sep_midi_note(int col, int line, int colour, int group) {
  if (col <= 0 || col >= len || line < 0 || line >= sclin_max) return;
  Section kind;
  kind.set_colour(colour);
  kind.set_group(group);
  Section* row = lines[line].sect;
  Section* here = note_of_kind(&row[col], kind);
  if (!here) return;
  Section* before = note_of_kind(&row[col - 1], kind);
  if (before && before->sign() == here->sign()) before->set_stacc(true);
}

void Score::ins_midi_perc(int time3, int line, int colour) {
  if (score_hooks.debug) std::printf("ins_midi_perc: %d %d %d\n", time3, line, colour);
  if (time3 < 0 || line < 0) return;
  int c = time3 / 3;
  if (c >= end) {
    if (!ensure(c + 1)) return;
    end = c + 1;
  }
  // Tries the wanted line and then lower line numbers until a cell is empty, so a hit takes no
  // pool cell.
  for (int l = imin(line, sclin_max - 1); l >= 0; --l) {
    Section* cell = get_section(l, c);
    if (cell->cat() != cat_empty) continue;
    cell->set_cat(cat_note);
    cell->set_colour(colour);
    cell->set_sampled(true);
    cell->set_start_off(time3 % 3);
    cell->set_sign(0);
    cell->set_group(0);
    return;
  }
  // Every line up to the top is taken in this column: the hit is dropped.
}

// end is taken from the last note alone: start 10 and dur 4 give 15. If the score can't grow that
// far, the loop below cuts the notes at len.
void Score::ins_keyb_notes(const KeybNote* notes, int count) {
  if (count <= 0) return;
  const KeybNote& lastn = notes[count - 1];
  long e = static_cast<long>(lastn.start) + lastn.dur + 1;
  if (e > max_score_len) e = max_score_len;
  if (e > end) end = static_cast<int>(e);
  ensure(end);
  for (int i = 0; i < count; ++i) {
    const KeybNote& n = notes[i];
    if (n.line < 0 || n.line >= sclin_max || n.start < 0 || n.start >= len || n.dur < 1) continue;
    // Limiting dur first keeps the sum inside int.
    int stop = imin(len, n.start + imin(n.dur, max_score_len));
    for (int c = n.start; c < stop; ++c) {
      Section* cell = get_section(n.line, c);
      cell->set_cat(cat_note);
      // A sign_col of 0x21 is colour 1 with sign 2.
      cell->set_colour(n.sign_col & 0xf);
      cell->set_sign(n.sign_col >> 4);
    }
  }
}

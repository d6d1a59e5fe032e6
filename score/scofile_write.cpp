/*
 * Writes the global meter and then the tunes of the scores list as text records. Each tune is
 * walked column by column; note_length joins the cells of a note into one record and marks them,
 * so that later columns don't write the same note again. The marks sit in the score itself and are
 * cleared when the tune is done, so a tune is altered while it is being written.
 */
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scofile.h"
#include "score/scores.h"

namespace {
// Appends the decimal number v behind the letter tag.
char* put_field(char* p, char tag, int v) {
  if (tag) *p++ = tag;
  unsigned u = static_cast<unsigned>(v);
  if (v < 0) {
    *p++ = '-';
    // Negating in unsigned arithmetic also works for the lowest int: -7 becomes 4294967289, and 0u
    // - u gives 7.
    u = 0u - u;
  }
  char digits[12];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + u % 10);
  while ((u /= 10) != 0);
  while (n > 0) *p++ = digits[--n];
  return p;
}

void write_note(FILE* f, Section* head, Section* start, Section* line_end, int line, int col) {
  Section* last = start;
  // Runs first because it also finds last, whose closing attributes go into the record.
  int dur = note_length(head, start, line_end, &last);
  int s = start->sampled() ? 2 : last->stacc() ? 1 : 0;
  char buf[128];
  char* p = put_field(buf, 0, 2);
  p = put_field(p, 'L', line);
  p = put_field(p, 'N', col);
  p = put_field(p, 'd', dur);
  p = put_field(p, 'i', start->sign());
  p = put_field(p, 's', s);
  p = put_field(p, 'c', start->colour());
  p = put_field(p, 'g', start->group());
  bool offsets = start->start_off() || last->end_off();
  // The fields are read back in order, so p is written, even as zero, whenever D follows.
  if (offsets || last->porta_delta()) {
    p = put_field(p, 'p', last->porta_delta());
    p = put_field(p, ',', last->porta_dist());
  }
  if (offsets) {
    p = put_field(p, 'D', start->start_off());
    p = put_field(p, ',', last->end_off());
  }
  *p++ = ' ';
  fwrite_unlocked(buf, 1, p - buf, f);
}

void write_tune(FILE* f, Score* sc, int global_meter, bool* dupl) {
  char header[80];
  std::snprintf(header, sizeof header, "%um%de%dg%dk%d", 7u, sc->meter == global_meter ? 0 : sc->meter,
                sc->end, sc->group, sc->key);
  std::fprintf(f, "\n%s \"%s\" ", header, tune_name(sc));
  // Columns from end on start no notes, though a note begun earlier is measured up to the line's
  // last cell.
  int stop = sc->end > 0 && sc->end < sc->len ? sc->end : sc->len;
  for (int c = 0; c < stop; ++c) {
    for (int l = 0; l < sclin_max; ++l) {
      Section* row = sc->get_section(l, 0);
      Section* head = row + c;
      if (head->cat() == cat_invalid) {
        report("save cat=%u?", head->cat());
        continue;
      }
      bool found = false;
      head->check_dupl(&found);
      if (found) {
        report("duplicate multiple note in %s (meas nr %d)", tune_name(sc), sc->meas_nr(c));
        *dupl = true;
      }
      int steps = 0;
      for (Section* p = head; p && steps <= pool_size; p = p->next(), ++steps)
        if (p->is_note()) write_note(f, head, p, row + sc->len, l, c);
    }
  }
  sc->clear_marks(0);
}
}  // namespace

bool write_sco(FILE* f, int global_meter, bool* dupl) {
  *dupl = false;
  std::fprintf(f, "%um%d", 4u, global_meter);
  for (int i = 0; i < scores.count(); ++i) write_tune(f, scores.items[i], global_meter, dupl);
  std::fputc('\n', f);
  return !std::ferror(f);
}

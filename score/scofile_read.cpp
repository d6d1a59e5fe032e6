/*
 * Turns the words of an open score file into tunes and notes. read_words takes one blank-separated
 * word at a time, and its leading number picks the handler in read_sco_record. A tune header makes
 * a tune, points cur at it and sets age; later notes are parsed in the format of that age and
 * stored in cur, so a header must come before its notes. A handler that returns false ends the
 * whole read; one that reports and returns true gives up only its own record or field.
 */
#include <stdio_ext.h>

#include <cctype>
#include <cstring>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/scan.h"
#include "score/score.h"
#include "score/scofile.h"
#include "score/scores.h"
#include "score/str.h"

namespace {
bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }
}  // namespace

bool is_score_text(FILE* f) {
  bool text = true;
  char buf[65536];
  for (size_t n; text && (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    for (size_t i = 0; i < n; ++i) {
      // Unsigned, so that bytes from 0x80 up count as text and are not taken for negative values
      // below 0x20.
      unsigned char c = static_cast<unsigned char>(buf[i]);
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') {
        text = false;
        break;
      }
    }
  std::clearerr(f);
  return std::fseek(f, 0, SEEK_SET) == 0 && text;
}

bool ScoReader::read_all() {
  // The stream is ours while reading: no locking per character.
  int locking = __fsetlocking(file, FSETLOCKING_BYCALLER);
  bool ok = read_words();
  __fsetlocking(file, locking);
  return ok;
}

bool ScoReader::read_words() {
  Str word;
  for (;;) {
    word.rword(file, " \t\n\r");
    if (word.empty()) {
      if (word.sep == Str::eof) return true;
      continue;  // a lone CR or NUL byte
    }
    // A record begins with one digit and a letter, as in 4m8; a one-character word fails on its
    // closing NUL.
    if (!std::isdigit(static_cast<unsigned char>(word.s[0])) ||
        !std::isalpha(static_cast<unsigned char>(word.s[1]))) {
      report("bad .sco code: %s", word.s);
      return false;
    }
    if (!read_sco_record(word.s)) return false;
  }
}

bool ScoReader::read_sco_record(const char* word) {
  int code = leading_int(word);
  switch (code) {
    case 4: {
      int m;
      ScanResult r = scan_fields(word, "%*um%d", &m, 1);
      if (r.count != 1 || r.overflow) {
        report("bad code: %s", word);
        return false;
      }
      if (m < 1) {
        report("bad code: %s", word);  // the meter is a divisor
        return true;
      }
      if (apply_meter) *meter = m;
      return true;
    }
    case 5:
    case 6:
    case 7:
      return read_header(word, code);
    case 3:
      report("old score file?");
      return false;
    case 2:
      return read_note(word);
    default:
      report("unknown code %d", code);
      return false;
  }
}

Score* ScoReader::new_tune() {
  if (!Score::room_for(tune_len0)) {
    report("too many tunes: no room for more columns");
    return nullptr;
  }
  Score* sc = new Score(nullptr, tune_len0, kind_tune);
  scores.add(sc);
  return sc;
}

void ScoReader::read_quoted_name(char* name) {
  name[0] = 0;
  int c;
  while ((c = getc(file)) == ' ' || c == '\t' || c == '\n' || c == '\r') {
  }
  if (c != '"') {
    if (c != EOF) ungetc(c, file);
    return;
  }
  int n = 0;
  bool cut = false;
  while ((c = getc(file)) != EOF && c != '"') {
    if (n < tune_name_max) name[n++] = static_cast<char>(c);
    else cut = true;
  }
  name[n] = 0;
  if (cut) report("tune name cut to %d characters: %s", tune_name_max, name);
}

bool ScoReader::read_header(const char* word, int code) {
  Score* sc = new_tune();
  if (!sc) return false;
  cur = sc;
  int v[6] = {};
  ScanResult r;
  int meter_v, end_v, group_v, key_v;
  if (code == 5) {
    // Code 5 covers two ages: 5c1a0f0s2m8e64 stores the five values 1, 0, 2, 8, 64 and is age 1,
    // with group left at 0; a further g field makes it age 2.
    r = scan_fields(word, "%*uc%da%*df%ds%dm%de%dg%d", v, 6);
    if (r.overflow || r.count < 5) {
      report("bad code: %s", word);
      return false;
    }
    age = r.count == 6 ? 2 : 1;
    meter_v = v[3], end_v = v[4], group_v = v[5];
    key_v = signs2key(v[1], v[2]);
  } else {
    r = scan_fields(word, code == 6 ? "%*ua%*dm%de%dg%dk%d" : "%*um%de%dg%dk%d", v, 4);
    if (r.overflow || r.count != 4) {
      report("bad code: %s", word);
      return false;
    }
    age = code == 6 ? 3 : 4;
    meter_v = v[0], end_v = v[1], group_v = v[2], key_v = v[3];
  }
  // Out-of-range fields are reported and left at their defaults.
  if (meter_v < 0 || end_v < 0 || end_v >= max_score_len || !in_range(group_v, 0, 2))
    report("bad code: %s", word);
  sc->meter = meter_v >= 0 ? meter_v : 0;
  sc->end = in_range(end_v, 0, max_score_len - 1) ? end_v : 0;
  sc->group = in_range(group_v, 0, 2) ? group_v : 0;
  if (!in_range(key_v, 0, nr_keys - 1)) {
    report("bad key %d: C used", key_v);
    key_v = 0;
  }
  // A new tune has 40 columns, so an end of 64 asks for 65 and gets 80. When growth fails, end
  // returns to 0 and never points past the cells.
  if (sc->end > 0 && !sc->ensure(sc->end + 1)) sc->end = 0;
  sc->set_key(key_v);

  char name[tune_name_max + 1];
  if (code == 5) {
    Str w;
    w.rword(file, " \t\n\r");
    std::memcpy(name, w.s, tune_name_max);
    name[tune_name_max] = 0;
  } else {
    read_quoted_name(name);
  }
  if (name[0]) sc->name_ind = tn.add(name);
  return true;
}

bool ScoReader::read_note(const char* word) {
  enum { L, N, D, I, S, C, G, PD, PS, SO, EO, nr_fields };
  int f[nr_fields] = {};
  ScanResult r;
  if (age == 1) {
    int v[10] = {};
    r = scan_fields(word, "%*uL%dN%dd%di%ds%dc%da%*dp%d,%dD%d,%d", v, 10);
    for (int i = 0; i < 6; ++i) f[i] = v[i];
    // Age 1 has no group field: its last four values move up one place to PD..EO, and f[G] stays
    // 0.
    for (int i = 6; i < 10; ++i) f[i + 1] = v[i];
  } else if (age >= 2 && age <= 4) {
    const char* fmt = age == 4 ? "%*uL%dN%dd%di%ds%dc%dg%dp%d,%dD%d,%d"
                               : "%*uL%dN%dd%di%ds%dc%da%*dg%dp%d,%dD%d,%d";
    r = scan_fields(word, fmt, f, nr_fields);
  } else {
    report("age=%d", age);
    return false;
  }
  if (r.overflow || r.count < 6 || r.count > 11) {
    report("bad code: %s", word);
    return false;
  }
  // The tests run from left to right, so N is known to be in range before it is subtracted from
  // max_score_len; col + dur is then at most max_score_len.
  if (!cur || !in_range(f[L], 0, sclin_max - 1) || !in_range(f[N], 0, max_score_len - 1) ||
      !in_range(f[D], 1, max_score_len - f[N]) || !in_range(f[I], 0, 2) || !in_range(f[S], 0, 3) ||
      !in_range(f[C], 0, nr_colours - 1) || !in_range(f[G], 0, 2)) {
    report("bad code: %s", word);  // the note is skipped
    return true;
  }
  int col = f[N], dur = f[D];
  if (!cur->ensure(col + dur)) return true;
  // Fetched only after ensure, because growing moves the cells to another array.
  Section* row = cur->get_section(f[L], 0);
  // Count the pool cells first: a note is stored whole or not at all.
  int need = 0;
  for (int k = col; k < col + dur; ++k) need += row[k].is_note();
  if (need > 0) {
    // Once the pool was full, notes that need chain cells are dropped without a new try; notes on
    // free cells are still stored.
    if (pool_full) return true;
    if (!note_pool.reserve(kind_tune, need)) {
      pool_full = true;
      return true;
    }
  }
  Section* cell = nullptr;
  for (int k = col; k < col + dur; ++k) {
    cell = row[k].is_note() ? row[k].find_or_add(nullptr, kind_tune) : &row[k];
    // The link is saved because assigning a blank Section would cut off the rest of the column's
    // chain.
    unsigned next = cell->next_ind();
    *cell = Section();
    cell->set_next_ind(next);
    cell->set_cat(cat_note);
    cell->set_colour(f[C]);
    cell->set_sign(f[I]);
    cell->set_group(f[G]);
    if (k == col) cell->set_start_off(f[SO]);
  }
  // cell is now the note's last column (dur is at least 1, so it is set). Bit 0 of S is staccato
  // and bit 1 sampled, so 3 sets both; note_length ends a note at either.
  cell->set_stacc(f[S] & 1);
  cell->set_sampled(f[S] & 2);
  cell->set_porta_delta(f[PD]);
  cell->set_porta_dist(f[PS]);
  cell->set_end_off(f[EO]);
  return true;
}

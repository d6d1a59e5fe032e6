/*
 * Owns the cell array of each score and the bookkeeping that depends on its length. All live
 * scores form one linked list and share live_cols, which must change with every change of len,
 * since room_for judges the total by it. A new array or length also makes the line pointers stale,
 * so set_line_starts follows each. Changes to the music score are passed on through score_hooks,
 * and growing or resetting it is refused while it plays.
 */
#include "score/score.h"

#include <cstdio>

#include "score/msg.h"
#include "score/notepool.h"
#include "score/score_hooks.h"
#include "score/scores.h"

ScoreHooks score_hooks;

// The result is at least 1, so meas_nr can divide by it even when the hook returns 0.
int global_meter() {
  int m = score_hooks.global_meter ? score_hooks.global_meter() : 8;
  return m >= 1 ? m : 8;
}

namespace {
Score* live_head = nullptr;
long live_cols = 0;
}  // namespace

Score* Score::first_live() { return live_head; }
long Score::total_cols() { return live_cols; }
bool Score::room_for(long n) { return live_cols + n <= max_total_cols; }

Score::Score(const char* name, int length, int kind_) : kind(kind_) {
  if (name && *name) name_ind = tn.add(name);
  live_next = live_head;
  if (live_head) live_head->live_prev = this;
  live_head = this;
  alloc_cells(length < 1 ? 1 : length > max_score_len ? max_score_len : length);
  // The music score starts with one empty timed-setting slot per column.
  if (kind == kind_music && score_hooks.info_resize) score_hooks.info_resize(this, 0, len);
}

Score::~Score() {
  if (kind == kind_music && score_hooks.info_clear) score_hooks.info_clear(this);
  if (live_prev) live_prev->live_next = live_next;
  else live_head = live_next;
  if (live_next) live_next->live_prev = live_prev;
  live_cols -= len;
  delete[] cells;
}

// Drops the old cells without copying them. live_cols is adjusted before len is overwritten, as
// the difference needs the old length; in the constructor that is 0.
void Score::alloc_cells(int length) {
  delete[] cells;
  live_cols += length - len;
  len = length;
  cells = new Section[sclin_max * len];
  set_line_starts();
}

void Score::set_line_starts() {
  for (int l = 0; l < sclin_max; ++l) lines[l].sect = cells + l * len;
}

int Score::the_meter() const { return meter >= 1 ? meter : global_meter(); }
int Score::meas_nr(int col) const { return col / the_meter(); }

bool Score::playing_refused(const char* what) const {
  if (kind != kind_music || !score_hooks.playing || !score_hooks.playing()) return false;
  report("%s: not while playing", what);
  return true;
}

bool Score::grow(int req) {
  if (len >= req) return false;
  if (req > max_score_len) {
    report("score too long: %d columns (max %d)", req, max_score_len);
    return false;
  }
  if (playing_refused("grow")) return false;
  // The new length is a whole multiple of the old, at least double: 40 columns with req 100 give k
  // = 3 and 120. The cap still covers req, which was checked above.
  long k = 2;
  while (k * len < req) ++k;
  int new_len = k * len > max_score_len ? max_score_len : static_cast<int>(k * len);
  if (!room_for(new_len - len)) {
    report("scores too long: %ld columns in all (max %ld)", live_cols + new_len - len, max_total_cols);
    return false;
  }
  if (score_hooks.debug) std::printf("len incr: len=%d req=%d\n", len, req);
  Section* fresh = new Section[sclin_max * new_len];
  // Cells move one by one because line l starts at l * len in the old array but at l * new_len in
  // the new one.
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < len; ++c) fresh[l * new_len + c] = cells[l * len + c];
  delete[] cells;
  cells = fresh;
  int old_len = len;
  live_cols += new_len - len;
  len = new_len;
  set_line_starts();
  if (kind == kind_music && score_hooks.info_resize) score_hooks.info_resize(this, old_len, new_len);
  return true;
}

// grow returns false both for a score that is long enough and for a refusal, so the length
// decides.
bool Score::ensure(int req) {
  grow(req);
  return len >= req;
}

void Score::reset(bool shrink) {
  if (playing_refused("reset")) return;
  last_col = -1;
  end = signs_mode = meter = group = 0;
  if (kind == kind_music) {
    if (score_hooks.info_clear) score_hooks.info_clear(this);
    if (score_hooks.reset_samples) score_hooks.reset_samples();
  }
  int len0 = kind == kind_music ? music_len0 : tune_len0;
  if (shrink && len > len0) {
    int old_len = len;
    alloc_cells(len0);
    if (kind == kind_music && score_hooks.info_resize) score_hooks.info_resize(this, old_len, len0);
  } else {
    for (int i = 0; i < sclin_max * len; ++i) cells[i].reset();
  }
  for (int l = 0; l < sclin_max; ++l) lines[l].sign = 0;
}

bool Score::copy(const Score& src) {
  int ncols = src.end > 0 ? imin(src.end, src.len) : src.len;
  int need = 0;
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < ncols; ++c) need += chain_len(&src.cells[l * src.len + c]);
  // All chain cells are reserved before the first cell is copied, so a full pool leaves this score
  // as it was.
  if (!note_pool.reserve(kind, need)) return false;
  end = src.end;
  meter = src.meter;
  if (!ensure(src.end > 0 ? src.end + 1 : src.len)) return false;
  for (int l = 0; l < sclin_max; ++l) {
    for (int c = 0; c < ncols; ++c) {
      const Section& from = src.cells[l * src.len + c];
      Section& to = cells[l * len + c];
      to = from;
      to.set_selected(false);
      to.set_selected2(false);
      // The copy gets a chain of its own; keeping the source's link would let both scores change
      // the same pool cells.
      to.set_next_ind(from.next() ? copy_chain(from.next(), kind) : 0);
    }
    lines[l].sign = src.lines[l].sign;
  }
  group = src.group;
  signs_mode = src.signs_mode;
  key = src.key;
  return true;
}

void Score::set_key(int k) {
  if (k < 0 || k >= nr_keys) k = 0;
  for (int l = 0; l < sclin_max; ++l) lines[l].sign = key_sigs[k][l % 7];
  signs_mode = key_signs_mode[k];
  key = k;
}

void Score::set_group(int g) {
  group = minmax(0, g, 2);
  for (int i = 0; i < sclin_max * len; ++i) {
    int steps = 0;
    // The step limit ends the walk even if a chain loops back on itself.
    for (Section* p = &cells[i]; p && steps <= pool_size; p = p->next(), ++steps)
      if (p->holds_note()) p->set_group(static_cast<unsigned>(group));
  }
}

void Score::clear_marks(int from) {
  if (from < 0) from = 0;
  for (int l = 0; l < sclin_max; ++l) {
    for (Section* p = &cells[l * len + from], *e = &cells[(l + 1) * len]; p < e; ++p) {
      p->unmark();
      // Chains are built from fresh cells only, so they hold no cycles.
      for (Section* q = p->next(); q; q = q->next()) q->unmark();
    }
  }
}

// Follows a note column by column, through the chains where needed. Three matching cells before an
// empty column return 3; if the third column holds only other notes, count is already 3 when the
// search fails, so count - 1 gives 2. A start with no match gives 0 and leaves last unset.
int note_length(Section* head, Section* start, Section* line_end, Section** last) {
  const Section ref = *start;
  int count = 1;
  Section* x = start;
  for (;;) {
    int steps = 0;
    // Marked cells are passed over, so a second equal note in the same column is counted by itself
    // until clear_marks runs.
    while (!x->same_kind(ref) || x->sign() != ref.sign() || x->cat() == cat_marked ||
           !x->holds_note()) {
      x = x->next();
      if (!x || ++steps > pool_size) return count - 1;
    }
    x->set_cat(cat_marked);
    if (last) *last = x;
    if (x->stacc() || x->sampled()) return count;
    ++head;
    if (head >= line_end || head->cat() == cat_empty) return count;
    // The line's own cell may be marked already while its chain still holds an uncounted note, so
    // the chain is searched before the note is ended.
    if (head->cat() != cat_note) {
      bool any = false;
      steps = 0;
      for (Section* p = head->next(); p && !any && steps <= pool_size; p = p->next(), ++steps)
        any = p->cat() == cat_note;
      if (!any) return count;
    }
    ++count;
    x = head;
  }
}

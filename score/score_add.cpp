// Score::add: the copying of tune columns that scripts do.
#include <cstring>
#include <utility>

#include "score/info_cmd.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"

namespace {
constexpr unsigned src_tune_none = 127;  // src_tune of a cell whose tune has no usable index

// Line and sign of source note (k, cell) in the target, false when it falls off.
bool target_place(const Score& src, const Score& dst, int k, const Section& cell, int shift, int raise,
                  int& line, int& sign) {
  if (shift != 0) {
    int m = lnr_to_midinr(k, static_cast<int>(cell.sign())) + shift;
    if (m < 0 || m > 127) return false;
    return midinr_to_lnr_int(m, line, sign, dst.signs_mode);
  }
  if (raise != 0) {
    line = k - raise;
    if (line < 0 || line >= sclin_max) return false;
    sign = src.lines[line].sign;
    return true;
  }
  line = k;
  sign = static_cast<int>(cell.sign());
  return true;
}
}  // namespace

bool Score::add(const Score& src, int from, int to, int at, int shift, int raise) {
  if (from < 0) from = 0;
  if (at < 0) return false;
  if (&src != this) return add_cells(src, from, to, at, shift, raise, src.name_ind);
  // Copying the score into itself: work from a snapshot of the source columns.
  int ncols = to > from ? to - from : 0;
  int have = imax(0, imin(to, len) - from);
  int need = 0;
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < have; ++c) need += chain_len(&cells[l * len + from + c]);
  if (!note_pool.reserve(kind, need)) return false;
  if (!room_for(imax(ncols, 1))) {
    report("scores too long: %ld columns in all (max %ld)", total_cols() + ncols, max_total_cols);
    return false;
  }
  // Same kind, so the pool counts the snapshot's chain cells as in use.
  Score snap(nullptr, imax(ncols, 1), kind);
  for (int l = 0; l < sclin_max; ++l) {
    snap.lines[l].sign = lines[l].sign;
    for (int c = 0; c < have; ++c) {
      const Section& orig = cells[l * len + from + c];
      Section& copy = snap.cells[l * snap.len + c];
      copy = orig;
      copy.set_next_ind(orig.next() ? copy_chain(orig.next(), kind) : 0);
    }
  }
  return add_cells(snap, 0, ncols, at, shift, raise, name_ind);
}

bool Score::add_cells(const Score& src, int from, int to, int at, int shift, int raise, int src_name) {
  long want = static_cast<long>(at) + imax(0, to - from);
  if (want > max_score_len) {
    report("score too long: %ld columns (max %d)", want, max_score_len);
    return false;
  }
  if (!ensure(static_cast<int>(want)) || !ensure(at + 1)) return false;
  if (kind == kind_music) {
    InfoCmd rec(info_tune);
    const char* name = src_name >= 0 ? tn.name(src_name) : "?";
    std::strncpy(rec.value.name, name, tune_name_max);
    if (!append_info(this, at, std::move(rec))) return false;
  }
  unsigned mark = src_name < 0 || src_name > 127 ? src_tune_none : static_cast<unsigned>(src_name);
  int i = at - 1;
  for (int j = from; j < to; ++j) {
    i = at + j - from;
    if (j >= src.len) continue;  // past the source's end: empty columns
    for (int k = 0; k < sclin_max; ++k) {
      const Section& cell = src.cells[k * src.len + j];
      if (!cell.is_note()) continue;
      int line, sign;
      if (!target_place(src, *this, k, cell, shift, raise, line, sign)) continue;
      Section& dst = cells[line * len + i];
      unsigned last = 0;
      if (!dst.merge(cell, kind, &last)) return false;
      dst.set_selected(false);
      dst.set_sign(static_cast<unsigned>(sign));
      // The placed cell and the copies of its chain (right behind it) come from the source.
      auto mark_cell = [&](Section* c) {
        if (kind == kind_music) c->set_src_tune(mark);
        else c->set_group(static_cast<unsigned>(group));
      };
      mark_cell(&dst);
      if (last) {
        int steps = 0;
        for (Section* p = dst.next(); p && steps <= pool_size; p = p->next(), ++steps) {
          mark_cell(p);
          if (static_cast<unsigned>(p - pool_cells) == last) break;
        }
      }
      dst.check_dupl(nullptr);
    }
  }
  if (i > last_col) {
    if (!ensure(i + 2)) return false;
    end = i + 1;
    last_col = i;
  }
  return true;
}

/*
 * Keeps the timed settings of a score's columns in an array of slots, each heading a linked chain
 * of heap records that it owns. Records change hands by move, which empties the source, so a chain
 * or sample has one owner. Resizing moves the slots to a new array while the chained records stay
 * where they are.
 */
#include "score/info_cmd.h"

#include <cstring>
#include <utility>

#include "score/score.h"

InfoCmd::InfoCmd() { std::memset(&value, 0, sizeof value); }

InfoCmd::~InfoCmd() {
  delete buf;
  InfoCmd* p = next_rec;
  while (p) {
    InfoCmd* nx = p->next_rec;
    // Unlinked first, so that the nested destructor finds no chain and does not recurse.
    p->next_rec = nullptr;
    delete p;
    p = nx;
  }
}

InfoCmd::InfoCmd(InfoCmd&& o) noexcept
    : tag(o.tag), value(o.value), next_rec(o.next_rec), buf(o.buf), tail(o.tail) {
  o.tag = info_free;
  o.next_rec = nullptr;
  o.buf = nullptr;
  o.tail = nullptr;
}

InfoCmd& InfoCmd::operator=(InfoCmd&& o) noexcept {
  if (this != &o) {
    // This frees the old chain before o is read, so o must not be a record of it.
    clear();
    tag = std::exchange(o.tag, static_cast<int>(info_free));
    value = o.value;
    next_rec = std::exchange(o.next_rec, nullptr);
    buf = std::exchange(o.buf, nullptr);
    tail = std::exchange(o.tail, nullptr);
  }
  return *this;
}

void InfoCmd::clear() {
  // After the swaps this local holds the old chain and sample, and its destructor deletes them on
  // return.
  InfoCmd empty;
  std::swap(tag, empty.tag);
  std::swap(value, empty.value);
  std::swap(next_rec, empty.next_rec);
  std::swap(buf, empty.buf);
  std::swap(tail, empty.tail);
}

void InfoCmd::append(InfoCmd&& rec) {
  // The chain's records live on the heap and never move, so the tail stays
  // valid while the chain does; records linked by hand behind it are walked.
  InfoCmd* last = next_rec && tail ? tail : this;
  while (last->next_rec) last = last->next_rec;
  last->next_rec = new InfoCmd(std::move(rec));
  // The tail is a heap record, never the slot itself, so a moved slot can take it along.
  tail = last->next_rec;
}

void info_slots_resize(Score* sc, int old_len, int new_len) {
  InfoCmd* fresh = new InfoCmd[new_len];
  if (sc->info) {
    for (int i = 0; i < old_len && i < new_len; ++i) fresh[i] = std::move(sc->info[i]);
    delete[] sc->info;
  }
  sc->info = fresh;
}

void info_slots_clear(Score* sc) {
  delete[] sc->info;
  sc->info = nullptr;
}

bool append_info(Score* music, int t, InfoCmd&& rec) {
  // On false, rec has not been moved from and still belongs to the caller.
  if (t < 0) return false;
  if (t > 0 && !music->ensure(t + 1)) return false;
  if (!music->info) music->info = new InfoCmd[music->len];
  InfoCmd& slot = music->info[t];
  if (slot.tag == info_free) {
    InfoCmd* keep = slot.next_rec;  // a free slot has no chain, but keep one if it did
    slot.next_rec = nullptr;
    slot = std::move(rec);
    slot.next_rec = keep;
    return true;
  }
  slot.append(std::move(rec));
  return true;
}

int info_count(const Score* music, int t) {
  if (!music->info || t < 0 || t >= music->len) return 0;
  int n = 0;
  for (const InfoCmd* p = &music->info[t]; p; p = p->next_rec)
    if (p->tag != info_free) ++n;
  return n;
}

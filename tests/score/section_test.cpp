/*
 * Checks the packed note cell, the chains that join several notes in one place of a score, and the
 * pool that supplies the chained cells. A chain's head lies in the score itself, while the cells
 * behind it come from note_pool and are linked by index, with 0 meaning no next cell. Tune and
 * music scores draw on separate halves of the pool. The tests fill a head first and then append,
 * because assigning a whole cell also overwrites its link.
 */
#include <gtest/gtest.h>

#include "score/notepool.h"
#include "score/score.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {

// The mask 3u << 4 leaves out the two category bits, so the second check covers the rest of w0.
TEST(Section, EmptyCellIsCategoryTwoWithAllElseZero) {
  Section s;
  EXPECT_EQ(s.cat(), cat_empty);
  EXPECT_EQ(s.w0 & ~(3u << 4), 0u);
  EXPECT_EQ(s.w1, 0u);
}

// Each field set to its largest value and to a middle one while every other
// field holds a different pattern: no field bleeds into another.
TEST(Section, FieldsAreIndependent) {
  // The lambdas capture nothing and so convert to plain function pointers, which lets one table
  // drive all fields. max is the field with all its bits set, except for porta_delta, which is
  // signed and whose largest value is 31.
  struct Field {
    const char* name;
    void (*set)(Section&, int);
    int (*get)(const Section&);
    int max;
  };
  const Field fields[] = {
      {"colour", [](Section& s, int v) { s.set_colour(v); }, [](const Section& s) { return int(s.colour()); }, 15},
      {"cat", [](Section& s, int v) { s.set_cat(v); }, [](const Section& s) { return int(s.cat()); }, 3},
      {"sign", [](Section& s, int v) { s.set_sign(v); }, [](const Section& s) { return int(s.sign()); }, 3},
      {"stacc", [](Section& s, int v) { s.set_stacc(v); }, [](const Section& s) { return int(s.stacc()); }, 1},
      {"sampled", [](Section& s, int v) { s.set_sampled(v); }, [](const Section& s) { return int(s.sampled()); }, 1},
      {"selected", [](Section& s, int v) { s.set_selected(v); }, [](const Section& s) { return int(s.selected()); }, 1},
      {"selected2", [](Section& s, int v) { s.set_selected2(v); }, [](const Section& s) { return int(s.selected2()); }, 1},
      {"porta_dist", [](Section& s, int v) { s.set_porta_dist(v); }, [](const Section& s) { return int(s.porta_dist()); }, 31},
      {"start_off", [](Section& s, int v) { s.set_start_off(v); }, [](const Section& s) { return int(s.start_off()); }, 7},
      {"end_off", [](Section& s, int v) { s.set_end_off(v); }, [](const Section& s) { return int(s.end_off()); }, 7},
      {"group", [](Section& s, int v) { s.set_group(v); }, [](const Section& s) { return int(s.group()); }, 3},
      {"porta_delta", [](Section& s, int v) { s.set_porta_delta(v); }, [](const Section& s) { return s.porta_delta(); }, 31},
      {"next_ind", [](Section& s, int v) { s.set_next_ind(v); }, [](const Section& s) { return int(s.next_ind()); }, 16383},
      {"src_tune", [](Section& s, int v) { s.set_src_tune(v); }, [](const Section& s) { return int(s.src_tune()); }, 127},
  };
  for (const Field& f : fields) {
    for (int v : {f.max, f.max / 2, 0}) {
      Section s;
      // The field under test starts at its maximum as well. A setter that only added bits without
      // clearing the old ones would still read back the maximum for v = 0.
      for (const Field& o : fields) o.set(s, o.max);
      f.set(s, v);
      EXPECT_EQ(f.get(s), v) << f.name;
      for (const Field& o : fields)
        if (&o != &f) {
          EXPECT_EQ(o.get(s), o.max) << f.name << " changed " << o.name;
        }
    }
  }
}

// Covers both ends of the range, -32 and 31, and the values around zero, where a missing sign
// extension would turn -1 into 63.
TEST(Section, PortaDeltaIsSignedSixBits) {
  Section s;
  for (int v : {-32, -2, -1, 0, 1, 31}) {
    s.set_porta_delta(v);
    EXPECT_EQ(s.porta_delta(), v);
  }
  s.set_porta_delta(40);  // only the low six bits are kept
  // 40 is 101000 in binary; its top bit of the six is the sign, so it reads back as -24.
  EXPECT_EQ(s.porta_delta(), 40 - 64);
}

// The link of a fresh cell is 0, so assigning this result to a cell ends the chain there. It must
// not be assigned to a head that already has followers to keep.
Section note(int colour, int group = 0, bool sampled = false) {
  Section s;
  s.set_cat(cat_note);
  s.set_colour(colour);
  s.set_group(group);
  s.set_sampled(sampled);
  return s;
}

// The colours of a chain from head on, e.g. "1 3 2".
std::string chain_colours(const Section* head) {
  // A space follows the last colour too, so the expected strings end in one.
  std::string out;
  for (const Section* p = head; p; p = p->next()) out += std::to_string(p->colour()) + " ";
  return out;
}

using Chains = ModelTest;

TEST_F(Chains, FindOrAddMatchesKindOrAppends) {
  Score sc(nullptr, 40, kind_tune);
  Section* head = sc.get_section(5, 3);
  *head = note(1);
  // Without a note to look for, a new cell is appended and returned, whatever the chain holds.
  Section* b = head->find_or_add(nullptr, kind_tune);
  ASSERT_NE(b, nullptr);
  *b = note(2, 1);
  Section t = note(2, 1);
  EXPECT_EQ(head->find_or_add(&t, kind_tune), b);
  t = note(1);
  EXPECT_EQ(head->find_or_add(&t, kind_tune), head);
  t = note(2, 2);  // other group: a new cell behind b
  Section* c = head->find_or_add(&t, kind_tune);
  EXPECT_EQ(b->next(), c);
  // Only b and c count. The head belongs to the score, and the two searches that found a match
  // took no cell.
  EXPECT_EQ(note_pool.used(kind_tune), 2);
}

TEST_F(Chains, CopyChainKeepsOrderInOwnCells) {
  Score sc(nullptr, 40, kind_tune);
  Section* head = sc.get_section(0, 0);
  *head = note(0);
  for (int c : {3, 4, 5}) *head->find_or_add(nullptr, kind_tune) = note(c);
  head->next()->set_selected(true);
  unsigned last = 99;
  // Starts at the second cell, so colour 0 is not copied. The result is the index of the first new
  // cell and last receives that of the final one, which lets a caller link more behind it. An
  // empty source gives 0 for both.
  unsigned first = copy_chain(head->next(), kind_music, &last);
  Section* copy = note_pool.at(first);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(chain_colours(copy), "3 4 5 ");
  EXPECT_FALSE(copy->selected());
  EXPECT_TRUE(NotePool::in_half(kind_music, first));
  EXPECT_EQ(note_pool.at(last)->colour(), 5u);
  EXPECT_EQ(copy_chain(nullptr, kind_tune, &last), 0u);
  EXPECT_EQ(last, 0u);
}

// The head cell has a fixed place in the score, so merging puts the new note into it and moves the
// old one to a pool cell: 0 1 merged with 2 3 reads 2 3 0 1. last is the end of the inserted part,
// colour 3, not the end of the whole chain. An empty target leaves no empty cell behind the new
// notes.
TEST_F(Chains, MergePutsNewNoteFirstAndOldOneBehind) {
  Score sc(nullptr, 40, kind_tune);
  Section* dst = sc.get_section(1, 1);
  *dst = note(0);
  *dst->find_or_add(nullptr, kind_tune) = note(1);
  Section* src = sc.get_section(2, 2);
  *src = note(2);
  *src->find_or_add(nullptr, kind_tune) = note(3);
  unsigned last = 0;
  ASSERT_TRUE(dst->merge(*src, kind_tune, &last));
  EXPECT_EQ(chain_colours(dst), "2 3 0 1 ");
  EXPECT_EQ(note_pool.at(last)->colour(), 3u);
  EXPECT_EQ(chain_colours(src), "2 3 ");  // the source keeps its own cells

  Section* empty = sc.get_section(3, 3);
  ASSERT_TRUE(empty->merge(*src, kind_tune, &last));
  EXPECT_EQ(chain_colours(empty), "2 3 ");
}

TEST_F(Chains, CheckDuplReportsOrRemovesLaterEqualNotes) {
  Score sc(nullptr, 40, kind_tune);
  Section* head = sc.get_section(0, 0);
  *head = note(1);
  *head->find_or_add(nullptr, kind_tune) = note(2);
  *head->find_or_add(nullptr, kind_tune) = note(1);
  *head->find_or_add(nullptr, kind_tune) = note(1, 1);  // other group: no duplicate
  bool found = false;
  // With a flag to fill, the chain is only examined; with nullptr the later duplicate is unlinked.
  // The first 1 stays, the second goes, and the 1 of group 1 remains as third cell.
  head->check_dupl(&found);
  EXPECT_TRUE(found);
  EXPECT_EQ(chain_colours(head), "1 2 1 1 ");
  head->check_dupl(nullptr);
  EXPECT_EQ(chain_colours(head), "1 2 1 ");
  EXPECT_EQ(head->next()->next()->group(), 1u);
  found = false;
  head->check_dupl(&found);
  EXPECT_FALSE(found);
}

using Pool = ModelTest;

// Links one pool cell behind each head cell of sc until the pool refuses.
int fill_pool(Score& sc) {
  int n = 0;
  for (int i = 0; i < sclin_max * sc.len; ++i) {
    Section* cell = sc.cells[i].find_or_add(nullptr, sc.kind);
    // A refusal ends the loop before n is raised, so the result is the number of cells really
    // linked.
    if (!cell) break;
    *cell = note(1);
    ++n;
  }
  return n;
}

// Each half supplies 8191 cells, with indexes 1 to 8191 for tunes and 8193 to 16383 for music.
// They come in rising order, so head i is linked to first + i, and cells[8191] is the first head
// to be refused.
TEST_F(Pool, HalvesHandOutTheirIndexesThenReport) {
  struct Case {
    int kind, len, first, last, limit;
  } cases[] = {{kind_tune, 200, 1, 8191, 8192}, {kind_music, 200, 8193, 16383, 16384}};
  for (const Case& c : cases) {
    MessageCapture msgs;
    Score sc(nullptr, c.len, c.kind);
    EXPECT_EQ(fill_pool(sc), 8191);
    EXPECT_EQ(sc.cells[0].next_ind(), unsigned(c.first));
    EXPECT_EQ(sc.cells[8190].next_ind(), unsigned(c.last));
    // Compared before the further requests below, so the one refused link must have raised exactly
    // one message.
    EXPECT_EQ(msgs.lines, std::vector<std::string>{"> " + std::to_string(c.limit) + " multi notes"});
    // Nothing was linked by the failed request.
    EXPECT_EQ(sc.cells[8191].next_ind(), 0u);
    // With the half used up, copying returns 0 and merging returns false, leaving the target chain
    // as it was.
    EXPECT_EQ(copy_chain(&sc.cells[0], c.kind), 0u);
    EXPECT_FALSE(sc.cells[1].merge(sc.cells[0], c.kind));
    EXPECT_EQ(chain_colours(&sc.cells[1]), "0 1 ");
    note_pool.reset(c.kind);
  }
}

// Deleting old leaves its cells unreachable, and they become usable again. keep gets one for each
// of its heads, and more then gets the rest, so both together hold 8191. The dump of keep is
// compared afterwards because a cell given out twice would change its notes.
TEST_F(Pool, CellsNoScoreReachesAreReclaimed) {
  auto* old = new Score(nullptr, 200, kind_tune);
  EXPECT_EQ(fill_pool(*old), 8191);
  Score keep(nullptr, 40, kind_tune);
  delete old;
  MessageCapture msgs;
  EXPECT_EQ(fill_pool(keep), sclin_max * 40);
  std::string before = cell_dump(&keep);
  Score more(nullptr, 200, kind_tune);
  EXPECT_EQ(fill_pool(more), 8191 - sclin_max * 40);
  EXPECT_EQ(cell_dump(&keep), before);  // reachable cells were not handed out again
  EXPECT_TRUE(msgs.has("> 8192 multi notes"));
}

TEST_F(Pool, ResetCutsChainsOfLiveScores) {
  Score scratch(nullptr, 40, kind_tune);
  Section* head = scratch.get_section(0, 0);
  *head = note(1);
  *head->find_or_add(nullptr, kind_tune) = note(2);
  // Chains of a score that is still in use are cut as well, otherwise its links would lead to
  // cells that are handed out anew. The head's own note survives, since it is stored in the score.
  note_pool.reset(kind_tune);
  EXPECT_EQ(head->next(), nullptr);
  EXPECT_EQ(note_pool.used(kind_tune), 0);
  EXPECT_EQ(head->colour(), 1u);
}

}  // namespace

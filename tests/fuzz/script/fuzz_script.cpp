// Script interpreter and "mod times" on arbitrary text of up to 2000 bytes,
// each run on a fresh music score, scratch tune and two tunes: no crash or
// hang, chains stay inside their pool half, and tunes that no "put" names
// keep their notes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "score/mod_script.h"
#include "score/msg.h"
#include "score/notepool.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/script.h"
#include "tests/support/tune_gen.h"

namespace {
void drop(const char*) {}

bool fake_patch(int, const char* text, uint8_t* v) {
  if (text[0] != 'F') return false;
  std::memset(v, 1, info_patch_values);
  return true;
}

void check_chains(const Score* sc) {
  for (int i = 0; i < sclin_max * sc->len; ++i) {
    int steps = 0;
    for (const Section* p = sc->cells[i].next(); p; p = p->next()) {
      unsigned ind = static_cast<unsigned>(p - pool_cells);
      if (!NotePool::in_half(sc->kind, ind) || ++steps > pool_size) std::abort();
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2000) return 0;
  set_msg_sink(drop);
  script_hooks.parse_msynth = fake_patch;
  reset_model();
  Score* music = new Score(nullptr, music_len0, kind_music);
  Score* scratch = new Score(nullptr, tune_len0, kind_tune);
  Score* t1 = new Score("t1", tune_len0, kind_tune);
  Score* t2 = new Score("t2", tune_len0, kind_tune);
  scores.add(t1);
  scores.add(t2);
  for (int c = 0; c < 30; c += 3) {
    place_note(t1, {c % 45, c, 2, 0, c % 6, c % 3});
    place_note(t2, {(c * 7) % 45, c + 1, 1, 1, (c + 1) % 6, 0});
  }
  std::string before = cell_dump(t1) + "|" + cell_dump(t2);
  std::string text(reinterpret_cast<const char*>(data), size);  // NUL bytes and all, as the editor keeps them
  int key = 0, nupq = 4;
  ScriptEnv env{music, scratch, "song", &key, &nupq};
  run_script(text, env, true);
  std::string upto_nul = text.c_str();
  run_script(upto_nul, env, false);
  for (Score* sc : {music, scratch, t1, t2}) check_chains(sc);
  if (text.find("put") == std::string::npos && scores.count() == 2 &&
      cell_dump(t1) + "|" + cell_dump(t2) != before)
    std::abort();
  std::string moved = text;
  modify_script(moved, 16, 23, 8);
  modify_script(moved, 24, 15, 8);
  delete music;
  delete scratch;
  reset_model();
  return 0;
}

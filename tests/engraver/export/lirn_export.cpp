#include "tests/engraver/export/lirn_export.h"

#include "app/file_cmds.h"
#include "engraver/engrave.h"
#include "midifiles/file_hooks.h"
#include "score/abc_script.h"
#include "score/score.h"
#include "tests/support/tune_gen.h"

namespace {

LirnExport* current = nullptr;

Score* music_of(int view) { return view == music_view_nr && current ? current->app.music : nullptr; }
void show(const char* text) {
  if (current) current->result = text;
}

}  // namespace

LirnExport::LirnExport() {
  reset_model();
  abc_script.reset();
  current = this;
  app.hooks.view_score = music_of;
  app.hooks.prompt_result = show;
  file_hooks.engrave_abc = engrave_abc;
}

LirnExport::~LirnExport() {
  file_hooks = FileHooks();
  current = nullptr;
  abc_script.reset();
  reset_model();
}

bool LirnExport::load_song(const std::string& sco, const std::string& scr) {
  app.score_name = sco;  // the title of the export
  return app.read_sco(sco.c_str(), false) && app.read_script(scr.c_str());
}

void LirnExport::four_voices(int measures, int voices) {
  app.score_name = "four voices.sco";
  app.meter = 16;
  app.nupq = 4;
  Score* sc = app.music;
  uint32_t seed = 2026;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  // Score lines: 7 to the octave, higher numbers lower; line 27 is middle C.
  int line = 20;
  for (int m = 0; m < measures; ++m) {
    int col = m * 16;
    // Melody (black): quarters, a pair of eighths every other measure, a half
    // note tied into the next measure every fourth.
    int from = m % 4 == 0 && m > 0 ? 4 : 0;  // the tied note's second part is there
    for (int t = from; t < 16;) {
      int dur = m % 2 && (t == 4 || t == 6) ? 2 : 4;
      if (m % 4 == 3 && t == 12) dur = 8;
      line += next(2) ? 1 + next(2) : -1 - next(2);
      if (line < 14 || line > 24) line = 19;
      place_note(sc, {line, col + t, dur, next(9) == 0 ? 1 : 0, 0, 0});
      t += dur;
    }
    if (voices == 1) continue;
    // Chords (red): two half-note thirds.
    for (int h = 0; h < 2; ++h) {
      int low = 26 - next(3);
      place_note(sc, {low, col + 8 * h, 8, 0, 1, 0});
      place_note(sc, {low - 2, col + 8 * h, 8, 0, 1, 0});
    }
    // Counter line (blue): half notes, now and then a half rest.
    for (int h = 0; h < 2; ++h)
      if (next(5) != 0) place_note(sc, {23 + next(3) + 3 * h, col + 8 * h, 8, 0, 2, 0});
    // Bass (green): a whole note or two halves.
    if (m % 2)
      place_note(sc, {37 + next(3), col, 16, 0, 3, 0});
    else
      for (int h = 0; h < 2; ++h) place_note(sc, {33 + next(2) + 3 * h, col + 8 * h, 8, 0, 3, 0});
  }
  sc->end = measures * 16;
}

bool LirnExport::save(const std::string& path) { return ps_export_cmd(path.c_str()); }

// Scripts run over tunes made in the test, on a music score and scratch tune
// of their own; the notes and timed settings they make as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "score/info_cmd.h"
#include "score/score.h"
#include "score/scores.h"
#include "score/script.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

struct ScriptTest : ModelTest {
  Score* music = nullptr;
  Score* scratch = nullptr;
  int key = 0, nupq = 4;
  std::string base;
  MessageCapture msgs;

  void SetUp() override {
    ModelTest::SetUp();
    script_hooks = ScriptHooks();
    music = new Score(nullptr, music_len0, kind_music);
    scratch = new Score(nullptr, tune_len0, kind_tune);
  }
  void TearDown() override {
    delete music;
    delete scratch;
    script_hooks = ScriptHooks();
    ModelTest::TearDown();
  }
  bool run(const std::string& text, bool fresh = true) {
    ScriptEnv env{music, scratch, base.c_str(), &key, &nupq};
    return run_script(text, env, fresh);
  }
  // A tune with notes {line, col, dur, colour, sign}.
  Score* tune(const char* name, std::vector<GenNote> notes, int meter = 0) {
    Score* sc = new Score(name, tune_len0, kind_tune);
    sc->meter = meter;
    scores.add(sc);
    for (const GenNote& n : notes) EXPECT_TRUE(place_note(sc, n));
    return sc;
  }
  std::string messages() const {
    std::string s;
    for (const std::string& l : msgs.lines) s += l + "|";
    return s;
  }
};

inline GenNote note(int line, int col, int dur = 1, int colour = 0, int sign = 0) {
  GenNote n{};
  n.line = line;
  n.col = col;
  n.dur = dur;
  n.colour = colour;
  n.sign = sign;
  return n;
}

// Every note cell of the score (heads and chains), sorted, as
// "line:col:colour:sign" with ":tTUNE" for the music score's source tune.
inline std::string notes_of(Score* sc) {
  std::vector<std::string> v;
  for (int l = 0; l < sclin_max; ++l)
    for (int c = 0; c < sc->len; ++c)
      for (Section* p = sc->get_section(l, c); p; p = p->next()) {
        if (!p->holds_note()) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d:%d:%u:%u", l, c, p->colour(), p->sign());
        std::string s = buf;
        if (sc->kind == kind_music) s += ":t" + std::to_string(p->src_tune());
        v.push_back(s);
      }
  std::sort(v.begin(), v.end());
  std::string out;
  for (const std::string& s : v) out += s + " ";
  return out;
}

// A record as text: its tag and the fields its tag uses.
inline std::string rec_text(const InfoCmd& r) {
  const InfoValue& v = r.value;
  char buf[160];
  switch (r.tag) {
    case info_tune:
      std::snprintf(buf, sizeof buf, "11:%s", v.name);
      break;
    case info_midi_instr:
    case info_midi_perc:
      std::snprintf(buf, sizeof buf, "%d:%d,%d,%d,%d,%d,%d g%d", r.tag, v.midi.nr[0], v.midi.nr[1], v.midi.nr[2],
                    v.midi.nr[3], v.midi.nr[4], v.midi.nr[5], v.midi.group);
      break;
    case info_purple_start_harm:
    case info_purple_sustain_harm:
      std::snprintf(buf, sizeof buf, "%d:%d,%d,%d,%d,%d", r.tag, v.harm[0], v.harm[1], v.harm[2], v.harm[3], v.harm[4]);
      break;
    case info_blue_chorus:
    case info_blue_rich:
      std::snprintf(buf, sizeof buf, "%d:%d", r.tag, v.flag);
      break;
    case info_red_start_wave:
    case info_red_sustain_wave:
    case info_green_wave1:
    case info_green_wave2:
    case info_black_fm:
    case info_black_modmod:
    case info_brown_fm:
    case info_brown_modmod:
      std::snprintf(buf, sizeof buf, "%d:%d,%d", r.tag, v.pair.a, v.pair.b);
      break;
    case info_msynth:
      std::snprintf(buf, sizeof buf, "61:c%d %d%d%d", v.patch.col, v.patch.v[0], v.patch.v[1], v.patch.v[2]);
      break;
    case info_mode:
      std::snprintf(buf, sizeof buf, "62:c%d %c", v.cv.col, v.cv.v[0] ? v.cv.v[0] : '0');
      break;
    default:
      if (r.tag >= info_reverb) {
        std::snprintf(buf, sizeof buf, "%d:c%d %d,%d,%d,%d", r.tag, v.cv.col, v.cv.v[0], v.cv.v[1], v.cv.v[2],
                      v.cv.v[3]);
      } else {
        std::snprintf(buf, sizeof buf, "%d:%d", r.tag, v.ival);
      }
  }
  return buf;
}

// The records of column t in order, "; "-separated.
inline std::string recs_at(const Score* music, int t) {
  std::string s;
  if (!music->info || t >= music->len) return s;
  for (const InfoCmd* p = &music->info[t]; p; p = p->next_rec) {
    if (p->tag == info_free) continue;
    if (!s.empty()) s += "; ";
    s += rec_text(*p);
  }
  return s;
}

// Every column's records, "col=[...]" for the columns that have any.
inline std::string all_recs(const Score* music) {
  std::string s;
  for (int t = 0; t < music->len; ++t) {
    std::string r = recs_at(music, t);
    if (!r.empty()) s += std::to_string(t) + "=[" + r + "] ";
  }
  return s;
}

// Scores built in memory for the note-list and mixer tests, with the play
// settings, colour settings and instruments restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "score/score.h"
#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/mixer.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "tests/support/tune_gen.h"

class PlayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_model();
    saved_settings_.assign(colour_settings, colour_settings + nr_colours);
    for (int c = 0; c < nr_colours; ++c) saved_instr_.push_back(Saved::of(col2instr(c)));
    PlayContext& pc = play_ctx();
    pc.task = task_audio;
    pc.only_colour = -99;
    pc.only_sampled = false;
    pc.tempo = 11;
    pc.repeat = false;
    pc.stop = false;
    pc.exec_info_col = nullptr;
    sample_rate = 44100;
    set_rate_consts();
    sc = new Score("t", tune_len0, kind_tune);
  }
  void TearDown() override {
    delete sc;
    std::copy(saved_settings_.begin(), saved_settings_.end(), colour_settings);
    for (int c = 0; c < nr_colours; ++c) saved_instr_[c].restore(col2instr(c));
    play_ctx().exec_info_col = nullptr;
    sample_rate = 44100;
    set_rate_consts();
    reset_model();
  }

  void note(const GenNote& n) { ASSERT_TRUE(place_note(sc, n)) << "line " << n.line << " col " << n.col; }
  NoteBuf& voice(int v) { return note_bufs().voices[v]; }
  // The events of voice v up to and without its eSleep.
  std::vector<NoteEvent> events(int v) {
    NoteBuf& b = voice(v);
    std::vector<NoteEvent> out(b.events.begin(), b.events.begin() + b.last + 1);
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
      EXPECT_EQ(out.back().cat, eSleep);
      out.pop_back();
    }
    return out;
  }
  bool fill(int start = 0, int stop = 0) { return note_bufs().fill_note_bufs(start, stop, sc); }

  static constexpr int h = 22050;  // units per third at 44100 Hz
  Score* sc = nullptr;

 private:
  struct Saved {
    int attack, decay, location, note_limit;
    static Saved of(const Instrument* i) { return {i->attack, i->decay, i->location, i->note_limit}; }
    void restore(Instrument* i) const {
      i->attack = attack;
      i->decay = decay;
      i->location = location;
      i->note_limit = note_limit;
    }
  };
  std::vector<ColourSettings> saved_settings_;
  std::vector<Saved> saved_instr_;
};

// Renders the filled lists until the mixer ends (at most max_periods):
// interleaved 16-bit frames, left first.
inline std::vector<int16_t> render_frames(int max_periods = 2000) {
  std::vector<int16_t> out;
  std::vector<int16_t> period(2 * period_size);
  for (int p = 0; p < max_periods; ++p) {
    bool go_on = mix_period_frames(period.data());
    out.insert(out.end(), period.begin(), period.end());
    if (!go_on) break;
  }
  return out;
}

// The same through the float path: left and right sides.
struct Sides {
  std::vector<float> left, right;
};
inline Sides render_sides(int max_periods = 2000) {
  Sides s;
  std::vector<float> l(period_size), r(period_size);
  for (int p = 0; p < max_periods; ++p) {
    bool go_on = mix_period(l.data(), r.data());
    s.left.insert(s.left.end(), l.begin(), l.end());
    s.right.insert(s.right.end(), r.begin(), r.end());
    if (!go_on) break;
  }
  return s;
}

// Scripts run over a music score of the test's own, then their timed settings
// executed; the panel values, colour settings and posted events as text.
#pragma once

#include <string>
#include <vector>

#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "sound/panel_positions.h"
#include "sound/play_context.h"
#include "sound/timed_settings.h"
#include "sound/uev_post.h"
#include "tests/score/script/script_fixture.h"

// Puts the shared panel, colour, reverb, tempo and hook state into a known condition before each
// test and puts it back afterwards, so tests in one program do not affect each other.
struct TimedTest : ScriptTest {
  // Static because the event callback has no capture and so cannot reach the fixture. It outlives
  // each test, which is why SetUp() clears it.
  static std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
  }
  // The colour settings as SetUp() found them. TearDown() puts them back, and a test may copy them
  // back itself to undo its own changes.
  ColourSettings saved[nr_colours];
  int tempo10 = 11;  // the play context's tempo, read by model_state()

  void SetUp() override {
    // The base class goes first, so that the copy below holds the settings as it leaves them.
    ScriptTest::SetUp();
    for (int c = 0; c < nr_colours; ++c) saved[c] = colour_settings[c];
    panel_positions() = PanelPositions();
    instruments().reverb.attach(nullptr, 4, 0);
    timed_hooks = TimedHooks();
    play_ctx().tempo = 11;
    play_ctx().midi.set_defaults();
    script_hooks.parse_msynth = parse_msynth_values;
    events().clear();
    // An event is kept as its tag and two arguments, for example "dr46(1,0)".
    set_uev_post([](int tag, int a, int b) {
      events().push_back(std::string(tag2str(tag)) + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
    });
  }
  void TearDown() override {
    // The callback goes first, so nothing done in the rest of the teardown is recorded.
    set_uev_post(nullptr);
    play_ctx().tempo = 11;
    play_ctx().midi.set_defaults();
    for (int c = 0; c < nr_colours; ++c) colour_settings[c] = saved[c];
    panel_positions() = PanelPositions();
    instruments().reverb.attach(nullptr, 4, 0);
    timed_hooks = TimedHooks();
    ScriptTest::TearDown();
  }
  // A space follows every event, the last one too, so expected texts must end in one. No events
  // give an empty string.
  std::string event_text() const {
    std::string s;
    for (const std::string& e : events()) s += e + " ";
    return s;
  }
};

// Every panel value and colour setting as "name=value ".
inline std::string model_state(int = 0) {
  int tempo10 = play_ctx().tempo;
  std::string s;
  // The space ends the entry, and state_diff() cuts there, so a name must not contain one.
  auto put = [&](const std::string& name, int v) { s += name + "=" + std::to_string(v) + " "; };
  auto fm = [&](const char* n, const FMPositions& p) {
    std::string b = n;
    // Two positions share one number: x 2 and y 3 give 23. With y from 0 to 7 an x of -1 gives -10
    // to -3, which no other x can produce.
    put(b + ".fm", p.fm_x * 10 + p.fm_y);
    put(b + ".dt", p.detune);
    put(b + ".mm", p.mm_x * 10 + p.mm_y);
    put(b + ".at", p.attack);
    put(b + ".dc", p.decay);
  };
  const PanelPositions& p = panel_positions();
  fm("black", p.fm[fm_black]);
  fm("brown", p.fm[fm_brown]);
  put("red.stw", p.red.start_x * 10 + p.red.start_y);
  put("red.suw", p.red.sus_x * 10 + p.red.sus_y);
  put("red.sa", p.red.start_amp);
  put("red.tone", p.red.tone);
  put("red.su", p.red.startup);
  put("red.dc", p.red.decay);
  put("red.dl", p.red.dur_limit);
  put("green.w1", p.green.w1_x * 10 + p.green.w1_y);
  put("green.w2", p.green.w2_x * 10 + p.green.w2_y);
  put("green.fr", p.green.freq_ratio);
  put("green.ch", p.green.chorus);
  put("green.at", p.green.attack);
  put("green.dc", p.green.decay);
  put("blue.at", p.blue.attack);
  put("blue.dc", p.blue.decay);
  put("blue.dl", p.blue.dur_limit);
  put("blue.lp", p.blue.lowpass);
  for (int i = 0; i < 5; ++i) put("purple.sth" + std::to_string(i), p.purple.startup_harm[i]);
  for (int i = 0; i < 5; ++i) put("purple.suh" + std::to_string(i), p.purple.sustain_harm[i]);
  put("purple.su", p.purple.startup);
  put("purple.dc", p.purple.decay);
  put("purple.snd", p.purple.sound);
  const Reverb& rev = instruments().reverb;
  // 9 means that the reverb is attached to none of the colours' instruments: type 2 with modulate
  // 1 then gives 219.
  int rev_col = 9;
  for (int c = 0; c < nr_colours; ++c)
    if (rev.attached == col2instr(c)) rev_col = c;
  put("reverb", rev.type * 100 + rev.modulate * 10 + rev_col);
  put("tempo", tempo10);
  for (int c = 0; c < nr_colours; ++c) {
    const ColourSettings& cs = colour_settings[c];
    std::string b = colour_words[c];
    put(b + ".mode", cs.mode);
    for (int g = 0; g < 3; ++g) put(b + ".a" + std::to_string(g), cs.ampl[g]);
    for (int g = 0; g < 3; ++g) put(b + ".eq" + std::to_string(g), cs.eq[g]);
    put(b + ".smode", cs.sample_mode);
    put(b + ".wa", cs.wave_ampl);
    put(b + ".cpit", cs.ctr_pitch);
    put(b + ".sloc", cs.sampled_loc);
    // One decimal digit for each setting: speed 3, tension 2, decay 5 and dirty 1 give 3251. This
    // stays unambiguous while the last three are below 10.
    put(b + ".phm", cs.phm_speed * 1000 + cs.phm_tension * 100 + cs.phm_decay * 10 + cs.phm_dirty);
    put(b + ".bf", cs.base_freq);
    put(b + ".rich", cs.blue_rich);
    put(b + ".chorus", cs.blue_chorus);
    // This entry and the next come from the panel positions, not from the colour settings like the
    // rest of the loop.
    put(b + ".mseq", p.msynth_shared[c]);
    put(b + ".wf", p.wave_file[c]);
  }
  return s;
}

// The entries of after that differ from before.
inline std::string state_diff(const std::string& before, const std::string& after) {
  // Cuts at each space and drops whatever follows the last one, so a text from model_state()
  // leaves no empty entry at its end.
  auto split = [](const std::string& s) {
    std::vector<std::string> v;
    size_t at = 0;
    for (size_t sp; (sp = s.find(' ', at)) != std::string::npos; at = sp + 1) v.push_back(s.substr(at, sp - at));
    return v;
  };
  std::vector<std::string> b = split(before), a = split(after);
  std::string out;
  // Entries are paired by position, so both texts must list the same names in the same order. "a=1
  // b=2 " against "a=1 b=3 " gives "b=3 ", the later value. Entries past the end of the shorter
  // text are not compared.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) out += a[i] + " ";
  return out;
}

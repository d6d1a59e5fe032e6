/*
 * Checks the text line that write_set_line makes from a colour's settings, and the instrument
 * values that apply_panel derives from the same panel positions. Both work on shared global state,
 * namely the panel positions, colour_settings and the instruments, which the tests change directly
 * before asking for a line. Where the sound is checked as well, the order is reset, change, apply,
 * then compare. The remaining tests cover the extended amplitude syntax, mono synth patches,
 * buffers that are too small and wave files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/panels/panel_model.h"
#include "app/panels/set_line.h"
#include "sound/instr_tables.h"
#include "sound/instruments.h"
#include "sound/msynth.h"
#include "sound/wave_samples.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/support/alert_capture.h"

namespace {

// Returns the written line, or an empty string after a refusal. The buffer starts full of '#', so
// a refused write passes only if it puts a terminator at the very start, and the result must be
// empty exactly when write_set_line returns false.
std::string line_of(int col, bool sampled, int size = 200) {
  std::string buf(size_t(size), '#');
  bool ok = write_set_line(col, sampled, buf.data(), size);
  std::string s = buf.c_str();
  EXPECT_EQ(ok, !s.empty()) << s;
  return s;
}

using SetLineTest = PanelSettingsTest;

TEST_F(SetLineTest, StartValuesOfEveryPanel) {
  // The sampled flag picks the form of the line: without it the settings of the synthesised
  // instrument are written, with it those of the physical model. Colours 0 and 5 share the FM
  // form.
  struct Case {
    int col;
    bool sampled;
    const char* line;
  } cases[] = {
      {0, false, "set black m:nat fm:2,3 dt:0 at:0 dc:1 mm:0,0 bf:off a:5"},
      {1, false, "set red m:nat stw:4,3 suw:3,3 sa:2 su:2 dc:1 dl:0 tone:0 a:5"},
      {2, false, "set blue m:nat rich:off ch:off at:0 dc:2 dl:0 lp:1 a:5"},
      {3, false, "set green m:nat w1:2,3 w2:3,2 fr:2 ch:1 at:1 dc:3 a:5"},
      {4, false, "set purple m:nat sth:3,0,0,1,2 suh:2,3,3,1,2 su:2 snd:0 dc:1 a:5"},
      {5, false, "set brown m:nat fm:2,3 dt:0 at:0 dc:1 mm:0,0 bf:off a:5"},
      {0, true, "set black phm:1,3,4,0 wa:3 cpit:off"},
      {3, true, "set green phm:4,3,3,0 wa:3 cpit:off"},
      {5, true, "set brown phm:4,5,1,0 wa:3 cpit:off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(line_of(c.col, c.sampled), c.line);
  }
}

// A changed setting gives its line, and applying the positions gives the
// instrument the table value of each position.
TEST_F(SetLineTest, ChangedSettingsGiveTheirLineAndTheirSound) {
  PanelPositions& p = panel_positions();
  InstrumentSet& in = instruments();
  struct Case {
    int col;
    std::function<void()> change;
    const char* line;
    std::function<void()> check;
  } cases[] = {
      {5,
       [&] {
         // The first pair, -1 and 7, comes out as fm and the last pair, 5 and 3, as mm. The bf
         // field comes from base_freq in the colour settings, not from the positions.
         p.fm[fm_brown] = FMPositions{-1, 7, 5, 5, 5, 5, 3};
         colour_settings[5].base_freq = true;
       },
       "set brown m:nat fm:-1,7 dt:5 at:5 dc:5 mm:5,3 bf:on a:5",
       [&] {
         EXPECT_FLOAT_EQ(in.brown.ratio, 0.5f);
         EXPECT_EQ(in.brown.factor, 2);
         EXPECT_FLOAT_EQ(in.brown.index, 10.0f / 512);
         EXPECT_EQ(in.brown.decay, 40);
         EXPECT_EQ(in.brown.attack, 20);
         EXPECT_TRUE(in.brown.modmod);
         EXPECT_FLOAT_EQ(in.brown.mm_freq, 10.0f);
         EXPECT_FLOAT_EQ(in.black.ratio, 3.0f);  // the other FM panel is untouched
       }},
      {1, [&] { p.red = RedPositions{1, 2, 5, 4, 3, 0, 5, 3, 1}; },
       "set red m:nat stw:1,2 suw:5,4 sa:3 su:0 dc:5 dl:3 tone:1 a:5",
       [&] {
         // Both number pairs are looked up as positions in warped_wave, so 1,2 and 5,4 must select
         // the same waves here as in the line.
         EXPECT_EQ(in.red.start_wave, warped_wave(1, 2));
         EXPECT_EQ(in.red.sustain_wave, warped_wave(5, 4));
         EXPECT_EQ(in.red.note_limit, 4);
         EXPECT_EQ(in.red.tone, 1);
         EXPECT_EQ(in.red.attack, 0);
       }},
      {3, [&] { p.green = GreenPositions{1, 2, 4, 4, 2, 1, 0, 0}; },
       "set green m:nat w1:1,2 w2:4,4 fr:2 ch:1 at:0 dc:0 a:5",
       [&] {
         EXPECT_FLOAT_EQ(in.green.ratio, 2.002f);
         EXPECT_EQ(in.green.wave2, warped_wave(4, 4));
         EXPECT_EQ(in.green.decay, 1);
       }},
      {2,
       [&] {
         p.blue = BluePositions{5, 0, 4, 4};
         colour_settings[2].blue_rich = true;
       },
       "set blue m:nat rich:on ch:off at:5 dc:0 dl:4 lp:4 a:5",
       [&] {
         EXPECT_EQ(in.blue.width, 80);
         EXPECT_EQ(in.blue.note_limit, 8);
         EXPECT_TRUE(*in.blue.rich_box);
       }},
      {4,
       [&] {
         p.purple = PurplePositions{{0, 1, 2, 3, 3}, {3, 2, 1, 0, 0}, 4, 3, 2};
         // The amplitude lives in the colour settings, outside the panel positions, and gives a:9
         // in place of the usual a:5.
         colour_settings[4].ampl[0] = 9;
       },
       "set purple m:nat sth:0,1,2,3,3 suh:3,2,1,0,0 su:4 snd:3 dc:2 a:9",
       [&] {
         // Each harmonic's position is turned into an amplitude: the fourth start position is 3
         // and gives 1.0, the second sustain position is 2 and gives 0.5.
         EXPECT_FLOAT_EQ(in.purple.start_amp[3], 1.0f);
         EXPECT_FLOAT_EQ(in.purple.sus_amp[1], 0.5f);
         EXPECT_EQ(in.purple.sound, 3);
         EXPECT_EQ(in.purple.attack, 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The reset comes first because a case sets only what it changes, and its expected line counts
    // on start values for the rest, such as a:5. The check must follow apply_panel, which carries
    // the positions over to the instrument.
    reset_panel_settings();
    c.change();
    apply_panel(c.col);
    EXPECT_EQ(line_of(c.col, false), c.line);
    c.check();
  }
}

TEST_F(SetLineTest, ExtendedSyntaxWritesThreeGroupLevels) {
  // With this switch on, the single a: field gives way to one field for each of the three group
  // levels.
  extended_syntax = true;
  int* a = colour_settings[1].ampl;
  a[0] = 0, a[1] = 7, a[2] = 9;
  EXPECT_EQ(line_of(1, false), "set red m:nat stw:4,3 suw:3,3 sa:2 su:2 dc:1 dl:0 tone:0 a-0:0 a-1:7 a-2:9");
}

TEST_F(SetLineTest, MonoSynthModeWritesThePatch) {
  colour_settings[3].mode = mode_msynth;
  EXPECT_EQ(line_of(3, false), "set green msynth:F5,32300,314,346,5000021,500,17680,0,065703,64010,5");
  MSynthPatch patch;
  // parse accepts digits that are too high for their widgets; the limits show only after apply.
  // The last field goes in as f and comes back as 8, and the 2 in ff211 comes back as 1.
  ASSERT_TRUE(patch.parse(3, "F5,fffff,fff,fff,fffff1f,fff,fffff,f,ffffff,ff211,f"));
  col2msynth(3)->own.edit([&](MSynthSettings& s) { s.apply(patch); });
  // Digits beyond a widget's range come back clamped to it.
  EXPECT_EQ(line_of(3, false), "set green msynth:F5,82861,a28,a98,f489911,555,aaaa2,6,aaaa88,f7111,8");
}

TEST_F(SetLineTest, LinesThatDoNotFitAreRefusedWhole) {
  const std::string full = line_of(1, false);
  // The largest size here equals the line's length, which leaves no byte for the terminator.
  for (int size : {1, 20, 30, int(full.size())}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(line_of(1, false, size), "");
  }
  // The amplitude suffix always has its room at the end.
  EXPECT_EQ(line_of(1, false, int(full.size()) - 4 + ampl_suffix_room + 1), full);
  // The 4 is the length of " a:5". The text before it needs ampl_suffix_room + 1 more bytes,
  // however short the actual suffix is, so one byte less is refused.
  EXPECT_EQ(line_of(1, false, int(full.size()) - 4 + ampl_suffix_room), "");
  colour_settings[1].mode = mode_msynth;
  EXPECT_EQ(line_of(1, false, 40), "");
}

TEST_F(SetLineTest, WaveFileModeNeedsAScannedListAndAChosenFile) {
  WaveSamples& ws = wave_samples();
  // The list end is saved because this test overwrites it, and it is put back in the last step.
  const int last = ws.last;
  colour_settings[1].sample_mode = sample_wave_file;
  {
    AlertCapture alerts;
    // An end index of -1 means that no list has been read, while 0 below means one entry, at index
    // 0.
    ws.last = -1;
    EXPECT_EQ(line_of(1, true), "");
    EXPECT_TRUE(alerts.has("dump settings: wave files not yet read"));
  }
  ws.last = 0;
  ws.files[0].number = 12;
  {
    AlertCapture alerts;
    EXPECT_EQ(line_of(1, true), "");
    EXPECT_TRUE(alerts.has("dump settings: no wave file for red instrument"));
  }
  // The position holds the file's number, 12, not its index 0 in the list, and the number is what
  // the line shows.
  panel_positions().wave_file[1] = 12;
  colour_settings[1].wave_ampl = 6;
  colour_settings[1].ctr_pitch = true;
  EXPECT_EQ(line_of(1, true), "set red wf:12 wa:6 cpit:on");
  ws.last = last;
}

}  // namespace

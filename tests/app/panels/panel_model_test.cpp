/*
 * Tests the panel model without any widgets: which level get_ampl hands out, how colour words and
 * slider texts are looked up, and how wild positions are brought into range. The fixture resets
 * the settings before and after each test, so a test may change the global model freely. Pointers
 * are compared as well as values, because callers write through them.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/panels/panel_model.h"
#include "sound/instruments.h"
#include "tests/app/panels/panel_fixture.h"
#include "tests/support/alert_capture.h"

namespace {

using PanelModelTest = PanelSettingsTest;

TEST_F(PanelModelTest, GetAmplPicksTheLevelThePlayerReads) {
  ColourSettings& s = colour_settings[2];
  s.ampl[0] = 1, s.ampl[1] = 2, s.ampl[2] = 3;
  EXPECT_EQ(get_ampl(2, true, 1), &s.wave_ampl);
  EXPECT_EQ(get_ampl(2, false, 2), &s.ampl[0]);  // without extended syntax group 0's
  extended_syntax = true;
  EXPECT_EQ(get_ampl(2, false, 2), &s.ampl[2]);
  // A group read from a two-bit field may be 3.
  EXPECT_EQ(get_ampl(2, false, 3), &s.ampl[2]);
  EXPECT_EQ(get_ampl(2, false, -1), &s.ampl[0]);
  // In synth mode the level belongs to the synth, and it follows msynth_shared: once colour 2
  // shares colour 4's settings, colour 4's level is the one returned.
  s.mode = mode_msynth;
  EXPECT_EQ(get_ampl(2, false, 1), &panel_positions().msynth_ampl[2]);
  panel_positions().msynth_shared[2] = 4;
  EXPECT_EQ(get_ampl(2, false, 1), &panel_positions().msynth_ampl[4]);
}

TEST_F(PanelModelTest, GetAmplOutOfRangeGivesLevelZero) {
  for (int col : {-1, 6, 7}) {
    // A new capture per colour makes each bad colour raise its own alert.
    AlertCapture alerts;
    int* a = get_ampl(col, false, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(*a, 0);
    EXPECT_TRUE(alerts.has("get_ampl?"));
  }
  // Mode 3 is no known mode, so a good colour fails in the same way: an alert and a pointer to a
  // zero, never null.
  colour_settings[1].mode = 3;
  AlertCapture alerts;
  EXPECT_EQ(*get_ampl(1, false, 0), 0);
  EXPECT_TRUE(alerts.has("get_ampl?"));
}

TEST_F(PanelModelTest, ColourWords) {
  bool found = true;
  EXPECT_EQ(name2col("purple", &found), 4);
  EXPECT_TRUE(found);
  // Colour words are case-sensitive. An unknown one gives 0, reported through found if that is
  // passed and by an alert if not.
  EXPECT_EQ(name2col("Red", &found), 0);
  EXPECT_FALSE(found);
  AlertCapture alerts;
  EXPECT_EQ(name2col("Red"), 0);
  EXPECT_TRUE(alerts.has("unknown color Red"));
  EXPECT_STREQ(colour_word(5), "brown");
  EXPECT_STREQ(colour_word(9), "black");
}

TEST_F(PanelModelTest, ValueTexts) {
  struct Case {
    std::string got, want;
  } cases[] = {
      {dur_limit_text(0), "no limit"}, {dur_limit_text(3), "4"},      {gain_text(5), "0.25"},
      {gain_text(9), "1.00"},          {fm_ratio_text(-1), "0.5"},    {fm_ratio_text(2), "3.0"},
      {fm_index_text(3), "2.0"},       {green_ratio_text(1, 2), "2.0"}, {reverb_text(0), ""},
      {reverb_text(4), "1.0 long"},    {reverb_text(5), "?"},         {mm_freq_text(0), "0.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Positions from a script or a file may lie outside the widgets' ranges:
// they are clamped before any table is indexed, and stay clamped.
TEST_F(PanelModelTest, OutOfRangePositionsAreClamped) {
  PanelPositions& p = panel_positions();
  p.fm[fm_black] = FMPositions{-9, 99, 99, -3, 99, 99, 99};
  p.red = RedPositions{0, 5, 99, -1, 9, 9, 9, 9, 5};
  p.green.w1_x = 5;
  p.purple.startup_harm[2] = 7;
  p.blue.lowpass = -4;
  // Clamping writes back into the model, so p, a reference to it, shows the corrected values: fm_x
  // goes from -9 to -1 and start_y from 5 to 4.
  apply_all_panels();
  EXPECT_EQ(p.fm[fm_black].fm_x, -1);
  EXPECT_EQ(p.fm[fm_black].fm_y, 7);
  EXPECT_EQ(p.fm[fm_black].attack, 0);
  EXPECT_EQ(p.red.start_x, 1);
  EXPECT_EQ(p.red.start_y, 4);
  EXPECT_EQ(p.red.tone, 1);
  EXPECT_EQ(p.green.w1_x, 4);
  EXPECT_EQ(p.purple.startup_harm[2], 3);
  EXPECT_EQ(p.blue.lowpass, 0);
  EXPECT_EQ(instruments().blue.width, 2);
  EXPECT_FLOAT_EQ(instruments().black.ratio, 0.5f);
}

TEST_F(PanelModelTest, ReverbMovesToTheColoursInstrument) {
  set_reverb(3, 0, 0);
  EXPECT_EQ(instruments().reverb.attached, &instruments().green);
  EXPECT_EQ(instruments().reverb.type, 0);
  set_reverb(1, 9, -2);  // a negative value from a script
  EXPECT_EQ(instruments().reverb.attached, &instruments().red);
  // There is one reverb for all colours; attaching it to red must also clear green's pointer to
  // it.
  EXPECT_EQ(instruments().green.reverb, nullptr);
  EXPECT_EQ(instruments().reverb.type, 4);
  EXPECT_FALSE(instruments().reverb.modulate);
}

}  // namespace

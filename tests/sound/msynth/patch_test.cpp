/*
 * Checks the way from patch text to the values of an MSynthPatch and back, and the texts shown for
 * slider positions. parse reads one digit per value, limits it to the range of its widget and
 * accepts older forms of the text, while write_text gives the F5 form. A text that parse refuses
 * leaves the values and the colour as they were. Most tests run over a table of cases and use
 * SCOPED_TRACE or a message to name the failing one.
 */
#include "sound/msynth_patch.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/msynth_tables.h"
#include "tests/support/capture.h"

namespace {

// EXPECT_TRUE is used because ASSERT_TRUE needs a function returning void. The buffer has room for
// the 51 characters of an F5 text and the final zero.
std::string text_of(const MSynthPatch& p) {
  char buf[64];
  EXPECT_TRUE(p.write_text(buf, sizeof buf));
  return buf;
}

TEST(MSynthPatch, DefaultPatchWritesBackUnchanged) {
  MSynthPatch p;
  // The colour is not part of the text: it comes from the first argument, and is checked
  // separately below.
  ASSERT_TRUE(p.parse(3, msynth_default_patch));
  EXPECT_EQ(p.colour, 3);
  EXPECT_EQ(text_of(p), msynth_default_patch);
  // A few values by their widget: VCO1 pulse, LFO sync'ed, lowpass, master 5.
  EXPECT_EQ(p.v[msynth_vco1_wave], 2);
  EXPECT_EQ(p.v[msynth_synced], 1);
  EXPECT_EQ(p.v[msynth_mode], 1);
  EXPECT_EQ(p.v[30], 5);
  EXPECT_EQ(p.v[28], 6);
  char line[100];
  ASSERT_TRUE(p.write_line(line, sizeof line, "red"));
  EXPECT_EQ(std::string(line), std::string("set red msynth:") + msynth_default_patch);
  ASSERT_TRUE(p.write_line(line, sizeof line, ""));
  EXPECT_EQ(std::string(line), std::string("set  msynth:") + msynth_default_patch);
  // With too small a buffer write_line returns false but still leaves a terminated text: 19
  // characters and the final zero fill the 20 bytes.
  EXPECT_FALSE(p.write_line(line, 20, "red"));
  EXPECT_EQ(std::string(line).size(), 19u);
}

TEST(MSynthPatch, OlderFormsReadAsTheirF5Equivalent) {
  // In the F4 case 8142 becomes 81420, as the missing fifth digit is read as 0, and 7ab98 becomes
  // 798 without its second and third characters. In the F3 case a2598 splits into a25 and a98: the
  // leading a is used twice. In the F2 case two digits are missing from the first group and one
  // from f712, and all are filled with 0.
  struct Case {
    const char* old_text;
    const char* f5_text;
  } cases[] = {
      // Trigger box, then the two skipped characters of the third group.
      {"F4_8142,a25,7ab98,f480181,345,a9872,6,123456,f7121,8",
       "F5,81420,a25,798,f480181,345,a9872,6,123456,f7121,8"},
      // No VCO3 pitch: it follows VCO2's.
      {"F3_8142,a2598,f480181,345,a9872,6,123456,f7121,8",
       "F5,81420,a25,a98,f480181,345,a9872,6,123456,f7121,8"},
      // No FM depth and no clip box either.
      {"F2_814,a2598,f480181,345,a9872,6,123456,f712,8",
       "F5,81400,a25,a98,f480181,345,a9872,6,123456,f7120,8"},
      {"F5,81421,a25,798,f480181,345,a9872,6,123456,f7121,8",
       "F5,81421,a25,798,f480181,345,a9872,6,123456,f7121,8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_text);
    MSynthPatch old_p, f5;
    ASSERT_TRUE(old_p.parse(0, c.old_text));
    ASSERT_TRUE(f5.parse(0, c.f5_text));
    EXPECT_TRUE(old_p == f5);
    std::string written = text_of(old_p);
    EXPECT_EQ(written, c.f5_text);
    MSynthPatch again;
    ASSERT_TRUE(again.parse(0, written.c_str()));
    EXPECT_TRUE(again == old_p);
  }
}

TEST(MSynthPatch, DigitsClampToEachWidgetsRange) {
  MSynthPatch p;
  // The digit f is 15, which is at or above the maximum of each widget, so the values read are the
  // maxima themselves. Written back they show as digits: the first group fffff turns into 82861.
  ASSERT_TRUE(p.parse(0, "F5,fffff,fff,fff,fffffff,fff,fffff,f,ffffff,fffff,f"));
  for (int i = 0; i < msynth_values; ++i) EXPECT_EQ(p.v[i], msynth_max(i)) << i;
  EXPECT_EQ(p.v[msynth_lfo_wave], 4);
  EXPECT_EQ(p.v[msynth_vco2_wave], 2);
  EXPECT_EQ(p.v[20], 2);
  EXPECT_EQ(text_of(p), "F5,82861,a28,a98,f489981,555,aaaa2,6,aaaa88,f7121,8");
  MSynthPatch upper;
  ASSERT_TRUE(upper.parse(0, "F5,FFFFF,FFF,FFF,FFFFFFF,FFF,FFFFF,F,FFFFFF,FFFFF,F"));
  EXPECT_TRUE(upper == p);
}

TEST(MSynthPatch, BadTextsAreReportedAndChangeNothing) {
  // count is the number of valid digits found, also after a bad one: the g case still reaches 38.
  // A count of 39 does not make a text valid, as the cases with a wrong separator or prefix show,
  // and 40 stands for surplus digits.
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"F5,3230,314,346,5000021,500,17680,0,065703,64010,5", 38},   // one digit short
      {"F5,32300,314,346,5000021,500,17680,0,065703,64010,", 38},   // last group empty
      {"F5,32300,314,346,5000021,500,17680,0,065703,64010,55", 40}, // one too many
      {"F5,32300,314,346,5000021,500,17680,0,065703,64010,5,0", 40},
      {"F5,32300,314,346,50g0021,500,17680,0,065703,64010,5", 38},  // not a digit
      {"F5,32300;314,346,5000021,500,17680,0,065703,64010,5", 39},  // wrong separator
      {"F4_32300,314,346,5000021,500,17680,0,065703,64010,5", 39},  // F5 digits, F4 prefix
      {"F6,32300,314,346,5000021,500,17680,0,065703,64010,5", 39},  // unknown form
      {"", 0},
      {"F5,", 0},
  };
  MSynthPatch p;
  ASSERT_TRUE(p.parse(1, msynth_default_patch));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageCapture alerts;
    // Colour 4 is passed while the patch has colour 1, so a parse that stored the colour before
    // checking the text would be noticed.
    EXPECT_FALSE(p.parse(4, c.text));
    EXPECT_TRUE(alerts.has("set msynth: " + std::to_string(c.count) + " values read (expected 39)"));
    EXPECT_TRUE(alerts.has(std::string("string: ") + c.text));
    EXPECT_EQ(text_of(p), msynth_default_patch);
    EXPECT_EQ(p.colour, 1);
  }
}

TEST(MSynthSliderText, ShowsEachSettingInItsUnit) {
  // The text gives the setting and not the position: position 8 reads 0.02 on slider 0 but 0.95 on
  // slider 1. Some positions leave the scale, such as 9 on sliders 6 and 10, which reads "ring
  // mod.", and slider 20 shows an empty text at position 2.
  struct Case {
    int slider, pos;
    const char* text;
  } cases[] = {
      {0, 0, "0"},           {0, 8, "0.02"},        {1, 0, "0.05"},       {1, 8, "0.95"},
      {2, 15, "2.0"},        {3, 0, "1/2"},         {5, 10, "8"},         {6, 4, "50%"},
      {6, 9, "ring mod."},   {10, 9, "ring mod."},  {7, 8, "140%"},       {8, 15, "200.0"},
      {11, 9, "+/- 0.700"},  {12, 8, "+/- 1.40"},   {13, 5, "1.0"},       {16, 0, "0.01"},
      {19, 10, "1.67"},      {18, 10, "100%"},      {20, 2, ""},          {21, 0, "0"},
      {21, 6, "4.00"},       {27, 8, "28.0"},       {28, 0, "-5.0"},      {29, 7, "10.0"},
      {30, 8, "1.50"},       {26, 3, "8%"},
  };
  for (const Case& c : cases) {
    char buf[20];
    msynth_slider_text(c.slider, c.pos, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text) << c.slider << " at " << c.pos;
  }
}

}  // namespace

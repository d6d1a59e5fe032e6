// Panel settings back at their start values, the instruments following them.
#pragma once

#include <gtest/gtest.h>

#include "app/panels/panel_model.h"
#include "sound/colour_settings.h"
#include "sound/instruments.h"
#include "score/msg.h"
#include "sound/msynth.h"
#include "toolkit/alert.h"

// As in lirn, the score and sound code's messages go to the Alert window.
inline void messages_to_alert(const char* text) { alert("%s", text); }

inline void reset_panel_settings() {
  set_msg_sink(messages_to_alert);
  static const int phm_start[6][3] = {{1, 3, 4}, {2, 3, 4}, {3, 3, 4}, {4, 3, 3}, {4, 4, 2}, {4, 5, 1}};
  for (int c = 0; c < nr_colours; ++c) {
    ColourSettings s;
    for (int& e : s.eq) e = c;
    s.phm_speed = phm_start[c][0];
    s.phm_tension = phm_start[c][1];
    s.phm_decay = phm_start[c][2];
    colour_settings[c] = s;
    col2msynth(c)->own.edit([](MSynthSettings& m) { m.apply(default_msynth_patch()); });
    col2msynth(c)->share_settings(nullptr);
  }
  reset_panel_positions();
  extended_syntax = false;
  apply_all_panels();
}

struct PanelSettingsTest : ::testing::Test {
  void SetUp() override { reset_panel_settings(); }
  void TearDown() override { reset_panel_settings(); }
};

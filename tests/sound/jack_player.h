// The player's JACK client for tests that play through a test server: not
// connected to any port, its start-up lines kept off the test's output.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "sound/jack_out.h"
#include "sound/play_context.h"
#include "sound/player.h"

inline std::unique_ptr<JackOut> open_test_player_jack() {
  testing::internal::CaptureStdout();
  std::unique_ptr<JackOut> out(open_player_jack(fill_jack, &play_ctx().jack_run, false));
  testing::internal::GetCapturedStdout();
  return out;
}

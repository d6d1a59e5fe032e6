/*
 * Starts the X server and the toolkit once, before the first test, and supplies the hooks the
 * toolkit calls. handle_uev records each event before passing it to on_uev.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/base/x_env.h"

#include "tests/support/xserver.h"
#include "toolkit/loop.h"
#include "toolkit/xwindows.h"

std::vector<Uev> received_uevs;
void (*on_uev)(int, int, int) = nullptr;

void handle_uev(int tag, int p1, int p2) {
  received_uevs.push_back(Uev{tag, p1, p2});
  if (on_uev) on_uev(tag, p1, p2);
}
void exit_hook() {}

namespace {
struct XEnv : ::testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(test_xserver().ok()) << "Xvfb did not start";
    init_xwindows();
    start_xwindows();
  }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new XEnv);
}  // namespace

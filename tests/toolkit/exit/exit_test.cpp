/*
 * Runs the driver program once per mode in a process of its own and checks its exit status and
 * captured output. Separate processes are needed because the paths under test end the program,
 * which would take the test runner with them. Each test first makes sure the X server is up, since
 * the driver inherits DISPLAY from this process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/capture.h"
#include "tests/support/xserver.h"

void handle_uev(int, int, int) {}
void exit_hook() {}

namespace {
const std::string driver = LIRN_BIN_DIR "/toolkit_exit_driver";

RunResult run_mode(const char* mode) {
  TempDir dir;
  return run_program(dir.path, {driver, mode});
}
}  // namespace

TEST(ExitPaths, EndWithTheirMessageAndStatus) {
  ASSERT_TRUE(test_xserver().ok());
  struct Case {
    const char* mode;
    const char* text;
    int status;
  } cases[] = {
      {"goodbye", "Goodbye!\n", 0},
      {"sigint", "Bye!\n", 0},
      {"sigint-early", "Bye!\n", 0},
      {"lost", "Goodbye!\n", 0},
      {"alert-early", "early 42\n", 0},
  };
  // Status and text are checked apart, because several modes share status 0 and differ only in the
  // message.
  for (const Case& c : cases) {
    RunResult r = run_mode(c.mode);
    EXPECT_EQ(r.status, c.status) << c.mode << ": " << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.mode << ": " << r.out;
  }
}

TEST(ExitPaths, ExitHookRunsOnTheLoopsExits) {
  ASSERT_TRUE(test_xserver().ok());
  for (const char* mode : {"goodbye", "sigint"}) {
    RunResult r = run_mode(mode);
    EXPECT_NE(r.out.find("exit hook"), std::string::npos) << mode << ": " << r.out;
  }
}

TEST(ExitPaths, XProtocolErrorAborts) {
  ASSERT_TRUE(test_xserver().ok());
  RunResult r = run_mode("xerror");
  EXPECT_EQ(r.status, -1) << r.out;  // killed by SIGABRT
  EXPECT_NE(r.out.find("X_sig_handler: X error nr 3: BadWindow"), std::string::npos) << r.out;
}

TEST(ExitPaths, MissingDisplayEndsThroughErr) {
  ASSERT_TRUE(test_xserver().ok());
  // Copied into a string at once, since the pointer from getenv may become invalid when setenv
  // changes the variable.
  std::string saved = std::getenv("DISPLAY");
  setenv("DISPLAY", ":4711", 1);
  RunResult missing = run_mode("goodbye");
  // An unset variable is a different failure from a display that cannot be opened, and has its own
  // message.
  unsetenv("DISPLAY");
  RunResult unset = run_mode("goodbye");
  // Restored before the checks, so later tests find their server whatever the results are.
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("Error: cannot open display \":4711\""), std::string::npos)
      << missing.out;
  EXPECT_EQ(unset.status, 1);
  EXPECT_NE(unset.out.find("Error: display?"), std::string::npos) << unset.out;
}

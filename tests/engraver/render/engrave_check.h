// Test helper: a whole document engraved with a fresh run state and checked
// as a reader of the file would.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engraver/engrave.h"
#include "engraver/run_state.h"
#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"
#include "tests/engraver/text/spans.h"

// Engraves abc into ps_path: the export succeeds, the document is well formed
// and Ghostscript renders it without a word. Returns the file's text.
inline std::string engrave_checked(const std::string& abc, const std::string& ps_path, TempFiles& temp) {
  EngraverRun run;
  EXPECT_EQ(engrave_abc_in(run, abc.c_str(), ps_path.c_str()), engrave_ok);
  std::string text = read_file(ps_path);
  auto problems = dsc_problems(text);
  EXPECT_TRUE(problems.empty()) << problems.front();
  expect_clean_render(ps_path, temp);
  return text;
}

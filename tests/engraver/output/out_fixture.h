// Test helper: a fresh run state and a PostScript output on a temporary file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engraver/messages.h"
#include "engraver/ps_output.h"
#include "engraver/run_state.h"
#include "tests/engraver/msg_capture.h"

// Names of temporary files, removed when it goes.
struct TempFiles {
  std::vector<std::string> paths;
  // Only the name is made and remembered; no file is created. The process id keeps test programs
  // running at the same time apart, but the same name asked for twice gives the same path.
  std::string operator()(const std::string& name) {
    paths.push_back(::testing::TempDir() + "/" + std::to_string(::getpid()) + "_" + name);
    return paths.back();
  }
  ~TempFiles() {
    // The result is ignored, as some tests never create the file they named.
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

// A file that cannot be opened reads as an empty string.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  // The search resumes one character further on, so overlapping matches count: "aa" is found twice
  // in "aaa".
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

struct OutFixture : ::testing::Test {
  MsgCapture cap;
  EngraverRun run;
  Messages msg;
  // Built from run and msg, so it must be declared after them; likewise path needs temp before it.
  PsOutput out{run, msg};
  TempFiles temp;
  std::string path = temp("out.ps");

  OutFixture() {
    default_format(run.format, run.fonts, msg);
    apply_fixed_options(run.format);
  }
  // A failed ASSERT leaves only this function, not the calling test.
  void open() { ASSERT_TRUE(out.open(path.c_str())); }
  // Reads the file after closing it, so that nothing is still waiting in a buffer.
  std::string finish() {
    out.flush();
    EXPECT_TRUE(out.close());
    return read_file(path);
  }
};

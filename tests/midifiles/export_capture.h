// Test fixture part of the exports: the messages and the result labels an
// export shows, collected while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midifiles/file_hooks.h"
#include "score/msg.h"

inline std::vector<std::string> msgs, labels;

struct ExportCapture : testing::Test {
  void SetUp() override {
    msgs.clear();
    labels.clear();
    set_msg_sink([](const char* m) { msgs.emplace_back(m); });
    file_hooks.show_label = [](const char* m) { labels.emplace_back(m); };
  }
  void TearDown() override {
    set_msg_sink(nullptr);
    file_hooks = FileHooks();
  }
};

// Test helper: collects the engraver's messages while alive.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "score/msg.h"

// The sink is a plain function without an object, so the messages live in one static list that all
// captures share. Keep one alive at a time: a second would clear the list, and its end would
// remove the sink for both.
struct MsgCapture {
  MsgCapture() {
    lines().clear();
    set_msg_sink(record);
  }
  ~MsgCapture() { set_msg_sink(nullptr); }
  MsgCapture(const MsgCapture&) = delete;
  MsgCapture& operator=(const MsgCapture&) = delete;

  bool has(const std::string& text) const {
    return std::find(lines().begin(), lines().end(), text) != lines().end();
  }
  // True when some message starts with prefix.
  bool has_prefix(const std::string& prefix) const {
    // rfind from position 0 can match only at the start.
    return std::any_of(lines().begin(), lines().end(),
                       [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  const std::vector<std::string>& all() const { return lines(); }
  void clear() { lines().clear(); }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> v;
    return v;
  }
  static void record(const char* text) { lines().emplace_back(text); }
};

// Test helper: collects every alert() and report() text while alive (from any thread).
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "score/msg.h"
#include "toolkit/alert.h"

struct AlertCapture {
  AlertCapture() {
    active() = this;
    set_alert_window(record);
    set_msg_sink(record);  // lirn shows the score and sound messages in the Alert window too
  }
  ~AlertCapture() {
    set_msg_sink(nullptr);
    set_alert_window(nullptr);
    active() = nullptr;
  }
  AlertCapture(const AlertCapture&) = delete;
  AlertCapture& operator=(const AlertCapture&) = delete;

  bool has(const std::string& text) const {
    std::lock_guard<std::mutex> g(mutex);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  std::vector<std::string> copy() const {
    std::lock_guard<std::mutex> g(mutex);
    return lines;
  }

 private:
  static AlertCapture*& active() {
    static AlertCapture* a = nullptr;
    return a;
  }
  static void record(const char* text) {
    if (AlertCapture* a = active()) {
      std::lock_guard<std::mutex> g(a->mutex);
      a->lines.emplace_back(text);
    }
  }
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

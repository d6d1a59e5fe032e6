// Collects the texts that alert shows while alive.
#pragma once

#include <string>
#include <vector>

#include "toolkit/alert.h"

struct AlertCapture {
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  static void record(const char* text) { lines().emplace_back(text); }
  AlertCapture() {
    lines().clear();
    set_alert_window(record);
  }
  ~AlertCapture() { set_alert_window(nullptr); }
};

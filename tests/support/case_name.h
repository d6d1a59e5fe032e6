// Names for the cases of a table test: the index and the first words of the
// case's text, so a failure says which case and the name stays the same
// from build to build.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

inline std::string case_name(size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  bool gap = true;
  for (char c : text) {
    if (name.size() >= 40) break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by one of its text fields.
#define LIRN_CASE_NAME(field) \
  [](const auto& info) { return case_name(info.index, info.param.field ? info.param.field : ""); }

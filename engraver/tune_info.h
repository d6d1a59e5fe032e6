// Header fields of a tune: titles, composers and the other information lines.
#pragma once

#include <string>
#include <vector>

constexpr int max_titles = 3;
constexpr int max_composers = 5;

struct TuneInfo {
  std::string area, book, origin, parts, rhythm, source, reference;
  std::vector<std::string> composers;  // at most max_composers
  std::vector<std::string> titles;     // at most max_titles
  std::string tempo;                   // text of the Q: field

  const std::string& first_title() const {
    static const std::string none;
    return titles.empty() ? none : titles.front();
  }
};

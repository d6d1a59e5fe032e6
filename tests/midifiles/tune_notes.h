// The notes of a tune as plain records, for comparing imports and exports.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "tests/support/capture.h"

struct Score;

struct TuneNote {
  int line, col, dur, colour, sign, group;
  bool sampled;
  unsigned start_off, end_off;
  auto key() const {
    return std::tie(col, line, colour, dur, sign, group, sampled, start_off, end_off);
  }
  bool operator<(const TuneNote& o) const { return key() < o.key(); }
  bool operator==(const TuneNote& o) const { return key() == o.key(); }
};

std::vector<TuneNote> tune_notes(Score* sc);
std::string to_string(const std::vector<TuneNote>& notes);
// Writes bytes to a file.
bool write_bytes(const std::string& path, const std::vector<unsigned char>& b);

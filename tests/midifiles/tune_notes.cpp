/*
 * Flattens a score into sorted note records that can be compared or printed, and writes raw bytes
 * to the files the tests feed in.
 */
#include "tests/midifiles/tune_notes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "score/score.h"

std::vector<TuneNote> tune_notes(Score* sc) {
  std::vector<TuneNote> out;
  for (int l = 0; l < sclin_max; ++l) {
    Section* row = sc->get_section(l, 0);
    for (int c = 0; c < sc->len; ++c) {
      for (Section* x = row + c; x; x = x->next()) {
        if (x->cat() != cat_note) continue;
        // last starts at the head section, so end_off comes from x itself if note_length() does
        // not move it.
        Section* last = x;
        int len = note_length(row + c, x, row + sc->len, &last);
        out.push_back({l, c, len, int(x->colour()), int(x->sign()), int(x->group()), x->sampled(),
                       x->start_off(), last->end_off()});
      }
    }
  }
  sc->clear_marks(0);
  std::sort(out.begin(), out.end());
  return out;
}

std::string to_string(const std::vector<TuneNote>& notes) {
  std::ostringstream s;
  // The group is not printed, so tunes that differ in group alone give the same text; operator==
  // does tell them apart.
  for (const TuneNote& n : notes)
    s << "col " << n.col << " line " << n.line << " dur " << n.dur << " colour " << n.colour
      << " sign " << n.sign << (n.sampled ? " sampled" : "") << " offs " << n.start_off << "/"
      << n.end_off << "\n";
  return s.str();
}

bool write_bytes(const std::string& path, const std::vector<unsigned char>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return bool(f);
}

// lirn's "save as postscript..." without a window: the App's model part, its
// music score played into note lists, the ABC writer and the engraver.
#pragma once

#include <string>

#include "app/app.h"

struct LirnExport {
  App app;
  std::string result;  // the last text on the prompt bar

  LirnExport();
  ~LirnExport();
  LirnExport(const LirnExport&) = delete;
  LirnExport& operator=(const LirnExport&) = delete;

  // The example song: its score file, then its script into the music score.
  bool load_song(const std::string& sco, const std::string& scr);
  // Four voices of measures measures of 4/4 (meter 16, nupq 4) in the music
  // score: melody with ties, chords, a counter line, a bass; or the melody
  // alone (voices 1).
  void four_voices(int measures, int voices = 4);
  // "save as postscript..." with path; a name ending in ".abc" gets the ABC text.
  bool save(const std::string& path);
};

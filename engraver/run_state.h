// What the engraver keeps from one export to the next in a run of the
// program: the format outside tunes, the fonts, the page number, the user
// PostScript lines and the default tune information.
#pragma once

#include <string>
#include <vector>

#include "engraver/decorations.h"
#include "engraver/fonts.h"
#include "engraver/format.h"
#include "engraver/tune_info.h"

struct EngraverRun {
  bool started = false;  // defaults set by the first export
  FormatParams format;
  FontRegistry fonts;
  int page_number = 1;
  std::vector<std::string> user_postscript;
  TuneInfo default_info;
  DecoTable decos;  // with the "deco" definitions of earlier exports
};

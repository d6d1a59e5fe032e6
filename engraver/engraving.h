// The state of one export: made by engrave_abc, dropped when it returns.
#pragma once

#include <optional>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/format.h"
#include "engraver/messages.h"
#include "engraver/music_line.h"
#include "engraver/ps_output.h"
#include "engraver/run_state.h"
#include "engraver/text_blocks.h"
#include "engraver/tune_info.h"

struct Engraving {
  explicit Engraving(EngraverRun& r) : run(r), out(r, msg), parser(arena, msg) {
    out.set_tune_info(&info);
    scanner.attach(parser);
  }
  Engraving(const Engraving&) = delete;
  Engraving& operator=(const Engraving&) = delete;

  FormatContext format_context() {
    return {run.format, run.fonts, out.header_written(), run.user_postscript, msg, &run.decos};
  }

  EngraverRun& run;
  Messages msg;
  Arena arena;
  PsOutput out;
  AbcParser parser;
  MusicScanner scanner;
  TuneInfo info;                             // of the tune being processed
  TuneTexts texts;                           // text lists and the open paragraph
  std::optional<FormatParams> saved_format;  // the format at X:, restored at the tune's end
  // Notation letters: those set by U: fields outside the tunes, and the
  // current tune's (a copy of the former at X:, changed by its own U: fields).
  LetterMap outside_letters = default_letters();
  LetterMap letters = default_letters();
};

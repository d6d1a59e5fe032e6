/*
 * Runs one export: builds a fresh Engraving over the carried run, opens the output, parses the
 * text and processes the tunes in order. The run is initialised on its first use only, before the
 * output is opened.
 */
#include "engraver/engrave.h"

#include <cstring>

#include "engraver/engraving.h"
#include "engraver/internal_error.h"
#include "engraver/tune_proc.h"

namespace {

void start_run(EngraverRun& run, Messages& msg) {
  // Order matters: default_format resets the whole format, so the fixed options must follow it.
  default_format(run.format, run.fonts, msg);
  apply_fixed_options(run.format);
  mark_used_fonts(run.format, run.fonts);
  run.default_info = TuneInfo{};
  run.default_info.titles = {"(notitle)"};
  run.started = true;
}

}  // namespace

int engrave_abc_in(EngraverRun& run, const char* text, const char* ps_path, const char* name) {
  Engraving e(run);
  if (!run.started) start_run(run, e.msg);
  e.info = run.default_info;
  if (!e.out.open(ps_path, name)) return engrave_cannot_create;
  int result = engrave_ok;
  try {
    AbcTune* tunes = e.parser.parse_text(text ? std::string_view(text) : std::string_view());
    for (AbcTune* t = tunes; t; t = t->next) process_tune(e, t);
  } catch (const EngraveAbort&) {
    // The abort skipped the tune's own end, so the format saved at its start is put back here;
    // otherwise its settings would reach the next export.
    if (e.saved_format) run.format = *e.saved_format;
    e.out.reset_buffer();
    result = engrave_stopped;
  }
  // A stopped export is not closed: its file is dropped with the output.
  if (result == engrave_ok && !e.out.close()) result = engrave_write_failed;
  return result;
}

int engrave_abc(const char* text, const char* ps_path, const char* name) {
  static EngraverRun run;  // kept for the whole run of the program
  return engrave_abc_in(run, text, ps_path, name);
}

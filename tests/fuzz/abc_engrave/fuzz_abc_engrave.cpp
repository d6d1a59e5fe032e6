// Parser, music lines, symbol preparation, format interpreter and PostScript
// file on arbitrary text: no crash, and the export always ends with a
// well-formed trailer. Two exports share one
// run state, as the exports of one program run do.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/engrave.h"
#include "engraver/format.h"
#include "engraver/messages.h"
#include "engraver/music_line.h"
#include "engraver/prepare.h"
#include "engraver/run_state.h"
#include "score/msg.h"

namespace {
void drop(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_msg_sink(drop);
  std::string text(reinterpret_cast<const char*>(data), size);

  EngraverRun run;
  for (int i = 0; i < 2; ++i) {
    int r = engrave_abc_in(run, text.c_str(), "/dev/null");
    if (r != engrave_ok) std::abort();
  }

  // Music lines through voices and symbol preparation.
  {
    Arena arena;
    Messages msg;
    AbcParser parser(arena, msg);
    MusicScanner scanner;
    scanner.attach(parser);
    for (AbcTune* t = parser.parse_text(text); t; t = t->next) {
      VoiceLayout layout(arena, msg);
      lay_out_tune_music(layout, t, run.format, msg);
    }
  }

  // The first line as a format line of its own.
  Messages msg;
  std::string line = text.substr(0, text.find('\n'));
  size_t blank = line.find(' ');
  std::string keyword = line.substr(0, blank);
  std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
  FormatContext ctx{run.format, run.fonts, false, run.user_postscript, msg};
  interpret_format_line(ctx, keyword, value);
  return 0;
}

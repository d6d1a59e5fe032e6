// Decoration lines (d:): marks for the notes of the music line before them.
#include <variant>

#include "engraver/abc_parse.h"
#include "engraver/text_scan.h"

namespace {

// The notes a d: line counts: no rests, no grace notes.
NoteData* counted_note(const AbcSymbol* s) {
  if (s->kind != SymKind::note) return nullptr;
  NoteData* const* n = std::get_if<NoteData*>(&s->data);
  // Grace notes share SymKind::note with the others, so the flag has to tell them apart.
  return n && *n && !((*n)->flags & note_grace) ? *n : nullptr;
}

}  // namespace

void AbcParser::deco_line(std::string_view value) {
  if (!music_line_seen_) {
    syntax_error("Erroneous 'd:'", value.data());
    return;
  }
  const AbcSymbol* at = deco_goes_on_ ? deco_resume_ : music_line_first_;
  bool goes_on = false;
  TextScan s(value);
  while (!s.done()) {
    const char* pos = value.data() + s.pos();
    char c = s.peek();
    if (is_blank(c)) {
      s.advance();
      continue;
    }
    if (c == '\\') {
      s.advance();
      if (trim_blanks(s.rest()).empty()) {
        goes_on = true;
        break;
      }
      syntax_error("'\\' ignored", pos);
      continue;
    }
    if (c == '|') {
      // Passes the next bar symbol, skipping notes that got no mark: with two of four notes
      // marked, the last two stay bare.
      s.advance();
      while (at && at->kind != SymKind::bar) at = at->next;
      if (!at) {
        syntax_error("Not enough bar lines for lyric line", pos);
        break;
      }
      at = at->next;
      continue;
    }
    // A mark for the next note; '*' leaves it without one.
    int code = 0;
    if (c == '!') {
      std::string_view rest = s.rest();
      // Stopping at blanks and bar characters too keeps an unclosed '!' from pairing with one in a
      // later mark. For "!trill!" end is 6: seven characters are passed and the name is the five
      // between.
      size_t end = rest.find_first_of("! \t:[]|", 1);
      if (end == std::string_view::npos || rest[end] != '!') {
        syntax_error("Decoration not terminated", pos);
        break;
      }
      s.advance(end + 1);
      if (end == 1) continue;  // "!!"
      int index = decoration_index(rest.substr(1, end - 1));
      // Indices 1 to 127 become -127 to -1, apart from the positive character codes. Index 0
      // leaves code 0, yet the mark still uses up a note.
      if (index > 0) code = index - max_deco_names;
    } else {
      s.advance();
      if (static_cast<unsigned char>(c) >= 128) syntax_error("Bad character", pos);
      else if (c != '*') code = c;
    }
    NoteData* n = nullptr;
    while (at && !(n = counted_note(at))) at = at->next;
    if (!n) {
      syntax_error("Not enough notes for decoration line", pos);
      break;
    }
    if (code != 0) {
      if (n->deco.n >= max_note_decos)
        syntax_error("Too many decorations for the note", pos);
      else
        n->deco.d[n->deco.n++] = static_cast<int8_t>(code);
    }
    at = at->next;
  }
  // After an error goes_on is false, so the next d: line starts again from music_line_first_.
  deco_goes_on_ = goes_on;
  deco_resume_ = at;
}

#include "engraver/tune_proc.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "engraver/abc_parse.h"
#include "engraver/engraving.h"
#include "engraver/ps_string.h"
#include "engraver/render_lines.h"
#include "engraver/text_blocks.h"
#include "engraver/text_scan.h"
#include "engraver/tune_texts.h"
#include "engraver/voices.h"

namespace {

// Pseudo-comments that act on the tune itself rather than on the format.
bool is_tune_keyword(std::string_view k) {
  // These words never reach the format interpreter, even when take_text_pseudo declines them.
  for (const char* w : {"EPS", "begintext", "endtext", "text", "center", "multicol", "newpage",
                        "setbarnb", "sep", "staffbreak", "staves", "vskip"})
    if (k == w) return true;
  return false;
}

void start_reference(Engraving& e, std::string_view value) {
  e.out.flush();
  // A tune not closed by an empty line still gives its format back.
  if (e.saved_format) e.run.format = *e.saved_format;
  // Saved only after an older copy was put back, so the changes of an unclosed tune don't become
  // the new starting point.
  e.saved_format = e.run.format;
  e.info = e.run.default_info;
  e.info.reference = std::string(value);
  e.letters = e.outside_letters;
}

// U: maps a letter to the table entry of its name, reported once when unknown.
void user_letter(Engraving& e, const AbcSymbol* s) {
  const UserDecoData* d = std::get_if<UserDecoData>(&s->data);
  // A letter beyond the map is ignored, as the index below is not checked again.
  if (!d || static_cast<unsigned char>(d->letter) >= e.letters.size()) return;
  const char* name = e.parser.deco_name(d->deco);
  // A decoration without a name maps the letter to 0.
  int index = name ? e.run.decos.decoration_index(name, e.msg) : 0;
  // Letters set outside a tune are copied into e.letters when the next one starts; those set
  // inside end with the tune.
  LetterMap& map = s->state == ParseState::outside ? e.outside_letters : e.letters;
  map[static_cast<unsigned char>(d->letter)] = static_cast<uint8_t>(index);
}

TuneInfo& info_for(Engraving& e, const AbcSymbol* s) {
  return s->state == ParseState::outside ? e.run.default_info : e.info;
}

void add_title(Engraving& e, const AbcSymbol* s, std::string_view value) {
  TuneInfo& info = info_for(e, s);
  // The default title gives way to the first real one.
  if (&info == &e.info && info.titles == e.run.default_info.titles && !info.titles.empty() &&
      info.titles.front() == "(notitle)")
    info.titles.clear();
  // The limit holds for the default titles too, which a new tune copies.
  if (static_cast<int>(info.titles.size()) >= max_titles) {
    e.msg.say("Too many T: (line %d)", s->line);
    return;
  }
  info.titles.emplace_back(value);
}

// key: the header's K:, every voice's key.
void start_tune_output(Engraving& e, const AbcSymbol* key) {
  e.out.tune_started();
  e.out.put("\n%% --- %s (%s) ---\n", without_control_bytes(e.info.reference).c_str(),
            without_control_bytes(e.info.first_title()).c_str());
  e.out.skip(e.run.format.topspace);
  const KeyData* k = std::get_if<KeyData>(&key->data);
  write_tune_heading(e, k && k->bagpipe);
}

void info_field(Engraving& e, const AbcSymbol* s) {
  std::string_view text = s->text;
  char letter = text[0];
  std::string_view value = trim_blanks(text.substr(2));
  TuneInfo& info = info_for(e, s);
  switch (letter) {
    case 'X': start_reference(e, value); break;
    case 'T':
      if (s->state == ParseState::outside) {
        start_reference(e, {});
        e.info.titles.clear();
        e.info.titles.emplace_back(value);
      } else if (s->state == ParseState::header) {
        add_title(e, s, value);
      } else {
        write_body_title(e, value);
      }
      break;
    case 'K':
      if (s->state == ParseState::header) start_tune_output(e, s);
      break;
    case 'U': user_letter(e, s); break;
    case 'A': info.area = value; break;
    case 'B': info.book = value; break;
    case 'O': info.origin = value; break;
    case 'R': info.rhythm = value; break;
    case 'S': info.source = value; break;
    case 'P':
      if (s->state != ParseState::body) info.parts = value;
      break;
    case 'C':
      if (static_cast<int>(info.composers.size()) >= max_composers)
        e.msg.say("Too many composer lines (line %d)", s->line);
      else
        info.composers.emplace_back(value);
      break;
    default:
      // M:, Q:, V: and w: are the voices' (VoiceLayout); the others here have no effect.
      if (std::string_view("MQVwEFGILdu").find(letter) == std::string_view::npos) {
        static constexpr const char* where[] = {"global", "header", "tune", "embedded"};
        size_t state = std::min<size_t>(static_cast<size_t>(s->state), std::size(where) - 1);
        e.msg.say("%s info '%c:' not treated (line %d)", where[state], letter, s->line);
      }
      break;
  }
}

// Symbols before which the music read so far is set.
bool sets_music_first(const AbcSymbol* s, std::string_view keyword) {
  bool body = s->state == ParseState::body || s->state == ParseState::inline_field;
  if (s->kind == SymKind::info) return body && s->text && s->text[0] == 'T';
  if (s->kind != SymKind::pseudo) return false;
  // multicol too: its columns would otherwise take the music of the one before.
  for (const char* w : {"EPS", "begintext", "text", "center", "newpage", "sep", "vskip", "multicol"})
    if (keyword == w) return true;
  // The words below change the staves, the width or the scale, so music already read must be set
  // with the old values.
  if (s->state != ParseState::body) return false;
  return keyword == "staves" || keyword == "leftmargin" || keyword == "rightmargin" || keyword == "scale";
}

// The flags are copies and have to be taken again after each format change, while the pointer
// follows e.run.format by itself.
void layout_options(VoiceLayout& layout, const FormatParams& f) {
  layout.square_breve = f.squarebreve != 0;
  layout.free_gchord = f.freegchord != 0;
  layout.auto_clef = f.autoclef != 0;
  layout.format = &f;
}

}  // namespace

void process_tune(Engraving& e, AbcTune* tune) {
  e.out.set_buffering(!e.run.format.splittune);
  e.saved_format.reset();
  clear_tune_texts(e.texts);
  e.letters = e.outside_letters;
  VoiceLayout layout(e.arena, e.msg);
  layout.begin_tune();
  layout_options(layout, e.run.format);
  for (const AbcSymbol* s = tune->first; s;) {
    std::string_view value;
    std::string_view keyword = s->kind == SymKind::pseudo ? pseudo_keyword(s->text, &value) : std::string_view();
    // This comes before take, so that the symbol itself is not part of the music being set.
    if (sets_music_first(s, keyword)) engrave_tune_music(e, layout);
    layout.take(s);
    if (take_text_field(e, s)) {
      // into the text lists
    } else if (s->kind == SymKind::info) {
      info_field(e, s);
    } else if (s->kind == SymKind::pseudo) {
      if (take_text_pseudo(e, s, keyword, value)) {
        // a text block, page or spacing action
      } else if (keyword == "postscript" && s->state == ParseState::body) {
        // carried into the music by the layout
      } else if (!is_tune_keyword(keyword)) {
        // The margins and the scale change where the next lines go.
        if (s->state == ParseState::body &&
            (keyword == "leftmargin" || keyword == "rightmargin" || keyword == "scale"))
          e.out.mark_line();
        FormatContext ctx = e.format_context();
        if (interpret_format_line(ctx, keyword, value) == format_changed) {
          // Runs before the layout copies its flags, so that they are taken from the final values.
          apply_fixed_options(e.run.format);
          layout_options(layout, e.run.format);
        }
      }
    }
    s = s->next;
  }
  // The layout has to close its music before the last of it is engraved.
  layout.end_music();
  engrave_tune_music(e, layout);
  write_tune_end_texts(e);
  e.out.flush();
  // Nothing was saved when no X: or outside T: started a tune; format changes then stay in force
  // for what follows.
  if (e.saved_format) {
    e.run.format = *e.saved_format;
    e.saved_format.reset();
  }
}

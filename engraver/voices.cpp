/*
 * Turns the parsed symbols of a tune into one linked list of layout symbols per voice. add() takes
 * the symbols in source order and sends them on by kind; what it creates normally goes to the end
 * of the current voice, cur_, stamped with that voice's running time. begin_tune() has to come
 * first and end_music() last, as build() does. Voices get their staff and their place in the staff
 * order from a staves list or, without one, when first used. Voices shown twice are filled by
 * copy_voice_symbols(), which needs the source voices complete. end_section() empties the lists
 * between two stretches of music but lets the voice times run on.
 */
#include "engraver/voices.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/bar_join.h"
#include "engraver/format.h"
#include "engraver/messages.h"
#include "engraver/ps_format.h"
#include "engraver/symbol_facts.h"
#include "engraver/text_scan.h"

namespace {

constexpr int max_head_length = 6144;

// The result is stored as time_order beside the time: a clef (16) ranks below a bar (64), and a
// bar below a note (112). Types without a case here, such as part, tempo and format, get 0.
int order_key(LayoutType t) {
  switch (t) {
    case LayoutType::note:
    case LayoutType::rest:
    case LayoutType::multi_rest:
    case LayoutType::measure_repeat: return 112;
    case LayoutType::bar: return 64;
    case LayoutType::grace: return 48;
    case LayoutType::key:
    case LayoutType::meter: return 32;
    case LayoutType::clef: return 16;
    case LayoutType::none: return 80;
    default: return 0;
  }
}

// Accepts null because note() asks about the symbol after the current one, which does not exist at
// the end of a tune.
bool is_grace(const AbcSymbol* s) {
  if (!s || s->kind != SymKind::note) return false;
  NoteData* const* n = std::get_if<NoteData*>(&s->data);
  return n && ((*n)->flags & note_grace);
}

}  // namespace

// Finds the largest undecorated length not above a, takes head and flags from it, and reads the
// dots from the ratio of the two. For a = 576 the base is 384, a black head, and 2 * 576 = 3 * 384
// gives one dot.
HeadShape note_head_shape(int a, bool square_breve, Messages& msg, int line) {
  HeadShape h;
  int d = max_head_length;
  // Lengths from 6144 up to 12287 keep 6144 as their base, so 9216 is a dotted breve; shorter ones
  // search downwards from 3072.
  if (a < max_head_length) {
    d = 3072;
    // The limit of 12 halvings ends the search for a negative length too, where d would stay at 0
    // and never drop to a.
    for (int i = 0; i < 12 && d > a; ++i) d /= 2;
  }
  // From twice the breve on, the length is cut to a plain breve; setting both a and d makes the
  // dot test below find no dots.
  if (a >= 2 * max_head_length) {
    msg.say("Note too long (line %d)", line);
    a = d = max_head_length;
  }
  switch (d) {
    case 6144: h = {HeadKind::breve, 0, -4}; break;
    case 3072: h = {square_breve ? HeadKind::breve : HeadKind::whole, 0, -3}; break;
    case 1536: h = {HeadKind::whole, 0, -2}; break;
    case 768: h = {HeadKind::open, 0, -1}; break;
    case 384: h = {HeadKind::black, 0, 0}; break;
    // From here on the flag count is the one thing set; the other members keep the defaults of
    // HeadShape.
    case 192: h.flag_count = 1; break;
    case 96: h.flag_count = 2; break;
    case 48: h.flag_count = 3; break;
    case 24: h.flag_count = 4; break;
    default:
      // Reached for lengths below 24, whose base has been halved past the last case. Returning
      // here skips the dot test.
      msg.say("Note too short (line %d)", line);
      h.flag_count = 4;
      return h;
  }
  // The ratios are compared by cross-multiplying, so no division rounds: 3/2 is one dot, 7/4 two
  // and 15/8 three. A length of 480 over a base of 384 is 5/4, fits none of them and is reported.
  int64_t a64 = a, d64 = d;
  if (a64 == d64) h.dot_count = 0;
  else if (2 * a64 == 3 * d64) h.dot_count = 1;
  else if (4 * a64 == 7 * d64) h.dot_count = 2;
  else if (8 * a64 == 15 * d64) h.dot_count = 3;
  else msg.say("Note too much dotted (line %d)", line);
  return h;
}

// Replaces accidental letters by sign characters and resolves escapes, one pass over the text.
// Null stays null; otherwise the result is a copy that lives in the arena. In a chord name "Bb"
// the b becomes a flat sign, while in "^b" the first character marks an annotation and the b stays
// a letter.
const char* convert_chord_text(Arena& arena, const char* text, bool free_gchord) {
  if (!text) return nullptr;
  std::string_view in(text);
  // Texts in a row are joined by line ends: each is a chord name or an
  // annotation by its own first character.
  auto signs_from = [&](size_t i) { return !free_gchord && !(i < in.size() && std::strchr("^_<>@", in[i])); };
  bool signs = signs_from(0);
  std::string out;
  out.reserve(in.size());
  auto sign = [](char c) {
    return static_cast<char>(c == '#' ? sign_sharp : c == 'b' ? sign_flat : sign_natural);
  };
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    // An escaped #, b or = becomes a sign even in an annotation or with free_gchord set. Other
    // escaped characters lose their backslash, and a backslash at the very end matches none of the
    // branches and is dropped.
    if (c == '\\' && i + 1 < in.size()) {
      char n = in[++i];
      if (n == '#' || n == 'b' || n == '=') out += sign(n);
      else if (n == 'n') out += '\n';
      else out += n;
    } else if (c == '\n') {
      out += c;
      // The next text starts after this line end, so its own first character decides again. Line
      // ends made from an escape or a semicolon do not come here: they stay inside the same text
      // and keep its setting.
      signs = signs_from(i + 1);
    } else if (c == ';') {
      out += '\n';
    } else if (signs && (c == '#' || c == 'b' || c == '=')) {
      out += sign(c);
    } else if (c != '\\') {
      out += c;
    }
  }
  return arena.copy(out);
}

// The copy voices of a staves list stay: a new title keeps the staves.
void VoiceLayout::reset_voices() {
  // Names, clefs, keys, staves and the voice order are left as they are; symbols, times and open
  // tuplets go.
  for (VoiceState& v : voices) {
    v.first = v.last = nullptr;
    v.time = 0;
    v.tuplet_left = 0;
  }
  tuplets_ = {};
  grace_ = grace_last_ = nullptr;
  overlay_voice_ = overlay_main_ = overlay_start_ = -1;
  lyrics_.reset();
  music_line_next_ = true;
  line_pending_ = false;
  // Needs first_voice to be settled already, which is why begin_tune() sets it before calling
  // this.
  cur_ = first_voice;
  measures.restart_time();
}

// The first note of a music line, once it is appended.
void VoiceLayout::find_music_line_start() {
  if (!line_pending_) return;
  const VoiceState& v = voices[static_cast<size_t>(line_voice_)];
  // line_before_ is the symbol that ended the voice when the line began, so the search starts just
  // after it. Null means the voice was empty then, and its first symbol starts the line.
  LayoutSymbol* first = line_before_ ? line_before_->voice_next : v.first;
  while (first && first->type != LayoutType::note) first = first->voice_next;
  // Nothing but rests, bars or grace groups so far: the line stays pending and the next add()
  // looks again.
  if (!first) return;
  lyrics_.start_music_line(first);
  line_pending_ = false;
}

bool VoiceLayout::has_music() const {
  return std::any_of(voices.begin(), voices.end(), [](const VoiceState& v) { return v.first != nullptr; });
}

// Ends one stretch of music inside a tune. What the next stretch must start with (meter, clefs,
// keys) is saved from the voices before their lists are dropped.
void VoiceLayout::end_section() {
  if (has_music()) {
    // The header's meter and tempo belong to the first stretch with music; a call without any
    // leaves them waiting.
    meter_request = false;
    header_tempo = nullptr;
  }
  // Walks to the end so that the last meter change in the first voice wins.
  for (const LayoutSymbol* s = voices[static_cast<size_t>(first_voice)].first; s; s = s->voice_next)
    if (s->type == LayoutType::meter && s->source)
      if (const MeterData* m = std::get_if<MeterData>(&s->source->data)) header_meter = *m;
  for (VoiceState& v : voices) {
    // The next section's lines start with the clef and key reached here.
    if (v.first && !(v.voice_flags & vf_secondary)) {
      StaffState& st = staves[static_cast<size_t>(std::clamp(v.staff, 0, max_staves - 1))];
      st.clef = v.clef;
      st.key = v.key;
    }
    // The time is kept, unlike in reset_voices(), so symbols of the next stretch continue from
    // here.
    v.first = v.last = nullptr;
    v.tuplet_left = 0;
  }
  // An open tuplet or grace group does not reach over the text set between,
  // nor do lyrics reach notes already set.
  tuplets_ = {};
  grace_ = grace_last_ = nullptr;
  lyrics_.reset();
  music_line_next_ = true;
  line_pending_ = false;
}

// Works on the voice in cur_, which the caller has to set first. It overwrites the symbol's voice,
// staff and links but not its time.
void VoiceLayout::append_to_voice(LayoutSymbol* s) {
  VoiceState& v = voices[static_cast<size_t>(cur_)];
  s->voice = static_cast<int8_t>(cur_);
  s->staff = static_cast<uint8_t>(v.staff);
  s->voice_prev = v.last;
  s->voice_next = nullptr;
  if (v.last)
    v.last->voice_next = s;
  else
    v.first = s;
  v.last = s;
}

// Creates a symbol at the end of the voice. As a side effect cur_ moves to that voice and stays
// there, so a caller that must remain in another voice saves it, as body_text_symbol() does.
LayoutSymbol* VoiceLayout::new_layout_symbol(int voice, LayoutType type) {
  cur_ = std::clamp(voice, 0, max_voices - 1);
  LayoutSymbol* s = arena_.make<LayoutSymbol>();
  s->type = type;
  s->time_order = order_key(type);
  // The voice's time is read but not advanced; a caller that gives the symbol a duration adds it
  // to the voice itself.
  s->time = voices[static_cast<size_t>(cur_)].time;
  s->line = line_;
  append_to_voice(s);
  return s;
}

// A new symbol of type in the voice, staff and time of ref.
LayoutSymbol* VoiceLayout::symbol_like(LayoutType type, const LayoutSymbol* ref) {
  // The two insert functions update voices[cur_], so cur_ has to name the voice of ref. The symbol
  // returned is not linked yet.
  cur_ = ref->voice;
  LayoutSymbol* s = arena_.make<LayoutSymbol>();
  s->type = type;
  s->time_order = order_key(type);
  s->voice = ref->voice;
  s->staff = ref->staff;
  s->time = ref->time;
  s->line = source_line(ref);
  return s;
}

// The symbol given must already be in a voice list. The new one takes its time and goes right
// behind it, becoming the voice's last symbol if there was no successor.
LayoutSymbol* VoiceLayout::insert_layout_symbol(LayoutType type, LayoutSymbol* after) {
  LayoutSymbol* s = symbol_like(type, after);
  s->voice_prev = after;
  s->voice_next = after->voice_next;
  if (after->voice_next)
    after->voice_next->voice_prev = s;
  else
    voices[static_cast<size_t>(cur_)].last = s;
  after->voice_next = s;
  return s;
}

// The symbol given must be the head of its voice. The voice's last pointer needs no change, since
// the list already holds at least that symbol.
LayoutSymbol* VoiceLayout::insert_first_symbol(LayoutType type, LayoutSymbol* first) {
  LayoutSymbol* s = symbol_like(type, first);
  s->voice_next = first;
  first->voice_prev = s;
  voices[static_cast<size_t>(cur_)].first = s;
  return s;
}

// Puts v into the staff order directly behind after: with the order 0, 2, link_after(1, 0) gives
// 0, 1, 2. The old links of v are overwritten, so v must not be in the order yet.
void VoiceLayout::link_after(int v, int after) {
  VoiceState& n = voices[static_cast<size_t>(v)];
  VoiceState& a = voices[static_cast<size_t>(after)];
  n.prev = after;
  n.next = a.next;
  if (a.next >= 0) voices[static_cast<size_t>(a.next)].prev = v;
  a.next = v;
}

// First sight of voice v: it goes last in the staff order, on a staff of its own
// unless merged into the staff of the voice before it.
void VoiceLayout::use_voice(int v, bool merge) {
  VoiceState& vs = voices[static_cast<size_t>(v)];
  // Callers ask before almost anything they append, so a voice already in use returns at once and
  // keeps its staff.
  if (vs.used) return;
  vs.used = true;
  int last = -1;
  // Finds the end of the staff order. The guard bounds the walk by the number of voice records,
  // whatever the links say.
  for (int i = first_voice, guard = 0; i >= 0 && voices[static_cast<size_t>(i)].used && i != v && guard < max_voices;
       i = voices[static_cast<size_t>(i)].next, ++guard)
    last = i;
  // This is the highest index in use plus one, not a number of voices: using voice 5 alone makes
  // it 6.
  voice_count = std::max(voice_count, v + 1);
  // Nothing is in the order yet, so this voice heads it on staff 0, and a wish to merge has no
  // voice to merge with.
  if (last < 0) {
    first_voice = v;
    vs.staff = 0;
    staff_count = std::max(staff_count, 1);
    return;
  }
  if (!merge && staff_count >= max_staves) {
    // No staff left: it shares the last one, as a merged voice would.
    msg_.say("Too many staves (line %d)", line_);
    merge = true;
  }
  link_after(v, last);
  if (merge) {
    vs.staff = voices[static_cast<size_t>(last)].staff;
    vs.voice_flags |= vf_secondary;
  } else {
    vs.staff = staff_count++;
  }
}

namespace {

// Braces of a staves list: of three entries the middle voice shares the first
// one's staff and spreads over it and the next; of four, two pairs share.
// False for any other brace, or one around "(" groups of 3 or 4.
bool read_braces(const StavesData& st, bool* share, bool* spread) {
  for (int i = 0; i < st.n; ++i) {
    if (!(st.entries[i].flags & staves_open_brace)) continue;
    int j = i;
    while (j < st.n && !(st.entries[j].flags & staves_close_brace)) ++j;
    // The brace is never closed.
    if (j >= st.n) return false;
    bool grouped = false;
    for (int k = i; k <= j; ++k)
      if (st.entries[k].flags & (staves_open_paren | staves_close_paren)) grouped = true;
    int len = j - i + 1;
    if (len == 3 && !grouped) {
      share[i + 1] = spread[i + 1] = true;
    } else if (len == 4 && !grouped) {
      // Of the voices a, b, c, d, b joins the staff of a and d joins that of c, so the brace
      // covers two staves.
      share[i + 1] = share[i + 3] = true;
    } else if (len != 2 && !grouped) {
      return false;
    }
    // Goes on behind the closing brace, as the entries inside are dealt with.
    i = j;
  }
  return true;
}

}  // namespace

void VoiceLayout::staves_list(const StavesData& st, int line) {
  bool share[max_staves_entries] = {};
  bool spread[max_staves_entries] = {};
  // After a brace error the list is still used, but with no staff shared because of a brace. The
  // marks are cleared since earlier braces may have set some before the error was met.
  if (!read_braces(st, share, spread)) {
    msg_.say("%%%%staves error (line %d)", line);
    std::fill(std::begin(share), std::end(share), false);
    std::fill(std::begin(spread), std::end(spread), false);
  }
  // In the body the music so far is set: the voices start afresh.
  if (!in_header_) reset_voices();
  staves = {};
  int top = -1;
  for (int i = 0; i < st.n; ++i) top = std::max(top, std::clamp(st.entries[i].voice, 0, max_voices - 1));
  // Has to cover the listed voices before the loop below: new_copy_voice() takes records down to
  // this bound and could otherwise hand out one that a later entry names.
  voice_count = std::max(voice_count, top + 1);
  // Takes the voices out of the order and forgets earlier copies. Voices missing from the list
  // stay unused until the music names them, when use_voice() puts them last.
  for (VoiceState& v : voices) {
    v.used = false;
    v.next = v.prev = -1;
    v.copy_of = no_voice_copy;
    v.voice_flags &= static_cast<uint8_t>(~(vf_secondary | vf_two_staves));
  }
  staff_count = 0;
  first_voice = st.n > 0 ? std::clamp(st.entries[0].voice, 0, max_voices - 1) : 0;
  bool in_group = false;
  bool group_first = false;
  int last = -1;
  for (int i = 0; i < st.n; ++i) {
    const StavesEntry& e = st.entries[i];
    int v = std::clamp(e.voice, 0, max_voices - 1);
    // A voice named again is shown again by a copy voice.
    if (voices[static_cast<size_t>(v)].used && (v = new_copy_voice(v)) < 0) continue;
    if (e.flags & staves_open_paren) {
      in_group = true;
      group_first = true;
    }
    // With the list 0 (1 2), voice 0 gets staff 0, voice 1 opens the group on staff 1, and voice 2
    // shares staff 1. The first entry has no voice before it and always gets its own staff.
    bool shares = ((in_group && !group_first) || share[i]) && last >= 0;
    group_first = false;
    if (!shares && staff_count >= max_staves) {
      msg_.say("Too many staves (line %d)", line);
      break;
    }
    VoiceState& vs = voices[static_cast<size_t>(v)];
    vs.used = true;
    // Copies sit at the top of the records. Counting one would raise voice_count so far that
    // new_copy_voice() found no further record.
    if (vs.copy_of == no_voice_copy) voice_count = std::max(voice_count, v + 1);
    if (last >= 0) link_after(v, last);
    if (shares) {
      vs.staff = voices[static_cast<size_t>(last)].staff;
      vs.voice_flags |= vf_secondary;
      if (spread[i]) vs.voice_flags |= vf_two_staves;
    } else {
      vs.staff = staff_count++;
    }
    // A voice that shares a staff leaves its clef and key alone, but its brackets and bar marks
    // still go on that staff.
    StaffState& ss = staves[static_cast<size_t>(vs.staff)];
    if (!shares) {
      // Without a clef given for the voice, the staff keeps its default one.
      if (vs.voice_flags & vf_clef_given) ss.clef = vs.clef;
      ss.key = vs.key;
    }
    if (e.flags & staves_open_brace) ss.flags |= sf_brace_start;
    if (e.flags & staves_close_brace) ss.flags |= sf_brace_end;
    if (e.flags & staves_open_bracket) ss.flags |= sf_bracket_start;
    if (e.flags & staves_close_bracket) ss.flags |= sf_bracket_end;
    if (e.flags & staves_bar) ss.flags |= sf_bar_stop;
    if (e.flags & staves_close_paren) in_group = false;
    last = v;
  }
  cur_ = first_voice;
}

void VoiceLayout::begin_tune() {
  voices = {};
  staves = {};
  voice_count = 0;
  staff_count = 0;
  first_voice = 0;
  in_header_ = true;
  header_meter = MeterData{};
  meter_request = true;
  header_tempo = nullptr;
  // A provisional counter; the K: that ends the header replaces it once meter and format are
  // known.
  measures = MeasureCounter(whole_note);
  reset_voices();
}

void VoiceLayout::end_music() {
  if (overlay_voice_ >= 0) close_overlay(nullptr);
}

void VoiceLayout::build(const AbcTune* tune) {
  begin_tune();
  for (const AbcSymbol* s = tune->first; s; s = s->next) add(s);
  end_music();
}

// A copy of a symbol of another voice, with its own note and grace notes
// (preparation changes them), without lyrics, not yet linked.
LayoutSymbol* VoiceLayout::copy_symbol(const LayoutSymbol* s, int voice) {
  // Copies the whole record, then cuts what must not be shared. The source symbol and the texts
  // are still those of the original.
  LayoutSymbol* c = arena_.make<LayoutSymbol>(*s);
  c->voice = static_cast<int8_t>(voice);
  c->staff = static_cast<uint8_t>(voices[static_cast<size_t>(voice)].staff);
  c->voice_next = c->voice_prev = c->time_next = c->time_prev = nullptr;
  c->lyric_lines = nullptr;
  if (s->note) c->note = arena_.make<NoteData>(*s->note);
  LayoutSymbol* last = nullptr;
  // The grace notes are copied by the same function and linked among themselves, apart from the
  // voice's own list.
  for (const LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
    LayoutSymbol* cg = copy_symbol(g, voice);
    cg->voice_prev = last;
    if (last)
      last->voice_next = cg;
    else
      c->grace_notes = cg;
    last = cg;
  }
  return c;
}

void VoiceLayout::copy_voice_symbols() {
  for (int c = 0; c < max_voices; ++c) {
    VoiceState& cv = voices[static_cast<size_t>(c)];
    // A copy that already has symbols is skipped, so a second call does not append them again.
    if (cv.copy_of == no_voice_copy || cv.copy_of >= max_voices || cv.copy_of == c || cv.first) continue;
    const VoiceState& src = voices[cv.copy_of];
    // The copy looks like its voice as it is now (V: fields may follow the list).
    cv.name = src.name;
    cv.full_name = src.full_name;
    cv.short_name = src.short_name;
    cv.clef = src.clef;
    cv.key = src.key;
    cv.sharps = src.sharps;
    cv.wmeasure = src.wmeasure;
    cv.stem = src.stem;
    cv.time = src.time;
    // Just the mark for a given clef comes from the source; the marks for sharing or spreading
    // over staves belong to the copy's own place in the list.
    cv.voice_flags = static_cast<uint8_t>((cv.voice_flags & ~vf_clef_given) | (src.voice_flags & vf_clef_given));
    // A secondary copy stands on another voice's staff, whose clef and key are not its to change.
    if (!(cv.voice_flags & vf_secondary)) {
      auto staff = [](int st) { return static_cast<size_t>(std::clamp(st, 0, max_staves - 1)); };
      staves[staff(cv.staff)].clef = staves[staff(src.staff)].clef;
      staves[staff(cv.staff)].key = staves[staff(src.staff)].key;
    }
    for (const LayoutSymbol* s = src.first; s; s = s->voice_next) {
      LayoutSymbol* n = copy_symbol(s, c);
      n->voice_prev = cv.last;
      if (cv.last)
        cv.last->voice_next = n;
      else
        cv.first = n;
      cv.last = n;
    }
  }
}

// A record from 31 downwards, free in this list, for a copy of voice of;
// -1 when none is left.
int VoiceLayout::new_copy_voice(int of) {
  for (int c = max_voices - 1; c >= voice_count; --c) {
    VoiceState& cv = voices[static_cast<size_t>(c)];
    if (cv.used || cv.copy_of != no_voice_copy) continue;
    // Takes over the whole record, then resets what ties it to the source's list and order. The
    // symbols follow later in copy_voice_symbols(), and used stays false until staves_list()
    // places the copy.
    cv = voices[static_cast<size_t>(of)];
    cv.first = cv.last = nullptr;
    cv.used = false;
    cv.next = cv.prev = -1;
    cv.copy_of = static_cast<uint8_t>(of);
    return c;
  }
  return -1;
}

void VoiceLayout::add(const AbcSymbol* s) {
  line_ = s->line;
  // Anything that is not a grace note ends the open grace group, so the next grace note starts a
  // new one.
  if (s->kind != SymKind::note || !is_grace(s)) {
    grace_ = grace_last_ = nullptr;
  }
  bool music = s->kind == SymKind::note || s->kind == SymKind::rest || s->kind == SymKind::bar ||
               s->kind == SymKind::multi_rest || s->kind == SymKind::measure_repeat;
  // Runs before the new symbol is handled, so it sees what the previous call appended.
  find_music_line_start();
  // Remembers where the line starts before the symbol itself is appended; its voice may still be
  // empty, which leaves line_before_ null.
  if (music && music_line_next_) {
    line_pending_ = true;
    line_voice_ = cur_;
    line_before_ = voices[static_cast<size_t>(cur_)].last;
    music_line_next_ = false;
  }
  switch (s->kind) {
    case SymKind::info: info_field(s); return;
    case SymKind::pseudo:
      if (auto* st = std::get_if<StavesData*>(&s->data); st && *st) staves_list(**st, s->line);
      else pseudo_comment(s);
      return;
    case SymKind::clef: clef_symbol(s); return;
    case SymKind::note:
    case SymKind::rest:
      if (auto* n = std::get_if<NoteData*>(&s->data); n && *n) note(s, **n);
      return;
    case SymKind::bar:
      if (auto* b = std::get_if<BarData*>(&s->data); b && *b) bar(s, **b);
      return;
    // The flag goes on the last symbol of the current voice, if it has one.
    case SymKind::end_of_line:
      music_line_next_ = true;
      use_voice(cur_, false);
      if (LayoutSymbol* l = voices[static_cast<size_t>(cur_)].last) l->layout_flags |= lf_line_end;
      return;
    case SymKind::multi_rest:
    case SymKind::measure_repeat: {
      use_voice(cur_, false);
      VoiceState& v = voices[static_cast<size_t>(cur_)];
      bool multi = s->kind == SymKind::multi_rest;
      int count = multi ? std::get<MultiRestData>(s->data).measures
                        : std::get<MeasureRepeatData>(s->data).slashes;
      // A repeat with more than one slash first gets an unseen measure and a thin bar, and its own
      // symbol stands behind them. With measures of 1536 from time 0, the rest fills the first,
      // bar and repeat are at 1536, and the voice ends at 3072.
      if (!multi && count > 1) {
        add_invisible_rest(cur_, v.wmeasure);
        add_bar(cur_, bar_thin, v.time);
      }
      LayoutSymbol* m = new_layout_symbol(cur_, multi ? LayoutType::multi_rest : LayoutType::measure_repeat);
      m->source = s;
      // A rest over 4 measures of 1152 lasts 4608; a measure repeat lasts one measure.
      m->duration = multi ? count * v.wmeasure : v.wmeasure;
      v.time += m->duration;
      return;
    }
    case SymKind::overlay: overlay(s, std::get<OverlayData>(s->data)); return;
    default: return;
  }
}

void VoiceLayout::info_field(const AbcSymbol* s) {
  char letter = s->text ? s->text[0] : 0;
  if (letter == 'K') {
    if (const KeyData* k = std::get_if<KeyData>(&s->data)) {
      // The first K: ends the header and sets the key of voices and staves alike. Later ones
      // change the current voice.
      if (in_header_) {
        for (VoiceState& v : voices) {
          v.key = *k;
          v.sharps = k->sharps;
        }
        for (StaffState& st : staves) st.key = *k;
        // The tune starts: its first measure has the format's number.
        measures = MeasureCounter(header_meter.wmeasure > 0 ? header_meter.wmeasure : whole_note,
                                  format ? format->measurefirst : 1);
        in_header_ = false;
      } else if (!k->empty) {  // a K: of a clef alone keeps the key
        use_voice(cur_, false);
        VoiceState& v = voices[static_cast<size_t>(cur_)];
        if (v.last) {
          LayoutSymbol* l = new_layout_symbol(cur_, LayoutType::key);
          l->source = s;
          // Keeps the sharps in force before the change, so it has to be read before v.sharps is
          // replaced below.
          l->subtype = v.sharps;
          l->key_sharps = k->sharps;
        } else if (!(v.voice_flags & vf_secondary)) {
          // Before the voice's first symbol the key is replaced.
          staves[static_cast<size_t>(std::clamp(v.staff, 0, max_staves - 1))].key = *k;
        }
        v.key = *k;
        v.sharps = k->sharps;
      }
    }
    in_header_ = false;
  } else if (letter == 'M') {
    if (const MeterData* m = std::get_if<MeterData>(&s->data)) {
      // A meter without a measure length is given measures of a whole note.
      int w = m->wmeasure > 0 ? m->wmeasure : whole_note;
      if (in_header_) {
        for (VoiceState& v : voices) v.wmeasure = w;
        header_meter = *m;
      } else {
        use_voice(cur_, false);
        voices[static_cast<size_t>(cur_)].wmeasure = w;
        new_layout_symbol(cur_, LayoutType::meter)->source = s;
      }
    }
  } else if (letter == 'V') {
    if (const VoiceData* d = std::get_if<VoiceData>(&s->data)) {
      int v = std::clamp(d->index, 0, max_voices - 1);
      // Must come before the switch: close_overlay() sets cur_ back to the overlay's main voice
      // and would undo it.
      if (overlay_voice_ >= 0) close_overlay(s);
      use_voice(v, d->merge);
      cur_ = v;
      VoiceState& vs = voices[static_cast<size_t>(v)];
      vs.name = d->name;
      // A V: that leaves out a name or stem direction keeps the one given earlier.
      if (d->full_name) vs.full_name = d->full_name;
      if (d->short_name) vs.short_name = d->short_name;
      if (d->stem != StemDir::none) vs.stem = static_cast<int8_t>(d->stem);
    }
  } else if (letter == 'T' && !in_header_) {
    reset_voices();
  } else if (letter == 'w') {
    lyric_line(s);
  } else if (letter == 'P' || letter == 'Q') {
    body_text_symbol(s, letter);
  }
}

namespace {
constexpr float default_staff_break = 14.175f;
constexpr float max_staff_break = 1000;
const FontChoice default_vocal_font{0, 13, 1.05f};
}  // namespace

// Syllables on the notes of the music line before the w: line.
void VoiceLayout::lyric_line(const AbcSymbol* s) {
  find_music_line_start();
  // A music line without a note has nothing to sing.
  if (line_pending_) {
    lyrics_.start_music_line(nullptr);
    line_pending_ = false;
  }
  if (s->state != ParseState::body || !lyrics_.has_music_line() || (format && format->musiconly)) return;
  // The text is not null here, since info_field() has read the letter from it.
  std::string_view text(s->text);
  // Drops the letter and colon. The min keeps substr from throwing when the text is shorter than
  // that.
  lyrics_.read(text.substr(std::min<size_t>(2, text.size())), s->line,
               format ? format->vocalfont : default_vocal_font, format ? format->encoding : 0);
}

// P: in the body goes to the first voice, inline to the current one; Q:
// only in the first voice and while tempos are printed.
void VoiceLayout::body_text_symbol(const AbcSymbol* s, char letter) {
  bool inline_field = s->state == ParseState::inline_field;
  bool shown = !format || format->printtempo;
  if (letter == 'Q' && s->state == ParseState::header && shown && std::holds_alternative<TempoData>(s->data))
    header_tempo = s;
  if (s->state != ParseState::body && !inline_field) return;
  int v = cur_;
  if (letter == 'P') {
    // A P: line written while another voice is current still lands at the end of the first voice.
    if (!inline_field) v = first_voice;
  } else if (cur_ != first_voice || !shown || !std::holds_alternative<TempoData>(s->data)) {
    return;
  }
  // new_layout_symbol() moves cur_ to v; without restoring it, the notes after a P: line would go
  // to the first voice.
  int keep = cur_;
  use_voice(v, false);
  new_layout_symbol(v, letter == 'P' ? LayoutType::part : LayoutType::tempo)->source = s;
  cur_ = keep;
}

void VoiceLayout::pseudo_comment(const AbcSymbol* s) {
  std::string_view value;
  std::string_view keyword = pseudo_keyword(s->text, &value);
  if (keyword == "setbarnb") {
    TextScan scan(value);
    std::string_view word = scan.word();
    int n = 0;
    // The whole word has to be a number from 1 to INT16_MAX, as add_bar() and bar() store it in a
    // 16-bit subtype. It then waits for a bar in the first voice.
    if (read_int(word, n) == word.size() && n > 0 && n <= INT16_MAX) pending_bar_number_ = n;
  } else if (keyword == "staffbreak" && s->state == ParseState::body) {
    float width = default_staff_break;
    if (!trim_blanks(value).empty()) {
      // A width that cannot be read falls back to the default, and one that can is held between 0
      // and the maximum.
      bool ok = true;
      width = parse_length(value, msg_, &ok);
      if (!ok) width = default_staff_break;
      width = std::clamp(width, 0.0f, max_staff_break);
    }
    use_voice(cur_, false);
    LayoutSymbol* f = new_layout_symbol(cur_, LayoutType::format);
    f->source = s;
    f->subtype = 0;
    // For this kind of format symbol, head_shift_max carries the width of the break.
    f->head_shift_max = width;
  } else if (keyword == "postscript" && s->state == ParseState::body) {
    // Carried into the music where it stands.
    use_voice(cur_, false);
    LayoutSymbol* f = new_layout_symbol(cur_, LayoutType::format);
    f->source = s;
    f->subtype = format_inline_postscript;
  }
}

void VoiceLayout::clef_symbol(const AbcSymbol* s) {
  const ClefData* c = std::get_if<ClefData>(&s->data);
  if (!c) return;
  // The clef of the header's K: is every voice's; one of a V: (or in the
  // body) is the current voice's.
  const AbcSymbol* field = s->prev;
  // Relies on the clef symbol directly following the field it was written in.
  if (field && field->kind == SymKind::info && field->text && field->text[0] == 'K' &&
      field->state == ParseState::header) {
    for (VoiceState& v : voices) {
      v.clef = *c;
      v.voice_flags |= vf_clef_given;
    }
    for (StaffState& st : staves) st.clef = *c;
    return;
  }
  use_voice(cur_, false);
  VoiceState& v = voices[static_cast<size_t>(cur_)];
  v.clef = *c;
  v.voice_flags |= vf_clef_given;
  // Before the voice's first symbol there is nothing to change from, so the clef becomes the
  // staff's starting clef and no symbol is made.
  if (!v.last || in_header_) {
    staves[static_cast<size_t>(std::clamp(v.staff, 0, max_staves - 1))].clef = *c;
    return;
  }
  LayoutSymbol* l = new_layout_symbol(cur_, LayoutType::clef);
  l->source = s;
  l->subtype = 1;
  l->clef = *c;
  // Before a key change and a bar just before it.
  for (int step = 0; step < 2; ++step) {
    // With bar, key, clef at the end of the voice, the first step gives bar, clef, key and the
    // second clef, bar, key. Any other symbol stops the move.
    LayoutSymbol* p = l->voice_prev;
    if (!p || (p->type != LayoutType::key && p->type != LayoutType::bar)) break;
    move_before(l, p);
  }
}

// Moves s, the last symbol of its voice, in front of p, the one before it.
void VoiceLayout::move_before(LayoutSymbol* s, LayoutSymbol* p) {
  VoiceState& v = voices[static_cast<size_t>(s->voice)];
  LayoutSymbol* pp = p->voice_prev;
  // s may already have a successor: in the second step of clef_symbol() the key stands behind the
  // clef, and then the voice's last pointer must stay.
  p->voice_next = s->voice_next;
  if (s->voice_next)
    s->voice_next->voice_prev = p;
  else
    v.last = p;
  s->voice_prev = pp;
  s->voice_next = p;
  p->voice_prev = s;
  if (pp)
    pp->voice_next = s;
  else
    v.first = s;
}

void VoiceLayout::note(const AbcSymbol* s, const NoteData& src) {
  use_voice(cur_, false);
  VoiceState& v = voices[static_cast<size_t>(cur_)];
  LayoutSymbol* l = arena_.make<LayoutSymbol>();
  l->source = s;
  // The voice gets its own note data because the lengths and flags are changed below while the
  // parsed symbol stays as read.
  l->note = arena_.make<NoteData>(src);
  NoteData& n = *l->note;
  l->top_head = n.heads;
  for (int h = 0; h <= n.heads; ++h) l->pitches[h] = n.pitch[h];
  l->clef = v.clef;
  if (n.flags & note_grace) {
    // Known at the first grace note by looking one symbol ahead; once a group is open, its notes
    // are not alone.
    bool alone = !grace_ && !is_grace(s->next);
    // A written 192 becomes 96 for a single grace note, 48 within a group and 24 in a bagpipe key.
    int div = v.key.bagpipe ? 8 : alone ? 2 : 4;
    for (int h = 0; h <= n.heads; ++h) n.length[h] /= div;
    n.length_min /= div;
    l->type = LayoutType::note;
    l->duration = n.length_min;
    l->stem_dir = 1;
    l->voice_side = 1;
    l->voice = static_cast<int8_t>(cur_);
    l->staff = static_cast<uint8_t>(v.staff);
    l->time = v.time;
    HeadShape hs = note_head_shape(std::max(n.length[0], 1), square_breve, msg_, s->line);
    l->head_kind = hs.head_kind;
    l->dot_count = hs.dot_count;
    l->flag_count = hs.flag_count;
    // The group has one symbol in the voice, and its notes hang from that in a list of their own.
    // They are not appended to the voice and do not advance its time.
    if (!grace_) {
      grace_ = new_layout_symbol(cur_, LayoutType::grace);
      grace_->source = s;
      grace_->grace_notes = l;
    } else {
      grace_last_->voice_next = l;
      l->voice_prev = grace_last_;
    }
    grace_last_ = l;
    return;
  }
  l->gchord = convert_chord_text(arena_, n.gchord, free_gchord);
  l->type = s->kind == SymKind::note ? LayoutType::note : LayoutType::rest;
  l->time_order = order_key(l->type);
  l->duration = n.length_min;
  // Lengths from a whole note up have no stem.
  if (l->type == LayoutType::note && n.length_min >= whole_note) n.flags |= note_no_stem;
  l->time = v.time;
  l->voice_side = v.stem;
  append_to_voice(l);
  v.time += l->duration;

  // Kept per voice, so a tuplet can stay open while other voices are written in between.
  Tuplet& t = tuplets_[static_cast<size_t>(cur_)];
  if (n.tuplet_p) {
    if (t.first) {
      msg_.say("n-plet sequences on the same notes (line %d)", s->line);
    } else if (n.tuplet_r < 2) {
      msg_.say("Bad 'r' value in a n-plet sequence (line %d)", s->line);
    } else {
      t = Tuplet{l, n.tuplet_p, n.tuplet_q, n.tuplet_r, 0};
    }
  }
  // The note that opens the tuplet counts as its first. With r = 3 the third note or rest closes
  // it; until then the voice's time has run on by written lengths.
  if (t.first && ++t.seen == t.r) end_tuplet(t);

  HeadShape hs = note_head_shape(n.length[0], square_breve, msg_, s->line);
  // A chord with mixed lengths takes the largest head, dot and flag values found among its notes,
  // so the order of the HeadKind values decides which head wins.
  for (int h = 1; h <= n.heads; ++h) {
    if (n.length[h] == n.length[0]) continue;
    HeadShape o = note_head_shape(n.length[h], square_breve, msg_, s->line);
    hs.head_kind = std::max(hs.head_kind, o.head_kind);
    hs.dot_count = std::max(hs.dot_count, o.dot_count);
    hs.flag_count = std::max(hs.flag_count, o.flag_count);
  }
  l->head_kind = hs.head_kind;
  l->dot_count = hs.dot_count;
  l->flag_count = hs.flag_count;
}

// The r notes of a tuplet take q/p of their written lengths, summing exactly.
void VoiceLayout::end_tuplet(Tuplet& t) {
  int64_t sum = 0;
  int count = 0;
  for (LayoutSymbol* s = t.first; s && count < t.r; s = s->voice_next)
    if (s->type == LayoutType::note || s->type == LayoutType::rest) {
      sum += s->note->length_min;
      ++count;
    }
  // Three notes of 192 with p = 3 and q = 2 add up to 576 and have to sound for 384, which is 128
  // apiece.
  int64_t total = sum * t.q / t.p;
  int64_t time = t.first->time;
  int64_t s_left = sum, t_left = total;
  LayoutSymbol* last_note = nullptr;
  count = 0;
  for (LayoutSymbol* s = t.first; s && count < t.r; s = s->voice_next) {
    // Symbols between the notes, such as bars, are moved to the new time as well.
    s->time = static_cast<int>(time);
    if (s->type != LayoutType::note && s->type != LayoutType::rest) continue;
    int64_t len = s->note->length_min;
    // Shares out what is left rather than rounding each note alone. For three lengths of 100 that
    // must fill 200 this gives 66, 67 and 67, and the last note takes the whole remainder.
    int64_t d = s_left > 0 ? t_left * len / s_left : 0;
    s_left -= len;
    t_left -= d;
    s->duration = static_cast<int>(d);
    time += d;
    ++count;
    if (count > 1) s->layout_flags |= lf_tuplet_cont;
    if (count < t.r) s->layout_flags |= lf_tuplet_more;
    if (s->type == LayoutType::note) last_note = s;
  }
  // Judged by the written length, which stays in the note data; just the duration has been
  // shortened.
  if (last_note && last_note->note->length_min < eighth_note) last_note->layout_flags |= lf_subgroup_break;
  // Replaces the time that note() had advanced by written lengths, so the next symbol follows the
  // shortened tuplet directly.
  voices[static_cast<size_t>(t.first->voice)].time = static_cast<int>(time);
  t = Tuplet{};
}

// Appends silence to the voice and advances its time. The rest gets note data of its own, as
// end_tuplet() reads that of any rest it counts.
void VoiceLayout::add_invisible_rest(int voice, int duration) {
  LayoutSymbol* r = new_layout_symbol(voice, LayoutType::rest);
  r->duration = duration;
  r->note = arena_.make<NoteData>();
  r->note->flags = note_invisible;
  r->note->length[0] = r->note->length_min = duration;
  voices[static_cast<size_t>(voice)].time += duration;
}

LayoutSymbol* VoiceLayout::add_bar(int voice, int code, int time) {
  LayoutSymbol* b = new_layout_symbol(voice, LayoutType::bar);
  b->bar_code = code;
  // Replaces the voice's time set on creation, so a caller can place the bar at the time of
  // another voice's bar.
  b->time = time;
  // The waiting number goes to the next bar of the first voice and is then used up.
  if (voice == first_voice && pending_bar_number_ > 0) {
    b->subtype = static_cast<int16_t>(pending_bar_number_);
    pending_bar_number_ = 0;
  }
  return b;
}

void VoiceLayout::bar(const AbcSymbol* s, const BarData& b) {
  // A bar ends an open overlay. The overlay voice gets its closing bar first, since
  // close_overlay() forgets which voice it was; the written bar then goes to the main voice.
  if (overlay_voice_ >= 0) {
    add_bar(overlay_voice_, 0, voices[static_cast<size_t>(overlay_voice_)].time);
    close_overlay(s);
  }
  use_voice(cur_, false);
  VoiceState& v = voices[static_cast<size_t>(cur_)];
  LayoutSymbol* last = v.last;
  bool prev_bar = last && last->type == LayoutType::bar;
  // In the first voice, the text of an opening bar right behind another bar goes on that earlier
  // bar, and no second symbol is made.
  if (cur_ == first_voice && prev_bar && b.code == bar_open && b.has_text && !last->bar_text) {
    last->bar_text = s->text;
    return;
  }
  if (prev_bar && b.code == 0x14 && !b.has_text && last->bar_code == 0x41 && !last->bar_text) {
    last->bar_code = 0x44;
    return;
  }
  const char* chord = convert_chord_text(arena_, b.gchord, free_gchord);
  // When the two bars are joined there is no new symbol, so a waiting bar number goes on the one
  // already there.
  if (prev_bar && join_bar(*last, *s, b, chord)) {
    if (cur_ == first_voice && pending_bar_number_ > 0) {
      last->subtype = static_cast<int16_t>(pending_bar_number_);
      pending_bar_number_ = 0;
    }
    return;
  }
  LayoutSymbol* l = add_bar(cur_, b.code, v.time);
  l->source = s;
  l->gchord = chord;
  if (b.has_text) l->bar_text = s->text;
  if (bar_dots_first(b.code)) l->layout_flags |= lf_bar_dots_first;
  // A bar written after a key change is put in front of it: note, key, bar becomes note, bar, key.
  if (l->voice_prev && l->voice_prev->type == LayoutType::key) move_before(l, l->voice_prev);
}

void VoiceLayout::overlay(const AbcSymbol* s, const OverlayData& o) {
  // A further overlay, or the end of this one, closes the running overlay voice with a bar at the
  // time it has reached.
  if (overlay_voice_ >= 0) add_bar(overlay_voice_, 0, voices[static_cast<size_t>(overlay_voice_)].time);
  switch (o.kind) {
    case OverlayKind::open:
    case OverlayKind::open_double:
      // Opening just records time and voice; the overlay voice is entered at the next separator,
      // which goes back to this time.
      overlay_start_ = voices[static_cast<size_t>(cur_)].time;
      overlay_start_voice_ = cur_;
      return;
    case OverlayKind::close: close_overlay(s); return;
    case OverlayKind::next:
    case OverlayKind::next_double: break;
  }
  if (o.voice < 0 || o.voice >= max_voices) return;  // dropped by the scanner
  // A '(&' of another voice is left open; the overlay starts with the measure.
  if (overlay_start_ >= 0 && overlay_start_voice_ != cur_) {
    msg_.say("Voice overlay not closed (line %d)", s->line);
    overlay_start_ = -1;
  }
  // For a third voice over the same notes cur_ is already an overlay voice, so the main voice is
  // taken from the running overlay.
  int main = overlay_main_ >= 0 ? overlay_main_ : cur_;
  int ov = o.voice;
  VoiceState& mv = voices[static_cast<size_t>(main)];
  VoiceState& vs = voices[static_cast<size_t>(ov)];
  // On first use the voice takes key, clef and measure length from the main voice and stands on
  // the current staff, right behind the current voice. Later overlays find it in place with the
  // time it had reached.
  if (!vs.used) {
    vs.used = true;
    vs.name = "&";
    vs.voice_flags |= vf_secondary;
    vs.staff = voices[static_cast<size_t>(cur_)].staff;
    vs.key = mv.key;
    vs.sharps = mv.sharps;
    vs.clef = mv.clef;
    vs.wmeasure = mv.wmeasure;
    if (o.kind == OverlayKind::next) vs.stem = 1;
    link_after(ov, cur_);
    voice_count = std::max(voice_count, ov + 1);
  }
  int start = overlay_start_;
  // Without an opening mark the overlay covers the measure since the main voice's last bar, or the
  // tune from 0 if there is none. With that bar at 1536 and notes up to 3072, it starts at 1536.
  if (start < 0) {
    start = 0;
    for (LayoutSymbol* p = mv.last; p; p = p->voice_prev)
      if (p->type == LayoutType::bar) {
        start = p->time;
        break;
      }
    // The voice cannot go back before what it already holds.
    start = std::max(start, vs.time);
  }
  overlay_start_ = -1;
  fill_overlay(ov, main, start);
  overlay_main_ = main;
  overlay_voice_ = ov;
  cur_ = ov;
}

// Brings overlay voice ov up to start with invisible rests and the bars of main.
void VoiceLayout::fill_overlay(int ov, int main, int start) {
  VoiceState& vs = voices[static_cast<size_t>(ov)];
  VoiceState& mv = voices[static_cast<size_t>(main)];
  // Walks back to the earliest main symbol not before the overlay's own time. If even the last one
  // is earlier, from becomes null and no bars are copied.
  LayoutSymbol* from = mv.last;
  while (from && from->voice_prev && from->voice_prev->time >= vs.time) from = from->voice_prev;
  if (from && from->time < vs.time) from = from->voice_next;
  bool ends_bar = vs.last && vs.last->type == LayoutType::bar;
  for (LayoutSymbol* p = from; p && p->time <= start; p = p->voice_next) {
    if (p->type != LayoutType::bar) continue;
    // The overlay voice already has a bar at this time, so a second one is not added.
    if (p->time == vs.time && ends_bar) continue;
    // With the voice at 0, bars of main at 1536 and 3072 and start 3072, this yields a rest and a
    // bar twice over, each rest 1536 long.
    if (p->time > vs.time) {
      add_invisible_rest(ov, p->time - vs.time);
      ends_bar = false;
    }
    if (p->time < start || (p->time == start && !ends_bar)) {
      LayoutSymbol* b = add_bar(ov, p->bar_code, p->time);
      b->bar_text = p->bar_text;
      ends_bar = true;
    }
  }
  // Fills the part of a measure before an overlay that starts inside it: bars copied up to 3072
  // and a start of 3456 leave a rest of 384.
  if (start > vs.time) add_invisible_rest(ov, start - vs.time);
}

// s serves for the line in the message alone and may be null, as in end_music().
void VoiceLayout::close_overlay(const AbcSymbol* s) {
  if (overlay_voice_ < 0) {
    msg_.say("Erroneous end of voice overlap (line %d)", s ? s->line : 0);
    return;
  }
  // The music goes on in the main voice at the time it had reached itself; the overlay voice stays
  // in the staff order for later use.
  cur_ = overlay_main_;
  overlay_voice_ = overlay_main_ = -1;
}

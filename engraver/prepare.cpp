/*
 * Takes the symbols of the voices from plain linked lists to notes with a staff, beam words, stem
 * directions, stem ends and sideways head shifts. Each voice is first walked alone through
 * voice_next, then time_order threads the voices into one list through time_prev and time_next,
 * which the steps that compare voices walk. The steps share no state but the fields of the symbols
 * and the layout, so each relies on what earlier ones wrote there. Pitches are a case in point:
 * they hold written values until vertical_anchors shifts them by the clef, and staff positions
 * from then on. automatic_clefs can put a symbol in front of the whole list, so the head it
 * returns replaces the old one.
 */
#include "engraver/prepare.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engraver/messages.h"
#include "engraver/symbol_facts.h"

namespace {

// head_y(22) = 3 * 22 - 54 = 12, so this pitch and middle_line_y name the same height.
constexpr int no_pitch_voice = 22;  // the middle line
constexpr int middle_line_y = 12;
constexpr int bar_sync_code = bar_open;  // a lone '[' does not synchronise

bool is_note(const LayoutSymbol* s) { return s && s->type == LayoutType::note; }
bool is_note_or_rest(const LayoutSymbol* s) {
  return s && (s->type == LayoutType::note || s->type == LayoutType::rest);
}

// One pitch step is 3 units high: pitch 18 gives 0, the bottom line, and pitch 26 gives 24, the
// top line.
int head_y(int pitch) { return 3 * pitch - 54; }

// The mask keeps the index inside the four entries of the table.
float head_width(HeadKind k) {
  static constexpr float w[] = {4.5f, 5, 6, 8};
  return w[static_cast<int>(k) & 3];
}

// Does nothing but clear the pointer when no word is open, so callers may close a word twice.
void end_word(LayoutSymbol*& last_in_word) {
  if (last_in_word && last_in_word->note) last_in_word->note->flags |= note_word_end;
  last_in_word = nullptr;
}

// Relies on the heads being sorted by rising pitch: index 0 is the lowest and top_head the
// highest.
int lowest(const LayoutSymbol& s) { return s.pitches[0]; }
int highest(const LayoutSymbol& s) { return s.pitches[std::clamp<int>(s.top_head, 0, max_heads - 1)]; }

// Pitch shift that puts a clef's lines where the treble clef has them.
int clef_shift(const ClefData& c) {
  int base = c.type == ClefType::bass ? 4 : c.type == ClefType::c_clef ? 0 : -4;
  return base + 2 * c.line;
}

// Overwrites the pitches with shifted ones, so it must run once per note: a second call would add
// the clef shift again.
void set_note_anchors(LayoutSymbol& s, int shift) {
  int sum = 0;
  for (int h = 0; h <= s.top_head; ++h) {
    s.pitches[h] = static_cast<int8_t>(std::clamp(s.pitches[h] + shift, -128, 127));
    sum += s.pitches[h];
  }
  s.low_head_y = static_cast<int16_t>(head_y(lowest(s)));
  s.high_head_y = static_cast<int16_t>(head_y(highest(s)));
  s.y_ref = s.low_head_y;
  // The mean is taken over all heads before rounding: pitches 20 and 23 give 64.5 - 54 = 10.5,
  // stored as 11.
  s.mean_head_y = static_cast<int16_t>(std::lround(3.0 * sum / (s.top_head + 1) - 54));
  s.extent_top = s.high_head_y + 2;
  s.extent_bottom = s.low_head_y - 2;
}

}  // namespace

// Step 1.
void beam_words(VoiceState& v) {
  // Symbols ahead of the first note take that note's pitch; a voice without notes uses the middle
  // line.
  int last_pitch = no_pitch_voice;
  for (LayoutSymbol* s = v.first; s; s = s->voice_next)
    if (is_note(s)) {
      last_pitch = lowest(*s);
      break;
    }
  LayoutSymbol* word = nullptr;  // last note of the open word
  // Set when a rest has ended a word, so that the next flagged note starts a new one.
  bool new_word_next = false;
  int running = 0;
  for (LayoutSymbol* s = v.first; s; s = s->voice_next) {
    switch (s->type) {
      case LayoutType::bar:
        // Applies to a bar that is the very last symbol of the voice, with a note of at least two
        // whole notes right before it.
        if (!s->voice_next && is_note(s->voice_prev) && s->voice_prev->source &&
            s->voice_prev->note->length_min >= 2 * whole_note)
          s->voice_prev->head_kind = HeadKind::breve;
        // A bar also ends the open word, like the two cases below.
        [[fallthrough]];
      case LayoutType::multi_rest:
      case LayoutType::measure_repeat: end_word(word); break;
      default: break;
    }
    if (is_note_or_rest(s)) {
      s->width_left = s->width_right = head_width(s->head_kind);
      bool rest = s->type == LayoutType::rest;
      // Without flags there is nothing to beam: the open word ends, and the symbol is marked as
      // both start and end of a word of its own. A rest of no duration ends the word too but gets
      // no marks.
      if (s->flag_count < 1) {
        end_word(word);
        if (!rest || s->duration > 0) {
          s->layout_flags |= lf_word_start;
          if (s->note) s->note->flags |= note_word_end;
        }
      } else if (rest) {
        // A flagged rest does not break a beam by itself. If it carries the end mark, the mark
        // moves to the last note before it, since a word has to end on a note.
        if (s->note && (s->note->flags & note_word_end)) {
          s->note->flags &= static_cast<uint8_t>(~note_word_end);
          end_word(word);
          new_word_next = true;
        }
      } else {
        if (!word || new_word_next) {
          end_word(word);
          s->layout_flags |= lf_word_start;
          new_word_next = false;
        }
        // The note becomes the last one of the word so far; end_word marks whichever note is held
        // here when the word closes.
        word = s;
        if ((s->note->flags & note_word_end) || (s->layout_flags & lf_line_end)) end_word(word);
      }
      if (is_note(s)) {
        last_pitch = lowest(*s);
        // Ties point at the head of the same pitch in the next note (index + 1).
        LayoutSymbol* n = s->voice_next;
        while (n && !is_note(n)) n = n->voice_next;
        for (int j = 0; j <= s->top_head; ++j) {
          if (!s->note->tie_start[j]) continue;
          // Until here tie_start is just a mark that a tie begins. It is cleared first, so a tie
          // with no later note, or no head of the same pitch there, is dropped. A tie from pitch
          // 22 into a chord of 20 and 22 is stored as 2.
          s->note->tie_start[j] = 0;
          if (!n) continue;
          for (int h = 0; h <= n->top_head; ++h)
            if (n->pitches[h] == s->pitches[j]) s->note->tie_start[j] = static_cast<uint8_t>(h + 1);
        }
      }
    } else {
      // Symbols other than notes and rests get a pitch from their surroundings: that of the last
      // note, or the mean when a note follows directly. Between 20 and 25 this gives 45 / 2 = 22.
      s->pitches[0] = static_cast<int8_t>(last_pitch);
      if (is_note(s->voice_next))
        s->pitches[0] = static_cast<int8_t>((last_pitch + lowest(*s->voice_next)) / 2);
    }
    // Covers symbols other than flagged notes that end a line; for those the word is already
    // closed.
    if (s->layout_flags & lf_line_end) end_word(word);
    // Symbols that reset the count get order 0. The others are numbered along the run, so a bar
    // and a key change after a note get 1 and 2, and time_order can take like places of several
    // voices together.
    bool resets = is_note(s) || s->type == LayoutType::multi_rest || s->type == LayoutType::measure_repeat ||
                  s->type == LayoutType::format || (s->type == LayoutType::rest && s->duration > 0);
    if (resets) {
      running = 0;
      s->time_order = 0;
    } else {
      // An order already set higher is kept and the count goes on from it: with 5 preset, the next
      // symbol of the run gets 6.
      s->time_order = std::max(s->time_order, running + 1);
      running = s->time_order;
    }
  }
  // A voice may stop in the middle of a word; its last note still needs the end mark.
  end_word(word);
}

// Step 2: all voices merged in time order; the voices are brought back in
// step at every bar. Time shifts are kept per voice and applied as symbols
// are taken, so a mismatch costs no rescan.
LayoutSymbol* time_order(VoiceLayout& layout, Messages& msg) {
  std::vector<int> order;
  // Follows the next links, so the voices come in staff order. The guard ends the walk after
  // max_voices steps even if the links form a ring.
  for (int v = layout.first_voice, guard = 0; v >= 0 && guard < max_voices;
       v = layout.voices[static_cast<size_t>(v)].next, ++guard) {
    const VoiceState& vs = layout.voices[static_cast<size_t>(v)];
    if (!vs.first) {
      // An empty voice is reported and left out, so every entry of order starts with a symbol to
      // take.
      msg.say("Voice %s is empty", vs.name ? vs.name : "1");
      continue;
    }
    order.push_back(v);
  }
  // The next symbol of each voice not yet in the time list; null once the voice is used up.
  std::vector<LayoutSymbol*> cur(order.size());
  // Time added to the symbols of each voice still to come. It only grows, when the voice had to
  // wait at a bar for another.
  std::vector<int> shift(order.size(), 0);
  std::vector<char> marked(order.size(), 0);
  for (size_t i = 0; i < order.size(); ++i) cur[i] = layout.voices[static_cast<size_t>(order[i])].first;
  LayoutSymbol* head = nullptr;
  LayoutSymbol* tail = nullptr;
  int measure = 1;  // of the bar step being taken
  bool retried = false;
  for (;;) {
    // Finds the earliest time, and at equal times the smallest time_order. The comparison is
    // strict, so the first voice in staff order wins a tie.
    int best = -1;
    int bt = 0, bo = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      if (!cur[i]) continue;
      int t = cur[i]->time + shift[i];
      if (best < 0 || t < bt || (t == bt && cur[i]->time_order < bo)) {
        best = static_cast<int>(i);
        bt = t;
        bo = cur[i]->time_order;
      }
    }
    if (best < 0) break;
    bool bar_step = false;
    for (size_t i = 0; i < order.size(); ++i) {
      // All voices that stand at the chosen time and order are taken in the same step.
      marked[i] = cur[i] && cur[i]->time + shift[i] == bt && cur[i]->time_order == bo;
      if (marked[i] && cur[i]->type == LayoutType::bar && cur[i]->bar_code != bar_sync_code) bar_step = true;
    }
    if (bar_step) {
      // Allows one realignment before symbols are taken. After a retry the pass goes on to take at
      // least one symbol, so the loop comes to an end.
      if (!retried) {
        for (size_t i = 0; i < order.size(); ++i) {
          if (!cur[i] || marked[i]) continue;
          // An unmarked voice stands later than the bar, or at its time with a higher order. In
          // the second case, with a symbol of no duration, it counts as in step.
          const LayoutSymbol* r = cur[i];
          int rt = r->time + shift[i];
          const LayoutSymbol* bar = cur[static_cast<size_t>(best)];
          const char* name = layout.voices[static_cast<size_t>(order[i])].name;
          if (!name) name = "1";
          int line = source_line(bar);
          int end = rt;
          if (r->duration > 0) {
            msg.say("Too many notes in measure %d for voice %s (line %d)", measure, name, line);
            // The bar has to wait for the end of the extra note. With the bar at 1536 and another
            // voice's next note at 1920 lasting 384, end is 2304 and the voices at the bar move by
            // 768.
            end = rt + r->duration;
          } else if (rt != bt) {
            msg.say("Misplaced bar in measure %d (near voice %s) (line %d)", measure, name, line);
          } else {
            continue;
          }
          // Realign the voices standing at the bar; retry only when that moves them.
          if (end > bt) {
            for (size_t k = 0; k < order.size(); ++k)
              if (marked[k]) shift[k] += end - bt;
            retried = true;
          }
          // One pass deals with the first voice found out of step and leaves any others.
          break;
        }
        // The shifts have changed, so another voice may now be the earliest and the search starts
        // over.
        if (retried) continue;
      }
      // Counts steps with a bar in them, so a bar that opens the tune already raises the number
      // used in messages.
      ++measure;
    }
    retried = false;
    for (size_t i = 0; i < order.size(); ++i) {
      if (!marked[i]) continue;
      LayoutSymbol* s = cur[i];
      // From here on time includes the shift. Grace notes hang off their symbol outside the voice
      // list and need the same time set by hand.
      s->time += shift[i];
      for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) g->time = s->time;
      s->time_prev = tail;
      s->time_next = nullptr;
      if (tail)
        tail->time_next = s;
      else
        head = s;
      tail = s;
      // Voices of one step are appended in staff order, and each then moves on by one symbol.
      cur[i] = s->voice_next;
    }
  }
  return head;
}

namespace {

// A note of another voice at the time of n on its staff that lies on the
// other side of the change to bass (or treble).
bool other_side_at_same_time(const LayoutSymbol* n, bool to_bass) {
  // Compares written pitches: a note whose lowest head is at 19 or more holds back a change to
  // bass, and one whose lowest head is below 14 holds back a change to treble.
  auto blocks = [&](const LayoutSymbol* o) {
    return is_note(o) && o->staff == n->staff && o->voice != n->voice &&
           (to_bass ? lowest(*o) >= 19 : lowest(*o) < 14);
  };
  for (const LayoutSymbol* o = n->time_prev; o && o->time == n->time; o = o->time_prev)
    if (blocks(o)) return true;
  for (const LayoutSymbol* o = n->time_next; o && o->time == n->time; o = o->time_next)
    if (blocks(o)) return true;
  return false;
}

ClefData bass_clef() {
  ClefData c;
  c.type = ClefType::bass;
  c.line = 4;
  return c;
}

}  // namespace

namespace {

constexpr int neighbour_walk = 64;  // symbols looked at around a note

// Lowest pitch of the nearest earlier note of another voice on s's staff, or
// the highest of the nearest later note on the staff below; -1000 for none.
int pitch_before(const LayoutSymbol* s) {
  // The limit counts symbols of every kind, not just notes, so a note further off is treated as
  // absent.
  int n = 0;
  for (const LayoutSymbol* o = s->time_prev; o && n < neighbour_walk; o = o->time_prev, ++n)
    if (is_note(o) && o->staff == s->staff && o->voice != s->voice) return lowest(*o);
  // Far below what a stored pitch can be, so callers can tell it from a real one.
  return -1000;
}
int pitch_after_below(const LayoutSymbol* s) {
  int n = 0;
  for (const LayoutSymbol* o = s->time_next; o && n < neighbour_walk; o = o->time_next, ++n)
    if (is_note(o) && o->staff == s->staff + 1 && o->voice != s->voice) return highest(*o);
  return -1000;
}

}  // namespace

// Step 3: the notes of a voice spread over two staves go to the lower staff
// when they are low; "just before/after in time" looks at the nearest notes
// within a bounded walk of the time list.
void two_staff_voices(VoiceLayout& layout) {
  for (VoiceState& v : layout.voices) {
    // The voice needs a staff below its own to move to; on the last staff it is left as it is.
    if (!(v.voice_flags & vf_two_staves) || v.staff + 1 >= layout.staff_count) continue;
    bool moved = false;
    for (LayoutSymbol* s = v.first; s; s = s->voice_next) {
      if (is_note(s)) {
        // The outer ranges decide alone: a lowest head at 19 or more goes up, a highest head below
        // 14 goes down. Between them the neighbours decide, and without a clear answer the voice
        // stays where it was.
        int lo = lowest(*s), hi = highest(*s);
        if (lo >= 19) {
          moved = false;
        } else if (hi < 14) {
          moved = true;
        } else {
          // A note less than 3 steps under the earlier upper note, or above it, stays up; one less
          // than 3 steps over the later lower note goes down. Otherwise the distances are compared
          // with a margin of 3 in favour of the present staff. For pitch 16 between 24 and 10 they
          // are 8 and 6: a voice already down stays down, and one that is up stays up.
          int a = pitch_before(s), b = pitch_after_below(s);
          bool has_a = a > -1000, has_b = b > -1000;
          if (has_a && hi > a - 3)
            moved = false;
          else if (has_b && lo < b + 3)
            moved = true;
          else if (has_a && has_b)
            moved = moved ? (a - hi) >= (lo - b) - 3 : (a - hi) >= (lo - b) + 3;
        }
      }
      // Done for every symbol, so bars and rests go to the staff of the note before them.
      s->staff = static_cast<uint8_t>(v.staff + (moved ? 1 : 0));
    }
  }
}

// Two passes over the time list for all staves together.
LayoutSymbol* automatic_clefs(VoiceLayout& layout, LayoutSymbol* first) {
  // One voice with a clef of its own fixes the whole staff: the staff and its notes are then left
  // alone here.
  bool given[max_staves] = {};
  for (const VoiceState& v : layout.voices)
    if (v.voice_flags & vf_clef_given) given[std::clamp(v.staff, 0, max_staves - 1)] = true;
  int low[max_staves], high[max_staves];
  bool any[max_staves] = {};
  std::fill(std::begin(low), std::end(low), middle_c);
  std::fill(std::begin(high), std::end(high), middle_c);
  for (const LayoutSymbol* s = first; s; s = s->time_next) {
    if (!is_note(s)) continue;
    int st = std::min<int>(s->staff, max_staves - 1);
    any[st] = true;
    if (highest(*s) > high[st])
      high[st] = highest(*s);
    else if (lowest(*s) < low[st])
      low[st] = lowest(*s);
  }
  bool changing[max_staves] = {};
  bool any_changing = false;
  for (int st = 0; st < max_staves; ++st) {
    if (given[st]) continue;
    ClefData& clef = layout.staves[static_cast<size_t>(st)].clef;
    clef = ClefData{};
    // A staff with no notes, or none below 13, keeps the default clef throughout.
    if (!any[st] || low[st] >= 13) continue;
    // Low notes and nothing from 20 up: one bass clef serves the whole staff. With separate notes
    // at 8 and 25 neither clef does, and the second pass looks for places to change.
    if (high[st] < 20) {
      clef = bass_clef();
      continue;
    }
    changing[st] = any_changing = true;
  }
  // The clef in force on each staff as the pass moves on; false stands for the default clef.
  bool bass[max_staves] = {};
  for (LayoutSymbol* s = any_changing ? first : nullptr; s; s = s->time_next) {
    int st = std::min<int>(s->staff, max_staves - 1);
    if (!is_note(s) || !changing[st]) continue;
    // The two tests leave a gap so that the clef does not flip at every note: a single note from
    // 13 to 19 changes nothing in either clef, while 12 asks for bass and 20 for treble.
    bool to_bass = !bass[st] && lowest(*s) < 13 && highest(*s) < 21;
    bool to_treble = bass[st] && lowest(*s) > 11 && highest(*s) > 19;
    if ((!to_bass && !to_treble) || other_side_at_same_time(s, to_bass)) continue;
    // Walk back to the previous note of the staff: the change goes before
    // the first bar met, else before the beam word start of the note. Going
    // no further keeps the pass linear.
    LayoutSymbol* bar = nullptr;
    bool earlier_note = false;
    for (LayoutSymbol* p = s->time_prev; p; p = p->time_prev) {
      // The time list mixes all staves, and symbols of the others say nothing about this one.
      if (p->staff != s->staff) continue;
      if (is_note(p)) {
        earlier_note = true;
        break;
      }
      if (p->type == LayoutType::bar && !bar &&
          !(layout.voices[static_cast<size_t>(p->voice)].voice_flags & vf_secondary))
        bar = p;
    }
    bass[st] = to_bass;
    ClefData next = to_bass ? bass_clef() : ClefData{};
    // Nothing has been written on the staff yet, so its starting clef is replaced and no change is
    // inserted.
    if (!earlier_note) {
      layout.staves[static_cast<size_t>(st)].clef = next;
      continue;
    }
    LayoutSymbol* at = bar ? bar : s;
    // The new symbol has to stand right before at in its voice; without a symbol in front it
    // becomes the first of the voice.
    LayoutSymbol* c = at->voice_prev ? layout.insert_layout_symbol(LayoutType::clef, at->voice_prev)
                                     : layout.insert_first_symbol(LayoutType::clef, at);
    c->subtype = 1;
    c->clef = next;
    // The time list is already built, so the time is set by hand here and the links below as well.
    c->time = at->time;
    // Into the time list before at's time step.
    LayoutSymbol* step = at;
    // Goes back to the first symbol sharing at's time and order, so the clef does not come between
    // symbols taken in one step.
    while (step->time_prev && step->time_prev->time == at->time &&
           step->time_prev->time_order == at->time_order)
      step = step->time_prev;
    c->time_next = step;
    c->time_prev = step->time_prev;
    if (step->time_prev)
      step->time_prev->time_next = c;
    else
      first = c;
    step->time_prev = c;
  }
  for (VoiceState& v : layout.voices)
    if (!(v.voice_flags & vf_clef_given))
      v.clef = layout.staves[static_cast<size_t>(std::clamp(v.staff, 0, max_staves - 1))].clef;
  return first;
}

// Step 5.
void vertical_anchors(VoiceLayout& layout, LayoutSymbol* time_first) {
  // The clef shift in force on each staff. The walk is in time order, so a clef change affects
  // just the notes after it.
  int shift[max_staves];
  for (int st = 0; st < max_staves; ++st) shift[st] = clef_shift(layout.staves[static_cast<size_t>(st)].clef);
  for (LayoutSymbol* s = time_first; s; s = s->time_next) {
    int st = std::min<int>(s->staff, max_staves - 1);
    const VoiceState& v = layout.voices[static_cast<size_t>(std::clamp<int>(s->voice, 0, max_voices - 1))];
    switch (s->type) {
      case LayoutType::clef:
        // Clef changes made from the notes hold for the whole staff.
        if (!(v.voice_flags & vf_secondary) || !s->source) shift[st] = clef_shift(s->clef);
        s->y_ref = -6;
        s->low_head_y = -6;
        s->high_head_y = 30;
        s->extent_top = 26;
        s->extent_bottom = -2;
        break;
      case LayoutType::note: set_note_anchors(*s, shift[st]); break;
      case LayoutType::rest:
        s->y_ref = middle_line_y;
        s->low_head_y = 0;
        s->high_head_y = 24;
        s->extent_top = 20;
        s->extent_bottom = 4;
        break;
      case LayoutType::multi_rest:
        s->y_ref = -6;
        s->low_head_y = -6;
        s->high_head_y = 42;
        s->extent_top = 39;
        s->extent_bottom = -2;
        break;
      default: {
        s->y_ref = -6;
        s->low_head_y = -6;
        s->high_head_y = 30;
        s->extent_top = 26;
        s->extent_bottom = -2;
        // Grace notes are not in the time list themselves; they are reached from the symbol that
        // carries them and use the clef shift in force there.
        if (!s->grace_notes) break;
        float top = -1e9f, bottom = 1e9f;
        for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) {
          set_note_anchors(*g, shift[st]);
          // The stem ends 13 above the top head plus 1.2 for each flag after the first: a head at
          // 12 with three flags gives 27.4.
          g->stem_end_y = g->high_head_y + 13 + 1.2f * std::max(0, g->flag_count - 1);
          top = std::max(top, g->stem_end_y);
          bottom = std::min<float>(bottom, g->low_head_y);
        }
        // The extents of the carrying symbol now follow its grace notes, with 2 units to spare on
        // both sides.
        s->extent_top = top + 2;
        s->extent_bottom = bottom - 2;
        break;
      }
    }
  }
}

namespace {

// Reach of a rest glyph above and below its y, by flag count + 4.
struct RestReach {
  int above, below;
};
// The index is clamped, so four or more flags use the last entry and -4 or fewer the first.
constexpr RestReach rest_reach[] = {{10, 13}, {10, 7}, {10, 4}, {7, 7}, {10, 13},
                                    {10, 13}, {10, 19}, {16, 19}, {16, 25}};

// Rounds down to a multiple of 6, the distance between two staff lines, below zero too: 13 gives
// 12, and -1 gives -6 where plain division would give 0.
int floor6(int v) { return v >= 0 ? v / 6 * 6 : -((-v + 5) / 6 * 6); }

// What one measure tells about its voices. The range of a voice starts as top 0 and bottom 24, the
// staff itself, and grows outward; it counts only once ranged is set.
struct MeasureVoices {
  bool present[max_voices] = {};
  bool ranged[max_voices] = {};  // has notes, or a rest placed, in the measure
  int top[max_voices] = {};
  int bottom[max_voices] = {};
  int count[max_staves] = {};
  int last_rank[max_staves] = {};
};

// The voice of the staff at the nearest rank after (step 1) or before (-1)
// rank that has a range in the measure; -1 when none.
int neighbour(const int* voice_at, int n, const MeasureVoices& m, int rank, int step) {
  for (int r = rank + step; r >= 0 && r < n; r += step)
    if (m.ranged[voice_at[r]]) return voice_at[r];
  return -1;
}

bool invisible_rest(const LayoutSymbol* s) {
  return s->type == LayoutType::rest && s->note && (s->note->flags & note_invisible);
}

// The notes and rests of other voices at s's time on its staff are all
// invisible rests (and there is one).
bool beside_invisible_rests_only(const LayoutSymbol* s) {
  bool any = false;
  for (int dir : {-1, 1}) {
    for (const LayoutSymbol* o = dir < 0 ? s->time_prev : s->time_next; o && o->time == s->time;
         o = dir < 0 ? o->time_prev : o->time_next) {
      if (o->staff != s->staff || o->voice == s->voice || !is_note_or_rest(o)) continue;
      // One note or visible rest beside it is enough to say no; with nothing beside it the answer
      // is no as well.
      if (!invisible_rest(o)) return false;
      any = true;
    }
  }
  return any;
}

// A rest placed clear of its neighbours; its extents join its voice's range.
void place_rest(LayoutSymbol& s, MeasureVoices& m, const int* voice_at, int n, int rank,
                int first_rank, int last_rank) {
  const RestReach& reach = rest_reach[std::clamp(s.flag_count + 4, 0, 8)];
  int next = neighbour(voice_at, n, m, rank, 1);
  int prev = neighbour(voice_at, n, m, rank, -1);
  int y;
  if (rank == first_rank) {
    // Returning early leaves the rest on the middle line, where vertical_anchors put it.
    if (next < 0 || beside_invisible_rests_only(&s)) return;
    // The top voice's rest sits above the next voice. With that voice's top at 14 and a reach of 7
    // below, 21 rounds down to 18; it never goes under the middle line.
    y = std::max(floor6(m.top[next] + reach.below), middle_line_y);
  } else if (rank == last_rank) {
    if (prev < 0) return;
    // The bottom voice's rest sits below the voice before it. With that voice's bottom at 4 and a
    // reach of 10 above, 42 - 48 = -6, so the rest just reaches up to 4.
    y = std::min(floor6(m.bottom[prev] + 48 - reach.above) - 48, middle_line_y);
  } else {
    if (next < 0 || prev < 0) return;
    // An inner voice has neighbours on both sides and may find no free height, so the rest goes
    // halfway between them and 10 units to the right.
    y = floor6((m.top[next] + m.bottom[prev]) / 2);
    s.head_offsets[0] = 10;
    s.width_right += 10;
  }
  s.y_ref = static_cast<int16_t>(y);
  s.extent_top = static_cast<float>(y + reach.above);
  s.extent_bottom = static_cast<float>(y - reach.below);
  int v = std::clamp<int>(s.voice, 0, max_voices - 1);
  // The range now includes the rest, so rests placed later in the measure keep clear of it too.
  // The result thus depends on the order of the time list.
  m.ranged[v] = true;
  m.top[v] = std::max(m.top[v], y + reach.above);
  m.bottom[v] = std::min(m.bottom[v], y - reach.below);
}

// A single unbeamed note whose top head is the lowest head of the note just
// before it in time on its staff, and the last symbol of the staff at its time.
bool meets_note_before(const LayoutSymbol* s) {
  // Being both start and end of a word means the note is not beamed to another.
  if (!is_note(s) || !(s->layout_flags & lf_word_start) || !(s->note->flags & note_word_end)) return false;
  for (const LayoutSymbol* o = s->time_next; o && o->time == s->time; o = o->time_next)
    if (o->staff == s->staff) return false;
  int n = 0;
  for (const LayoutSymbol* o = s->time_prev; o && n < neighbour_walk; o = o->time_prev, ++n)
    if (is_note(o) && o->staff == s->staff) return highest(*s) == lowest(*o);
  return false;
}

}  // namespace

// Step 6, measure by measure: on a staff with several voices that have
// visible music, the last of them in staff order goes below (-1), the
// others above (1), and their rests make room for the other voices; a
// two-staff voice alone points down on its staff and up on the one below.
void voice_sides(VoiceLayout& layout, LayoutSymbol* time_first) {
  int count = 0;
  for (int v = 0; v < max_voices; ++v)
    if (layout.voices[static_cast<size_t>(v)].first) ++count;
  // With a single voice there are no sides to take, and voice_side is left as it was.
  if (count < 2) return;
  int rank[max_voices] = {};  // place of each voice on its staff
  int on_staff[max_staves] = {};
  int voice_at[max_staves][max_voices] = {};
  for (int v = layout.first_voice, guard = 0; v >= 0 && guard < max_voices;
       v = layout.voices[static_cast<size_t>(v)].next, ++guard) {
    // Ranks follow the voice's own staff, even for a voice whose notes were moved to the staff
    // below.
    int st = std::clamp(layout.voices[static_cast<size_t>(v)].staff, 0, max_staves - 1);
    voice_at[st][on_staff[st]] = v;
    rank[v] = on_staff[st]++;
  }
  LayoutSymbol* start = time_first;
  while (start) {
    MeasureVoices m;
    std::fill(std::begin(m.last_rank), std::end(m.last_rank), -1);
    std::fill(std::begin(m.bottom), std::end(m.bottom), 24);
    int first_rank[max_staves];
    std::fill(std::begin(first_rank), std::end(first_rank), max_voices);
    LayoutSymbol* end = start;
    for (; end; end = end->time_next) {
      // A measure runs up to the next bar of the first voice, and that bar opens the following
      // measure. Letting start pass is what keeps the outer loop moving.
      if (end != start && end->type == LayoutType::bar && end->voice == layout.first_voice) break;
      int v = std::clamp<int>(end->voice, 0, max_voices - 1);
      if (is_note(end)) {
        m.ranged[v] = true;
        m.top[v] = std::max(m.top[v], static_cast<int>(end->extent_top));
        m.bottom[v] = std::min(m.bottom[v], static_cast<int>(end->extent_bottom));
      }
      // Symbols of no duration and invisible ones do not make a voice count; a voice is counted
      // once, on the staff of its first visible symbol in the measure.
      bool visible = end->duration > 0 && !(end->note && (end->note->flags & note_invisible));
      if (!visible || m.present[v]) continue;
      m.present[v] = true;
      int st = std::min<int>(end->staff, max_staves - 1);
      ++m.count[st];
      m.last_rank[st] = std::max(m.last_rank[st], rank[v]);
      first_rank[st] = std::min(first_rank[st], rank[v]);
    }
    // The voice present just before the last one of each staff goes below
    // too when the last one lies far under it (not the staff's first voice).
    int second_last[max_staves];
    bool far_above[max_staves] = {};
    for (int st = 0; st < max_staves; ++st) {
      second_last[st] = -1;
      for (int r = m.last_rank[st] - 1; r > 0 && second_last[st] < 0; --r)
        if (m.present[voice_at[st][r]]) second_last[st] = r;
      if (second_last[st] > 0 && m.last_rank[st] >= 0) {
        int last_v = voice_at[st][m.last_rank[st]], v = voice_at[st][second_last[st]];
        // Ranges never shrink inside 0 to 24, so this needs a last voice that stays very low: top
        // 2 against bottom 24 passes, since 2 < 4.
        far_above[st] = m.ranged[last_v] && m.ranged[v] && m.top[last_v] < m.bottom[v] - 20;
      }
    }
    for (LayoutSymbol* s = start; s != end; s = s->time_next) {
      int v = std::clamp<int>(s->voice, 0, max_voices - 1);
      int st = std::min<int>(s->staff, max_staves - 1);
      // With fewer than two voices to be seen, ordinary voices keep their side unset and
      // stem_directions decides by pitch.
      if (m.count[st] < 2) {
        const VoiceState& vs = layout.voices[static_cast<size_t>(v)];
        if (vs.voice_flags & vf_two_staves) s->voice_side = static_cast<int8_t>(s->staff == vs.staff ? -1 : 1);
        continue;
      }
      if (!is_note_or_rest(s)) continue;
      bool below = rank[v] == m.last_rank[st] ||
                   (rank[v] == second_last[st] && (far_above[st] || meets_note_before(s)));
      s->voice_side = static_cast<int8_t>(below ? -1 : 1);
      // Rests of a voice with nothing visible in the measure, and invisible rests, are not moved.
      if (s->type == LayoutType::rest && m.present[v] && !invisible_rest(s))
        place_rest(*s, m, voice_at[st], on_staff[st], rank[v], first_rank[st], m.last_rank[st]);
    }
    start = end;
  }
}

// Step 7.
void stem_directions(VoiceState& v) {
  // Direction of the last note that counted, 0 before the first one; a note on the middle line
  // leans on it.
  int prev = 0;
  int prev_mean = 0;
  bool bagpipe = v.key.bagpipe;
  for (LayoutSymbol* s = v.first; s; s = s->voice_next) {
    if (!is_note(s)) continue;
    int dir;
    if (bagpipe) {
      dir = -1;
    } else if (s->voice_side) {
      dir = s->voice_side;
    } else if (s->mean_head_y == middle_line_y && prev && std::abs(prev_mean - s->mean_head_y) <= 6) {
      dir = prev;
    } else {
      // Notes below the middle line get an up stem; notes on it or above get a down stem.
      dir = s->mean_head_y < middle_line_y ? 1 : -1;
    }
    // A beam word of several notes takes one direction from its mean.
    if (!bagpipe && !s->voice_side && (s->layout_flags & lf_word_start) && !(s->note->flags & note_word_end)) {
      long sum = 0;
      int n = 0;
      LayoutSymbol* e = s;
      for (; e; e = e->voice_next) {
        if (!is_note(e)) continue;
        sum += e->mean_head_y;
        ++n;
        if (e->note->flags & note_word_end) break;
      }
      // Compares the mean with the middle line without dividing. Heads at 6, 15 and 18 give 78
      // against 72, so the word points down. An exact tie follows the previous direction, or goes
      // down when there is none.
      long twice = 2 * sum, mid = 2L * middle_line_y * n;
      int wdir = twice < mid ? 1 : twice > mid ? -1 : (prev ? prev : -1);
      for (LayoutSymbol* w = s; w; w = w->voice_next) {
        if (!is_note(w)) continue;
        w->stem_dir = static_cast<int8_t>(wdir);
        if (w == e) break;
      }
      dir = wdir;
      // Continues after the word, whose notes are all set. If the voice ended before the word did,
      // going to the last symbol ends the loop.
      s = e ? e : v.last;
    } else {
      s->stem_dir = static_cast<int8_t>(dir);
    }
    // Notes of 768 or longer and notes without a stem do not influence the notes after them.
    if (is_note(s) && s->duration < 768 && !(s->note->flags & note_no_stem)) {
      prev = dir;
      prev_mean = s->mean_head_y;
    }
  }
}

// Step 8.
void beam_subgroups(VoiceState& v) {
  bool short_pair = false;
  const LayoutSymbol* prev_note = nullptr;
  for (const LayoutSymbol* s = v.first; s && !short_pair; s = s->voice_next) {
    if (!is_note(s)) continue;
    // The two notes must follow each other directly, with no rest or bar between, and last at most
    // 48 each, a thirty-second. Without such a pair the voice gets no breaks.
    if (prev_note && prev_note->voice_next == s && prev_note->duration <= 48 && s->duration <= 48) short_pair = true;
    prev_note = s;
  }
  if (!short_pair) return;
  int bar_time = 0;
  for (LayoutSymbol* s = v.first; s; s = s->voice_next) {
    // Positions count from the latest bar, using times already shifted by time_order.
    if (s->type == LayoutType::bar) bar_time = s->time;
    // Marks a note that ends on a whole number of eighths: of four thirty-seconds after a bar, the
    // fourth ends at 192 and gets the break.
    if (is_note(s) && (s->time + s->duration - bar_time) % eighth_note == 0)
      s->layout_flags |= lf_subgroup_break;
  }
}

void note_head_offsets(LayoutSymbol& s) {
  int n = std::clamp<int>(s.top_head, 0, max_heads - 1) + 1;
  bool grace = s.note && (s.note->flags & note_grace);
  int kind = static_cast<int>(s.head_kind) & 3;
  // Everything is cleared first, so a call does not depend on offsets left from an earlier one.
  std::fill(std::begin(s.head_offsets), std::end(s.head_offsets), 0.0f);
  std::fill(std::begin(s.accidental_offsets), std::end(s.accidental_offsets), 0.0f);
  s.head_shift_max = 0;
  float scale = grace ? 0.7f : 1.0f;
  if (n == 1) {
    s.accidental_offsets[0] = grace ? 6 : kind >= 2 ? 12 : 9;
    return;
  }
  static constexpr float shift[] = {7, 7.8f, 10, 13};
  // Heads collide when they are at most one step apart, or three for the widest head kind.
  int near = kind == 3 ? 3 : 1;
  bool up = s.stem_dir >= 0;
  bool prev_moved = false;
  for (int k = 1; k < n; ++k) {
    // Walks away from the head at the far end of the stem: upward for an up stem, downward for a
    // down stem. A stem direction of 0 counts as up.
    int h = up ? k : n - 1 - k;
    int p = up ? h - 1 : h + 1;
    // Every second head of a cluster is moved: with an up stem and pitches 20, 21 and 22, just 21
    // goes right. For a down stem the shift is negative, and head_shift_max stays 0.
    if (std::abs(s.pitches[h] - s.pitches[p]) <= near && !prev_moved) {
      s.head_offsets[h] = up ? shift[kind] : -shift[kind];
      prev_moved = true;
    } else {
      prev_moved = false;
    }
    s.head_shift_max = std::max(s.head_shift_max, s.head_offsets[h]);
  }
  static constexpr float kind_extra[] = {0, 1, 3, 5};
  int h_count = 0;
  int higher_acc = -1;
  // Accidentals are placed from the top head down, each compared with the next higher head that
  // has one.
  for (int h = n - 1; h >= 0; --h) {
    // The leftmost shift among heads within 5 steps, as those are the ones the accidental could
    // run into. For the narrowest kind, a neighbour at -7 makes the value 9 + 7 = 16 for an
    // unmoved head.
    float m = 0;
    for (int k = 0; k < n; ++k)
      if (std::abs(s.pitches[k] - s.pitches[h]) <= 5) m = std::min(m, s.head_offsets[k]);
    s.accidental_offsets[h] = 9 - m + s.head_offsets[h] + kind_extra[kind];
    if (!s.note || !s.note->acc[h]) continue;
    if (higher_acc >= 0) {
      // More than 5 steps apart, the accidentals fit above each other. Closer than 4 they step out
      // by 7 and then 14, and the next starts over: with accidentals on 24, 22, 20 and 18 the
      // extras are 0, 7, 14 and 0. At 4 or 5 steps, 4.5 is enough.
      int l = s.pitches[higher_acc] - s.pitches[h];
      if (l > 5) {
        h_count = 0;
      } else if (l < 4) {
        if (h_count > 2) {
          h_count = 0;
        } else {
          h_count += 2;
          s.accidental_offsets[h] += h_count * 3.5f;
        }
      } else if (h_count == 0) {
        s.accidental_offsets[h] += 4.5f;
        h_count = 1;
      } else {
        h_count = 0;
      }
    }
    higher_acc = h;
  }
  // Chords of grace notes are worked out at full size and then scaled; a single grace head has its
  // own value above.
  if (grace) {
    for (int h = 0; h < n; ++h) {
      s.head_offsets[h] *= scale;
      s.accidental_offsets[h] *= scale;
    }
    s.head_shift_max *= scale;
  }
}

// Step 9, the stem of one note.
void stem_lengths(LayoutSymbol& s) {
  note_head_offsets(s);
  bool no_stem = s.note && (s.note->flags & note_no_stem);
  int top = std::clamp<int>(s.top_head, 0, max_heads - 1);
  // Without a stem the end is put on a head, so code that reads stem_end_y still finds a height on
  // the note.
  if (no_stem || s.stem_dir == 0) {
    s.stem_end_y = s.stem_dir < 0 ? s.low_head_y : s.high_head_y;
    s.extent_top = s.high_head_y + 4;
    s.extent_bottom = s.low_head_y - 4;
    return;
  }
  int len = s.flag_count >= 4 ? 30 : s.flag_count == 3 ? 25 : s.flag_count == 2 ? 22 : 20;
  // An unbeamed note with flags keeps its full stem; the shortening below applies to beamed and
  // unflagged ones.
  bool single_flagged = s.flag_count > 0 && (s.layout_flags & lf_word_start) && s.note &&
                        (s.note->flags & note_word_end);
  bool marks_low = s.note && (s.note->tie_start[0] || s.note->slur_start[0] || s.note->slur_end[0]);
  bool marks_high = s.note && (s.note->tie_start[top] || s.note->slur_start[top] || s.note->slur_end[top]);
  if (s.stem_dir < 0) {
    if (!single_flagged) {
      // Stems pointing away from the staff are shortened: pitch 15 without flags gets 20 - 4 = 16.
      if (lowest(s) < 18) len -= 2;
      if (lowest(s) < 16) len -= 2;
    }
    // The stem reaches at least the middle line: for pitch 34 the head is at 48, and 48 - 20 = 28
    // is lowered to 12.
    s.stem_end_y = std::min<float>(s.low_head_y - len, middle_line_y);
    // y_ref becomes the head furthest from the stem end, so y_ref and stem_end_y span the whole
    // stem; pair_notes compares these spans.
    s.y_ref = s.high_head_y;
    s.extent_bottom = std::min(s.extent_bottom, s.stem_end_y - 2);
    s.extent_top = std::max<float>(s.extent_top, s.high_head_y + (marks_high ? 7 : 4));
  } else {
    if (s.flag_count == 2) len -= 1;
    if (!single_flagged) {
      if (highest(s) > 26) len -= 2;
      if (highest(s) > 28) len -= 2;
    }
    // The mirror of the down case: pitch 14 has its head at -12, and -12 + 20 = 8 is raised to 12.
    s.stem_end_y = std::max<float>(s.high_head_y + len, middle_line_y);
    s.y_ref = s.low_head_y;
    s.extent_top = std::max(s.extent_top, s.stem_end_y + 2);
    s.extent_bottom = std::min<float>(s.extent_bottom, s.low_head_y - (marks_low ? 7 : 4));
  }
}

namespace {

// Moves a note right by dx: its heads, its dots' reach, and its accidentals,
// which stay left of their heads.
void move_right(LayoutSymbol& s, float dx) {
  for (int h = 0; h <= s.top_head; ++h) {
    s.head_offsets[h] += dx;
    s.accidental_offsets[h] -= dx;
  }
  s.head_shift_max += dx;
}

// The order of the arguments does not matter and a zero length never matches. Accepts 2, 3, 4, 8
// and 16 to 1 as well as 3 to 2 and 4 to 3: 576 and 384 pass, as 2 * 576 = 3 * 384.
bool has_ratio(int a, int b) {
  if (a < b) std::swap(a, b);
  if (b <= 0) return false;
  for (int r : {2, 4, 8, 16, 3})
    if (a == r * b) return true;
  return 2 * a == 3 * b || 3 * a == 4 * b;
}

bool lone(const LayoutSymbol& s) {
  return (s.layout_flags & lf_word_start) && s.note && (s.note->flags & note_word_end);
}

// The second note shares the first's head.
void share_head(LayoutSymbol& keep, LayoutSymbol& shared) {
  shared.layout_flags |= lf_shared_head;
  int top = std::clamp<int>(shared.top_head, 0, max_heads - 1);
  // The common head needs one accidental, so the one on the top head of the sharing note is
  // dropped.
  shared.note->acc[top] = acc_none;
  for (int h = 0; h <= shared.top_head; ++h) shared.head_offsets[h] = keep.head_offsets[0];
}

void pair_notes(LayoutSymbol* n1, LayoutSymbol* n2) {
  // Positive when all of n1 lies above n2, 0 when n1's lowest head meets n2's highest, negative
  // when the voices cross.
  int d = lowest(*n1) - highest(*n2);
  bool big1 = n1->head_kind >= HeadKind::whole, big2 = n2->head_kind >= HeadKind::whole;
  if (big1 != big2) {
    LayoutSymbol* other = big1 ? n2 : n1;
    for (int h = 0; h <= other->top_head; ++h) other->accidental_offsets[h] += 3;
  }
  int top2 = std::clamp<int>(n2->top_head, 0, max_heads - 1);
  if (d >= 1 && d <= 5 && n1->note->acc[0] && n2->note->acc[top2])
    n2->accidental_offsets[top2] += d >= 4 ? 4.5f : 7;
  LayoutSymbol* first = n1;
  LayoutSymbol* second = n2;
  if (n1->stem_dir == n2->stem_dir) {
    // Stem ranges: from the head the stem starts at to the stem end.
    float lo1 = std::min<float>(n1->y_ref, n1->stem_end_y), hi1 = std::max<float>(n1->y_ref, n1->stem_end_y);
    float lo2 = std::min<float>(n2->y_ref, n2->stem_end_y), hi2 = std::max<float>(n2->y_ref, n2->stem_end_y);
    // Stems in the same direction whose spans do not touch cannot collide, so both notes stay in
    // place.
    if (hi1 < lo2 || hi2 < lo1) return;
    if (d > 0) {
      // Exchanging the notes and the sign leads into the d < 0 branch below, so that the lower
      // note is the one moved right.
      d = -d;
      std::swap(first, second);
    }
  }
  bool breve = n1->head_kind == HeadKind::breve || n2->head_kind == HeadKind::breve;
  bool unison_tried = false;
  if (d == 0 && first->stem_dir != second->stem_dir && first->duration < whole_note &&
      second->duration < whole_note) {
    unison_tried = true;
    int a = first->duration, b = second->duration;
    // This block has d == 0, so the notes were not exchanged and second is still n2, to which top2
    // belongs.
    if (a == b) {
      share_head(*first, *second);
      return;
    }
    if (has_ratio(a, b)) {
      int longer = std::max(a, b), shorter = std::min(a, b);
      if (longer < 768) {
        if (second->dot_count == 0) {
          share_head(*first, *second);
        } else {
          first->note->acc[0] = second->note->acc[top2];
          share_head(*second, *first);
          second->dot_shift = -3;
        }
        return;
      }
      // A note of 768 or more shares its head just with one shorter than 384. So 768 with 192
      // share, while 768 with 384 fall through and are set side by side.
      if (shorter < 384) {
        if (second->duration == 768)
          share_head(*second, *first);
        else
          share_head(*first, *second);
        return;
      }
    }
  }
  bool wholes_apart = first->head_kind == HeadKind::whole && second->head_kind == HeadKind::whole && d < -1;
  // Notes two or more steps clear of each other, without a breve, stay in line. A unison that
  // could not share its head is moved in any case.
  bool side = d == 1 || (breve && std::abs(d) <= 3) || (d <= 0 && !wholes_apart) || unison_tried;
  if (!side) return;
  float o = first->duration < whole_note && second->duration < whole_note     ? 7.8f
            : first->duration < 2 * whole_note && second->duration < 2 * whole_note ? 10.0f
                                                                                   : 13.0f;
  float applied;
  // The voices cross and first goes to the right. Next to an unbeamed short note it needs 8 units;
  // two single heads not on adjacent steps get by with half the width, 3.9 for two quarter notes.
  if (d < 0) {
    if (lone(*second) && second->duration < 384 && d >= -6)
      o = 8;
    else if (d != -1 && first->top_head == 0 && second->top_head == 0)
      o /= 2;
    applied = o + second->head_offsets[0];
    move_right(*first, applied);
    if (second->dot_count) second->head_shift_max += o;
    first->dot_shift = -3;
    second->dot_shift = 0;
  } else {
    bool move_first;
    // A first note without dots moves when its head is not black and the second is shorter. A
    // dotted one moves when the second has no dots. In all other cases the second moves.
    if (first->dot_count == 0)
      move_first = first->head_kind != HeadKind::black && second->duration < first->duration;
    else
      move_first = second->dot_count == 0;
    if (move_first) {
      applied = o + second->head_offsets[0];
      move_right(*first, applied);
    } else {
      applied = o;
      move_right(*second, o);
      if (first->dot_count) first->head_shift_max += o;
    }
    first->dot_shift = 0;
    second->dot_shift = -3;
  }
  // Both notes ask for the room, since either of them may set the spacing to the next symbol.
  first->width_right += applied + 2;
  second->width_right += applied + 2;
}

}  // namespace

// Step 10: notes of two voices that sound together on one staff.
void voice_pairs(LayoutSymbol* time_first) {
  for (LayoutSymbol* n1 = time_first; n1; n1 = n1->time_next) {
    if (!is_note(n1)) continue;
    bool after_rest = false;
    // Looks forward only, so no pair is handled twice, and stops at the first note of another
    // voice. One rest may lie between; without a rest first, any other symbol ends the search.
    for (LayoutSymbol* o = n1->time_next; o && o->time == n1->time; o = o->time_next) {
      if (o->staff != n1->staff || o->voice == n1->voice) continue;
      if (is_note(o)) {
        pair_notes(n1, o);
        break;
      }
      if (o->type == LayoutType::rest && !after_rest) {
        after_rest = true;
        continue;
      }
      if (!after_rest) break;
    }
  }
}

// The order matters. beam_words matches ties and sets the orders time_order sorts by; staves and
// clefs are chosen from written pitches, before vertical_anchors shifts them. voice_sides needs
// the extents set there, and stem_directions needs the sides.
LayoutSymbol* prepare_symbols(VoiceLayout& layout, Messages& msg) {
  for (VoiceState& v : layout.voices) beam_words(v);
  LayoutSymbol* first = time_order(layout, msg);
  two_staff_voices(layout);
  if (layout.auto_clef) first = automatic_clefs(layout, first);
  vertical_anchors(layout, first);
  voice_sides(layout, first);
  for (VoiceState& v : layout.voices) {
    stem_directions(v);
    beam_subgroups(v);
  }
  // Stem ends and head offsets must be complete for the whole list before voice_pairs, which reads
  // notes ahead of the current one.
  for (LayoutSymbol* s = first; s; s = s->time_next) {
    if (is_note(s)) stem_lengths(*s);
    for (LayoutSymbol* g = s->grace_notes; g; g = g->voice_next) note_head_offsets(*g);
  }
  voice_pairs(first);
  return first;
}

// The format switches go into the layout before build runs. Returns the head of the time list,
// null when no voice has a symbol.
LayoutSymbol* lay_out_tune_music(VoiceLayout& layout, const AbcTune* tune, const FormatParams& format,
                                 Messages& msg) {
  layout.square_breve = format.squarebreve != 0;
  layout.free_gchord = format.freegchord != 0;
  layout.auto_clef = format.autoclef != 0;
  layout.build(tune);
  layout.copy_voice_symbols();
  return prepare_symbols(layout, msg);
}

// Test helper: hand-built music symbols linked into voices and a time list.
#pragma once

#include <algorithm>
#include <deque>
#include <vector>

#include "engraver/layout_symbol.h"
#include "engraver/symbol_facts.h"

// Builds music symbols by hand, so that layout code can be tested without parsing a tune. note()
// and rest() get their symbol from add() and then fill in its geometry; other types come straight
// from add(). No symbol is linked to another until link() runs, so call it after the last symbol
// is added.
struct HandTune {
  // A deque, because references handed out earlier must stay valid while more symbols are
  // appended.
  std::deque<LayoutSymbol> store;
  std::deque<NoteData> notes;
  AbcSymbol source;  // every symbol comes from line 7

  HandTune() { source.line = 7; }
  HandTune(HandTune&&) = default;
  HandTune& operator=(HandTune&&) = default;

  // A note with one head per pitch, stem and flags given, at x and time.
  LayoutSymbol& note(int voice, float x, int time, std::vector<int> pitches, int stem = 1,
                     int flags = 1, int staff = 0) {
    LayoutSymbol& s = add(LayoutType::note, voice, x, time, staff);
    const int n = std::min(static_cast<int>(pitches.size()), max_heads);
    s.top_head = static_cast<int8_t>(n - 1);
    for (int i = 0; i < n; ++i) s.pitches[i] = static_cast<int8_t>(pitches[static_cast<size_t>(i)]);
    s.stem_dir = static_cast<int8_t>(stem);
    s.flag_count = static_cast<int8_t>(flags);
    // Each flag halves 384: one flag gives 192, two give 96.
    s.duration = flags > 0 ? 384 >> flags : 384;
    // Pitches must be non-empty and ascending, since front() is taken as the lowest head and
    // back() as the highest. Pitch 22 gives 66 - 54 = 12.
    s.low_head_y = static_cast<int16_t>(3 * pitches.front() - 54);
    s.high_head_y = static_cast<int16_t>(3 * pitches.back() - 54);
    s.y_ref = stem > 0 ? s.low_head_y : s.high_head_y;
    float len = flags >= 4 ? 30 : flags == 3 ? 25 : flags == 2 ? 22 : 20;
    // The stem is measured from the head nearest its tip: a single head at 12 with one flag ends
    // at 32 going up, at -8 going down.
    s.stem_end_y = stem > 0 ? s.high_head_y + len : s.low_head_y - len;
    s.extent_top = stem > 0 ? s.stem_end_y + 2 : s.high_head_y + 4;
    s.extent_bottom = stem > 0 ? s.low_head_y - 4 : s.stem_end_y - 2;
    s.width_left = s.width_right = 4.5f;
    return s;
  }
  LayoutSymbol& rest(int voice, float x, int time, int flags = 1, int staff = 0) {
    LayoutSymbol& s = add(LayoutType::rest, voice, x, time, staff);
    s.flag_count = static_cast<int8_t>(flags);
    s.duration = flags > 0 ? 384 >> flags : 384;
    s.y_ref = 12;
    s.extent_top = 20;
    s.extent_bottom = 4;
    return s;
  }
  LayoutSymbol& add(LayoutType type, int voice, float x, int time, int staff = 0) {
    LayoutSymbol& s = store.emplace_back();
    s.type = type;
    s.voice = static_cast<int8_t>(voice);
    s.staff = static_cast<uint8_t>(staff);
    s.x = x;
    s.time = time;
    s.source = &source;
    if (type == LayoutType::note || type == LayoutType::rest) s.note = &notes.emplace_back();
    return s;
  }

  // Links every voice in insertion order and all symbols by (time, voice).
  void link() {
    std::vector<LayoutSymbol*> all;
    for (LayoutSymbol& s : store) all.push_back(&s);
    // Clearing old links lets link() run again after more symbols are added.
    for (LayoutSymbol* s : all) s->voice_next = s->voice_prev = s->time_next = s->time_prev = nullptr;
    // Voice numbers index this table, so they must lie in 0 to 63.
    std::vector<LayoutSymbol*> last(64, nullptr);
    for (LayoutSymbol* s : all) {
      LayoutSymbol*& l = last[static_cast<size_t>(s->voice)];
      if (l) {
        l->voice_next = s;
        s->voice_prev = l;
      }
      l = s;
    }
    // Symbols equal in time and voice keep their insertion order.
    std::stable_sort(all.begin(), all.end(), [](const LayoutSymbol* a, const LayoutSymbol* b) {
      return a->time != b->time ? a->time < b->time : a->voice < b->voice;
    });
    for (size_t i = 1; i < all.size(); ++i) {
      all[i - 1]->time_next = all[i];
      all[i]->time_prev = all[i - 1];
    }
  }
};

// Test and benchmark helper: a seeded tune of several voices as laid-out
// symbols (notes, rests and bars of 4/4 measures), linked and measured.
#pragma once

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "engraver/layout.h"
#include "engraver/layout_symbol.h"

// Builds random music voice by voice, chaining each voice through voice_next, then sorts the
// symbols of all voices by time and chains them again through time_next, starting at first. The
// seed and the counts fix the music, since every note draws four random numbers, rests included; p
// matters only for the final measuring. The links point into the object's own deques, whose
// elements stay put as they grow, so it must outlive any lines set from it.
struct GenTune {
  std::deque<LayoutSymbol> store;
  std::deque<NoteData> notes;
  LayoutSymbol* first = nullptr;
  int voices = 0;

  GenTune(int voice_count, int notes_per_voice, uint32_t seed, const LayoutParams& p) {
    voices = voice_count;
    std::mt19937 rng(seed);
    static constexpr int lengths[] = {96, 192, 192, 384, 384, 768};
    std::vector<LayoutSymbol*> all;
    for (int v = 0; v < voice_count; ++v) {
      LayoutSymbol* prev = nullptr;
      int time = 0, in_measure = 0, count = 0;
      auto add = [&](LayoutType type) -> LayoutSymbol& {
        LayoutSymbol& s = store.emplace_back();
        s.type = type;
        if (type != LayoutType::bar) s.note = &notes.emplace_back();
        s.voice = static_cast<int8_t>(v);
        s.staff = static_cast<uint8_t>(v / 2);
        s.time = time;
        s.voice_prev = prev;
        if (prev) prev->voice_next = &s;
        prev = &s;
        all.push_back(&s);
        return s;
      };
      while (count < notes_per_voice) {
        int len = lengths[rng() % 6];
        // Cutting at the measure end makes in_measure hit exactly 1536, which the bar below waits
        // for: at 1152 a drawn 768 becomes 384.
        len = std::min(len, 1536 - in_measure);
        bool rest = rng() % 9 == 0;
        LayoutSymbol& n = add(rest ? LayoutType::rest : LayoutType::note);
        n.duration = len;
        n.note->length[0] = len;
        n.flag_count = static_cast<int8_t>(len >= 768 ? -1 : len == 384 ? 0 : len == 192 ? 1 : 2);
        n.head_kind = len >= 768 ? HeadKind::open : HeadKind::black;
        // Even voices start from 12 to 27 and odd ones from 4 to 19, in line with their stems up
        // and down on the shared staff.
        int pitch = 12 + static_cast<int>(rng() % 16) - (v % 2) * 8;
        int heads = rng() % 5 == 0 ? 3 : 1;
        n.top_head = static_cast<int8_t>(heads - 1);
        for (int h = 0; h < heads; ++h) n.pitches[h] = static_cast<int8_t>(pitch + 2 * h);
        n.low_head_y = static_cast<int16_t>(3 * pitch - 54);
        n.high_head_y = static_cast<int16_t>(3 * (pitch + 2 * (heads - 1)) - 54);
        n.mean_head_y = static_cast<int16_t>((n.low_head_y + n.high_head_y) / 2);
        n.stem_dir = static_cast<int8_t>(v % 2 ? -1 : 1);
        n.y_ref = rest ? 12 : (n.stem_dir > 0 ? n.low_head_y : n.high_head_y);
        // The stem ends 20 beyond the far head: three heads from pitch 12 with the stem up span
        // -18 to -6, so it ends at 14 and the extents are 16 and -20.
        n.stem_end_y = n.stem_dir > 0 ? n.high_head_y + 20.0f : n.low_head_y - 20.0f;
        n.extent_top = std::max<float>(n.high_head_y, n.stem_end_y) + 2;
        n.extent_bottom = std::min<float>(n.low_head_y, n.stem_end_y) - 2;
        n.layout_flags = lf_word_start;
        n.note->flags = note_word_end;
        time += len;
        in_measure += len;
        ++count;
        if (in_measure == 1536) {
          in_measure = 0;
          LayoutSymbol& b = add(LayoutType::bar);
          b.bar_code = 0x1;
          b.time_order = 1;
          b.extent_top = 26;
          b.extent_bottom = -2;
          b.time = time;
          // bars come before the notes that share their time
          b.time_order = -1;
        }
      }
    }
    // The voice number settles the remaining ties: at 1536 two voices give bar 0, bar 1, note 0,
    // note 1.
    std::stable_sort(all.begin(), all.end(), [](const LayoutSymbol* a, const LayoutSymbol* b) {
      if (a->time != b->time) return a->time < b->time;
      if (a->time_order != b->time_order) return a->time_order < b->time_order;
      return a->voice < b->voice;
    });
    for (size_t i = 0; i < all.size(); ++i) {
      if (i) {
        all[i - 1]->time_next = all[i];
        all[i]->time_prev = all[i - 1];
      }
    }
    first = all.empty() ? nullptr : all.front();
    for (LayoutSymbol* s : all) symbol_widths(s, p);
  }
};

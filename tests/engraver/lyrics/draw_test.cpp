// The room syllables take beside their notes, and a voice's lyric lines as
// PostScript.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engraver/draw_staves.h"
#include "engraver/layout_symbol.h"
#include "engraver/lyrics.h"
#include "engraver/messages.h"
#include "engraver/ps_output.h"
#include "engraver/run_state.h"
#include "tests/engraver/msg_capture.h"

namespace {

struct Voice {
  std::deque<LayoutSymbol> syms;
  std::deque<LyricLines> lines;
  std::deque<LyricSyllable> syls;
  LyricFont font{{2, 13, 1}, 3.25f, 6.5f};

  LayoutSymbol& add(LayoutType type, float x) {
    LayoutSymbol& s = syms.emplace_back();
    s.type = type;
    s.x = x;
    s.width_left = s.width_right = 4.5f;
    if (syms.size() > 1) {
      syms[syms.size() - 2].voice_next = &s;
      s.voice_prev = &syms[syms.size() - 2];
    }
    return s;
  }
  // A note at x with its syllable on lyric line l (kind, text, width).
  LayoutSymbol& sing(float x, const char* text, float width = 0, int l = 0,
                     LyricKind kind = LyricKind::syllable, bool hyphen = false) {
    LayoutSymbol& s = add(LayoutType::note, x);
    return also(s, text, width, l, kind, hyphen);
  }
  LayoutSymbol& also(LayoutSymbol& s, const char* text, float width, int l,
                     LyricKind kind = LyricKind::syllable, bool hyphen = false) {
    if (!s.lyric_lines) s.lyric_lines = &lines.emplace_back();
    s.lyric_lines->line[l] = &syls.emplace_back(LyricSyllable{kind, hyphen, text, width, &font});
    return s;
  }
};

}  // namespace

TEST(LyricWidths, SyllablesTakeRoomBesideTheirNote) {
  struct Case {
    const char* text;
    float width;
    bool next_sung;
    float left, right;
  };
  // w = width + 2 spaces (6.5): 0.4 w left (at most 20), the rest right, 10
  // less before a note without syllable; verse numbers hang 3 digits (19.5).
  const Case cases[] = {
      {"la", 13.5f, true, 8, 12},
      {"la", 13.5f, false, 8, 4.5f},
      {"wonderful", 63.5f, true, 20, 50},
      {"1. Oh", 33.5f, true, 19.5f, 20.5f},
      {"i", 2, false, 4.5f, 4.5f},
  };
  for (const Case& c : cases) {
    Voice v;
    LayoutSymbol& s = v.sing(0, c.text, c.width);
    v.add(LayoutType::bar, 20);
    LayoutSymbol& next = v.add(LayoutType::note, 30);
    if (c.next_sung) v.also(next, "x", 5, 0);
    lyric_widths(&s);
    EXPECT_FLOAT_EQ(s.width_left, c.left) << c.text << c.next_sung;
    EXPECT_FLOAT_EQ(s.width_right, c.right) << c.text << c.next_sung;
  }
}

TEST(LyricWidths, ExtendersAndHyphensTakeNoRoom) {
  Voice v;
  LayoutSymbol& e = v.sing(0, "", 0, 0, LyricKind::extender);
  v.also(e, "", 0, 1, LyricKind::hyphen_only);
  lyric_widths(&e);
  EXPECT_FLOAT_EQ(e.width_left, 4.5f);
  EXPECT_FLOAT_EQ(e.width_right, 4.5f);
}

TEST(DrawLyrics, LinesOfAVoiceWithHyphensExtendersAndRests) {
  MsgCapture cap;
  EngraverRun run;
  Messages msg;
  PsOutput ps(run, msg);
  Voice v;
  v.sing(10, "Hel", 20, 0, LyricKind::syllable, true);
  v.sing(60, "lo", 12);
  v.sing(100, "long", 25);
  v.sing(140, "", 0, 0, LyricKind::extender);
  v.add(LayoutType::rest, 180);
  LayoutSymbol& last = v.sing(220, "end", 18, 0, LyricKind::syllable, true);
  v.also(last, "two", 19, 2);
  std::string out;
  draw_voice_lyrics(out, &v.syms.front(), -40, 300, ps);
  // The font not defined in this (unopened) file is drawn as font 0; the
  // extender runs to 3 past its last note and stops at the rest; the last
  // hyphen runs to the line's end less 10; line 1 has no syllable and is
  // skipped, line 2 is 2 x 1.1 x 13 lower.
  EXPECT_EQ(out,
            "13.0 F0 -0.6 -40.0 M (Hel) show 34.5 -40.0 whf 52.6 -40.0 M (lo) show "
            "87.4 -40.0 M (long) show 27.6 115.4 -40.0 wln 210.2 -40.0 M (end) show "
            "242.1 -40.0 whf 273.0 -40.0 whf \n"
            "13.0 F0 209.8 -68.6 M (two) show \n");
  EXPECT_TRUE(cap.all().empty());
}

TEST(DrawLyrics, NothingForAVoiceWithoutLyrics) {
  MsgCapture cap;
  EngraverRun run;
  Messages msg;
  PsOutput ps(run, msg);
  Voice v;
  v.add(LayoutType::note, 10);
  v.add(LayoutType::rest, 20);
  std::string out;
  draw_voice_lyrics(out, &v.syms.front(), -40, 300, ps);
  EXPECT_EQ(out, "");
}

TEST(DrawLyrics, StopsAtTheLinesLastSymbol) {
  MsgCapture cap;
  EngraverRun run;
  Messages msg;
  PsOutput ps(run, msg);
  Voice v;
  v.sing(10, "one", 15);
  LayoutSymbol& last = v.sing(40, "two", 15);
  v.sing(70, "three", 25, 1);
  std::string out;
  draw_voice_lyrics(out, &v.syms.front(), 0, 300, ps, &last);
  EXPECT_EQ(out, "13.0 F0 1.4 0.0 M (one) show 31.4 0.0 M (two) show \n");
}

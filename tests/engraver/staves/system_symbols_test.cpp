// draw_system_symbols over a hand-built voice line.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "engraver/abc_fields.h"
#include "engraver/draw_staves_symbols.h"
#include "engraver/messages.h"
#include "tests/engraver/msg_capture.h"

namespace {

// Runs draw_system_symbols over a chain of layout symbols built by hand, then compares the
// PostScript it appends with the hook calls it makes. Tests grow the chain through add, and draw
// hands its two ends to the voice just before the call. The hooks write to calls and not to the
// output, so notes, rests, ties and lyrics leave no text of their own. Voice, staves and calls
// live as long as the test, so a second draw starts from what the first one left.
struct Line : ::testing::Test {
  MsgCapture cap;
  Messages msg;
  // Deques keep references to their elements valid when emplace_back grows them. The links between
  // symbols, the source pointers and the references returned by add rely on that; a vector could
  // move its elements.
  std::deque<LayoutSymbol> syms;
  std::deque<AbcSymbol> sources;
  StaffSystem sys;
  VoiceLine v;
  std::vector<std::string> calls;
  SystemDrawHooks hooks;

  Line() {
    sys.width = 400;
    // Staff 0 stands at 100, so a height of 18 on it prints as 118. Two staves make index 2 and
    // above lie outside the system.
    sys.staves.resize(2);
    sys.staves[0].y = 100;
    hooks.note = [this](const LayoutSymbol& s) { calls.push_back("note " + std::to_string(int(s.x))); };
    hooks.rest = [this](const LayoutSymbol&) { calls.push_back("rest"); };
    hooks.grace_note = [this](const LayoutSymbol&) { calls.push_back("grace"); };
    hooks.ties = [this] { calls.push_back("ties"); };
    hooks.lyrics = [this] { calls.push_back("lyrics"); };
  }
  LayoutSymbol& add(LayoutType t, float x, SymData data = {}, const char* text = nullptr) {
    LayoutSymbol& s = syms.emplace_back();
    s.type = t;
    s.x = x;
    // A symbol gets a source only when the test gives it data or text; the others keep the
    // default.
    if (!std::holds_alternative<std::monostate>(data) || text) {
      AbcSymbol& a = sources.emplace_back();
      a.data = data;
      a.text = text;
      s.source = &a;
    }
    // The new symbol is already in the deque, so its neighbour is at size() - 2. The first symbol
    // has none to link to.
    if (syms.size() > 1) {
      LayoutSymbol& p = syms[syms.size() - 2];
      p.voice_next = &s;
      s.voice_prev = &p;
    }
    return s;
  }
  std::string draw(SystemDrawOptions opt = {}) {
    // Needs at least one symbol, since front and back of an empty deque are undefined. Setting the
    // ends here picks up symbols added since the last draw.
    v.first = &syms.front();
    v.last = &syms.back();
    std::string out;
    draw_system_symbols(out, sys, v, hooks, opt, msg);
    return out;
  }
};

TEST_F(Line, EveryKindInOrder) {
  MeterData m;
  ASSERT_EQ(read_meter("3/4", m), nullptr);
  LayoutSymbol& clef = add(LayoutType::clef, 10);
  clef.clef.type = ClefType::bass;
  clef.clef.line = 4;
  LayoutSymbol& key = add(LayoutType::key, 30);
  key.key_sharps = -1;
  // Two naturals at x 30 and 35 cancel the sharps, then the flat follows at 43. Their heights suit
  // the bass clef drawn before: F on the fourth line is 18 above the staff, hence 118.
  key.subtype = 2;  // from two sharps
  add(LayoutType::meter, 50, m).width_left = 5;
  add(LayoutType::note, 70);
  add(LayoutType::bar, 90).bar_code = bar_thin;
  add(LayoutType::rest, 100);
  add(LayoutType::multi_rest, 150, MultiRestData{3});
  add(LayoutType::tempo, 160);
  add(LayoutType::format, 170, {}, "%%postscript 0 setgray").subtype = 1;
  add(LayoutType::measure_repeat, 200, MeasureRepeatData{1});
  add(LayoutType::note, 240);
  v.first_voice = true;
  std::string out = draw();
  // The match is exact, so it also proves that the tempo symbol writes nothing and that the
  // %%postscript line loses its keyword.
  EXPECT_EQ(out,
            "10.0 100.0  bclef\n"
            "30.0 118.0 nt0 35.0 109.0 nt0 43.0 106.0 ft0 \n"
            "(3) (4) 52.0 0.0 tsig\n(3) (4) 52.0 100.0 tsig\n"
            "124.0 90.0 0.0 bar \n"
            "(3) 150.0 100.0 mrest\n"
            "0 setgray\n"
            "205.0 100.0 mrep\n");
  EXPECT_EQ(calls, (std::vector<std::string>{"note 70", "rest", "note 240", "ties", "lyrics"}));
  EXPECT_EQ(v.key.sharps, -1);
  // 3/4 is three quarter notes of 384 units each, 1152.
  EXPECT_EQ(v.meter.wmeasure, 1152);
  EXPECT_EQ(sys.staves[0].clef.type, ClefType::bass);
}

TEST_F(Line, SecondaryVoicesLeaveSharedMarksToTheFirst) {
  add(LayoutType::clef, 10).clef.type = ClefType::bass;
  add(LayoutType::key, 30).key_sharps = 2;
  add(LayoutType::bar, 90).bar_code = bar_thin;
  add(LayoutType::multi_rest, 150, MultiRestData{3});
  add(LayoutType::measure_repeat, 200, MeasureRepeatData{2});
  add(LayoutType::note, 240);
  v.secondary = true;
  // The key still reaches the voice, for its later notes, while the staff keeps its treble clef
  // although the symbol says bass.
  EXPECT_EQ(draw(), "");
  EXPECT_EQ(v.key.sharps, 2);
  EXPECT_EQ(sys.staves[0].clef.type, ClefType::treble);
}

TEST_F(Line, SymbolsOfAStaffOutsideTheSystemAreSkipped) {
  add(LayoutType::bar, 90).bar_code = bar_thin;
  add(LayoutType::note, 100).staff = 16;
  add(LayoutType::bar, 120).bar_code = bar_thin;
  // With staff 16 on the note and 5 here, only the bar at 90 is left to draw. Ties and lyrics are
  // still called once each.
  syms[2].staff = 5;
  v.first_voice = true;
  EXPECT_EQ(draw(), "124.0 90.0 0.0 bar \n");
  EXPECT_EQ(calls, (std::vector<std::string>{"ties", "lyrics"}));
}

TEST_F(Line, GraceGroupsGetASlurToTheirNote) {
  std::deque<LayoutSymbol> graces(2);
  NoteData slash;
  slash.flags = note_grace | note_grace_slash;
  graces[0].x = 20;
  graces[0].y_ref = 12;
  graces[0].note = &slash;
  graces[0].voice_next = &graces[1];
  graces[1].x = 26;
  graces[1].y_ref = 15;
  add(LayoutType::grace, 20).grace_notes = &graces[0];
  LayoutSymbol& n = add(LayoutType::note, 40);
  n.low_head_y = 6;
  std::string out = draw();
  EXPECT_EQ(calls, (std::vector<std::string>{"grace", "grace", "note 40", "ties", "lyrics"}));
  EXPECT_EQ(out.substr(0, 4), " ga\n");
  EXPECT_NE(out.find(" gsl\n"), std::string::npos);
  // The slur ends at 39, 101: one left of the note at 40, and 5 below its low head at 106. It
  // starts at 20, 107, 5 below the first grace at 112; the second grace is higher, at 115.
  EXPECT_NE(out.find(" 39.0 101.0 20.0 107.0 gsl"), std::string::npos);  // from the lowest grace
  SystemDrawOptions no_slurs;
  no_slurs.graceslurs = false;
  EXPECT_EQ(draw(no_slurs).find("gsl"), std::string::npos);
  v.bagpipe = true;
  EXPECT_EQ(draw().find("gsl"), std::string::npos);
  // Reset so that the rest below is the sole reason for a missing slur.
  v.bagpipe = false;
  n.type = LayoutType::rest;  // no slur to a rest
  EXPECT_EQ(draw().find("gsl"), std::string::npos);
}

TEST_F(Line, StaffBreaksAndRepeatCounts) {
  add(LayoutType::bar, 90).bar_code = bar_thin;
  LayoutSymbol& brk = add(LayoutType::format, 130);
  brk.subtype = 0;
  brk.head_shift_max = 20;
  add(LayoutType::note, 140).width_right = 4;
  add(LayoutType::measure_repeat, 180, MeasureRepeatData{2});
  v.first_voice = true;
  SystemDrawOptions opt;
  opt.gchord_font = "12.0 F2\n";
  std::string out = draw(opt);
  // The blanked strip starts at 91, one past the bar at 90, and its width of 39 takes it to the
  // break at 130, where a new bar line is drawn.
  EXPECT_NE(out.find("currentgray 1.0 setgray 39.0 127.0 91.0 -1.0 M"), std::string::npos) << out;
  EXPECT_NE(out.find("124.0 130.0 0.0 bar\n"), std::string::npos);
  EXPECT_NE(out.find("140.0 100.0 mrep2\n12.0 F2\n140.0 128.0 M (2) cshow\n"), std::string::npos) << out;
}

}  // namespace

/*
 * Feeds short ABC documents through the voice layout step and compares each voice's symbol list
 * with an expected string. Laid parses a text, builds the layout from its first tune and prints a
 * voice through dump_voice, so one string checks symbol order, times, durations and flags
 * together. Times run in units where an eighth note is 192 and a whole note 1536. Copy voices are
 * filled by a later step than build, so those tests call copy_voice_symbols or the full
 * lay_out_tune_music. The last test instead takes symbols one at a time and ends sections in
 * between.
 */
#include <gtest/gtest.h>

#include "engraver/prepare.h"
#include "engraver/voices.h"
#include "tests/engraver/music/music_fixture.h"

namespace {

// One voice's layout list: a letter per type, time:duration, ^layout flags,
// bars with their hex code and text, grace groups with their notes' durations.
std::string dump_voice(const VoiceState& v) {
  std::string out;
  char buf[64];
  for (const LayoutSymbol* s = v.first; s; s = s->voice_next) {
    // Indexed by the numeric value of LayoutType, so the letters must keep the order of that enum:
    // 1 is a note, 3 a bar, 12 a grace group. The modulo keeps the index inside the 14 letters.
    static const char letters[] = "?NRBCMKT?ZPoGF";
    if (!out.empty()) out += ' ';
    out += letters[static_cast<int>(s->type) % 14];
    if (s->type == LayoutType::rest && s->note && (s->note->flags & note_invisible)) out += 'x';
    if (s->type == LayoutType::bar) {
      // Nothing separates the code from the time that follows. B41384:0 reads as bar code 41 at
      // time 384, and B0576:0 as code 0 at time 576.
      std::snprintf(buf, sizeof buf, "%x", s->bar_code);
      out += buf;
      if (s->bar_text) out += std::string("\"") + s->bar_text + "\"";
    }
    std::snprintf(buf, sizeof buf, "%d:%d", s->time, s->duration);
    out += buf;
    // Flags of zero are left out, so a symbol without ^ in an expected string asserts that none
    // are set.
    if (s->layout_flags) {
      std::snprintf(buf, sizeof buf, "^%02x", s->layout_flags);
      out += buf;
    }
    if (s->type == LayoutType::grace) {
      out += "{";
      for (const LayoutSymbol* g = s->grace_notes; g; g = g->voice_next)
        out += std::to_string(g->duration) + (g->voice_next ? "," : "");
      out += "}";
    }
  }
  return out;
}

// The layout is built from the arena and messages of m, so m has to stay declared before layout:
// members are constructed in declaration order, whatever the initializer list says.
struct Laid {
  explicit Laid(std::string text) : m(std::move(text)), layout(m.arena, m.msg) {
    layout.build(m.first);
  }
  std::string voice(int v) const { return dump_voice(layout.voices[static_cast<size_t>(v)]); }
  Music m;
  VoiceLayout layout;
};

struct VoiceCase {
  const char* body;
  const char* voice0;
};

// Three eighths in the time of two take 384, so 128 each. Five in the time of three take 576,
// which 5 does not divide: four notes get 115 and the last 116, so the next symbol still starts at
// exactly 576. Flag 20 marks the first note of a tuplet, 60 the inner ones and 40 the last; 01
// marks the last symbol of a source line. Two bars at one time stay apart when a key change stands
// between them, or when |: is followed by :|.
const VoiceCase voice_cases[] = {
    {"(3abc d", "N0:128^20 N128:128^60 N256:128^40 N384:192^01"},
    {"(5:3abcde|", "N0:115^20 N115:115^60 N230:115^60 N345:115^60 N460:116^40 B1576:0^01"},
    {"(3a/b/c/ d", "N0:64^20 N64:64^60 N128:64^44 N192:192^01"},
    {"(3a2z2b2", "N0:256^20 R256:256^60 N512:256^41"},
    {"{abc}d {e}f", "G0:0{96,96,96} N0:192 G192:0{192} N192:192^01"},
    {":| |: |", "B440:0^81"},
    {"|:a:|[2b|]", "B140:0 N0:192 B41\"2\"192:0^80 N192:192 B13384:0^01"},
    {"Z2 | a", "Z0:3072 B13072:0 N3072:192^01"},
    {"a|//", "N0:192 B1192:0 Rx192:1536 B11728:0 o1728:1536^01"},
    {"(3(5abc d", "N0:128^20 N128:128^60 N256:128^40 N384:192^01"},
    // Bars with nothing between them are one bar, the stronger kind winning.
    {"a|\n|b", "N0:192 B1192:0^01 N192:192^01"},
    {"a|\n||b", "N0:192 B11192:0^01 N192:192^01"},
    {"a||\n|b", "N0:192 B11192:0^01 N192:192^01"},
    {"a|\n|:b", "N0:192 B14192:0^01 N192:192^01"},
    {"ab:|\n|c", "N0:192 N192:192 B41384:0^81 N384:192^01"},
    {"a|]\n[|b", "N0:192 B13192:0^01 N192:192^01"},
    {"a|\n|1b", "N0:192 B1\"1\"192:0^01 N192:192^01"},
    {"ab:|\n:|c", "N0:192 N192:192 B41384:0^81 N384:192^01"},
    {"ab|:\n:|c", "N0:192 N192:192 B14384:0^01 B41384:0^80 N384:192^01"},
    {"a|\n[K:D]|b", "N0:192 B1192:0^01 B1192:0 K192:0 N192:192^01"},
};

class VoiceList : public testing::TestWithParam<VoiceCase> {};

TEST_P(VoiceList, TimesDurationsAndFlags) {
  Laid l(tune_with(GetParam().body));
  EXPECT_EQ(l.voice(0), GetParam().voice0) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(Table, VoiceList, testing::ValuesIn(voice_cases));

}  // namespace

// The inner tuplet opens on the second note of the outer one. It is dropped with a message, so b
// and c stay at 128 while d, outside the outer three, is back to 192.
TEST(Voices, NestedTupletKeepsTheOuterOne) {
  Laid l(tune_with("(3a(3bcd e"));
  EXPECT_TRUE(l.m.cap.has("n-plet sequences on the same notes (line 5)"));
  EXPECT_EQ(l.voice(0), "N0:128^20 N128:128^60 N256:128^40 N384:192 N576:192^01");
}

// An r of 1 cannot cover the three notes, so the tuplet is given up as a whole: full durations and
// no tuplet flags.
TEST(Voices, TupletWithTooSmallR) {
  Laid l(tune_with("(3::1abc"));
  EXPECT_TRUE(l.m.cap.has("Bad 'r' value in a n-plet sequence (line 5)"));
  EXPECT_EQ(l.voice(0), "N0:192 N192:192 N384:192^01");
}

// A measure of 2/8 lasts 384. The second measure has no overlay music, so the overlay gets an
// invisible rest of 384 there, followed by a bar with the main voice's code 1. Bars that directly
// follow overlay notes have code 0. The last measure is only 192 long in both voices, which puts
// its bar at 960.
TEST(Voices, OverlayIsFilledWithRestsAndBarsOfItsMainVoice) {
  Laid l(tune_with("a b&c d|e f|g&a|", "M:2/8\n"));
  EXPECT_EQ(l.voice(0), "N0:192 N192:192 B1384:0 N384:192 N576:192 B1768:0 N768:192 B1960:0^01");
  EXPECT_EQ(l.voice(1), "N0:192 N192:192 B0384:0 Rx384:384 B1768:0 N768:192 B0960:0");
  const VoiceState& ov = l.layout.voices[1];
  EXPECT_STREQ(ov.name, "&");
  EXPECT_TRUE(ov.voice_flags & vf_secondary);
  EXPECT_EQ(ov.staff, l.layout.voices[0].staff);
  // The overlay is linked right behind its main voice in the voice order, and shares its staff.
  EXPECT_EQ(l.layout.voices[0].next, 1);
  EXPECT_EQ(ov.stem, 1);
}

// The overlay opens after a, at 192, so d and e sound against b and c. An invisible rest fills the
// time before it, and f continues the main voice at 576, where both parts end.
TEST(Voices, BracketedOverlayStartsWhereItWasOpened) {
  Laid l(tune_with("a (&b c&d e&) f|"));
  EXPECT_EQ(l.voice(0), "N0:192 N192:192 N384:192 N576:192 B1768:0^01");
  EXPECT_EQ(l.voice(1), "Rx0:192 N192:192 N384:192 B0576:0");
  EXPECT_TRUE(l.m.cap.all().empty());
}

// A quarter is 384; one, two and three dots give 576, 672 and 720. A length that fits no dotting,
// such as 640, keeps the head of the next shorter plain value, without dots, and reports it. The
// flag count goes below zero from the half note up: -1 for 768, -2 for 1536. Lengths beyond either
// end still get the nearest shape along with their message.
TEST(Voices, HeadShapes) {
  struct Case {
    int length;
    HeadKind kind;
    int dots, flags;
    const char* message;
  } cases[] = {
      {384, HeadKind::black, 0, 0, ""},          {576, HeadKind::black, 1, 0, ""},
      {672, HeadKind::black, 2, 0, ""},          {720, HeadKind::black, 3, 0, ""},
      {640, HeadKind::black, 0, 0, "Note too much dotted (line 7)"},
      {192, HeadKind::black, 0, 1, ""},          {24, HeadKind::black, 0, 4, ""},
      {12, HeadKind::black, 0, 4, "Note too short (line 7)"},
      {768, HeadKind::open, 0, -1, ""},          {1536, HeadKind::whole, 0, -2, ""},
      {3072, HeadKind::whole, 0, -3, ""},        {4608, HeadKind::whole, 1, -3, ""},
      {6144, HeadKind::breve, 0, -4, ""},        {9000, HeadKind::breve, 0, -4, "Note too much dotted (line 7)"},
      {131072, HeadKind::breve, 0, -4, "Note too long (line 7)"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each row, so that a message of one length cannot satisfy or spoil the
    // check of the next.
    MsgCapture cap;
    Messages msg;
    HeadShape h = note_head_shape(c.length, false, msg, 7);
    EXPECT_EQ(h.head_kind, c.kind) << c.length;
    EXPECT_EQ(h.dot_count, c.dots) << c.length;
    EXPECT_EQ(h.flag_count, c.flags) << c.length;
    if (*c.message)
      EXPECT_TRUE(cap.has(c.message)) << c.length;
    else
      EXPECT_TRUE(cap.all().empty()) << c.length;
  }
  Messages msg;
  // The second argument changes the head of a double whole note: 3072 is a whole head without it,
  // a breve with it.
  EXPECT_EQ(note_head_shape(3072, true, msg, 1).head_kind, HeadKind::breve);
}

// In the HP key three grace notes last 48 each, where the table above has 96 for a group of three
// in an ordinary key.
TEST(Voices, GraceNotesOfABagpipeVoice) {
  Laid l("X:1\nL:1/8\nK:HP\n{gef}a\n");
  EXPECT_EQ(l.voice(0), "G0:0{48,48,48} N0:192^01");
}

// The field is written after the bar and changes both clef and key. The clef moves in front of the
// bar, the key stays behind it, and both keep time 192.
TEST(Voices, ClefChangeGoesBeforeABar) {
  Laid l(tune_with("a|[K:G bass]b"));
  EXPECT_EQ(l.voice(0), "N0:192 C192:0 B1192:0 K192:0 N192:192^01");
}

// A K: of a clef alone changes the clef, not the key; before the voice's
// first symbol a K: replaces the key of its staff.
TEST(Voices, KeyFieldsOfTheBody) {
  Laid clef_only("X:1\nL:1/8\nK:G\na|[K:bass]b\n");
  EXPECT_EQ(clef_only.voice(0), "N0:192 C192:0 B1192:0 N192:192^01");
  EXPECT_EQ(clef_only.layout.voices[0].key.sharps, 1);
  // Nothing has been laid out yet when this key is read, so it leaves no K symbol in the list; the
  // change shows only in the staff's two sharps.
  Laid first(tune_with("[K:D]ab|"));
  EXPECT_EQ(first.voice(0), "N0:192 N192:192 B1384:0^01");
  EXPECT_EQ(first.layout.staves[0].key.sharps, 2);
}

// The header's clefs: one of a V: is that voice's, one of the K: everyone's.
TEST(Voices, HeaderClefsOfVoicesAndKey) {
  Laid by_voice("X:1\nL:1/8\nV:1 clef=treble\nV:2 clef=bass\nK:C\nV:1\nc|\nV:2\nC,|\n");
  EXPECT_EQ(by_voice.layout.voices[0].clef.type, ClefType::treble);
  EXPECT_EQ(by_voice.layout.voices[1].clef.type, ClefType::bass);
  EXPECT_EQ(by_voice.layout.staves[0].clef.type, ClefType::treble);
  EXPECT_EQ(by_voice.layout.staves[1].clef.type, ClefType::bass);
  // The K: line comes after the V: lines, and its bass replaces even the treble that voice 1 asked
  // for.
  Laid by_key("X:1\nL:1/8\nV:1 clef=treble\nV:2\nK:C bass\nV:1\nc|\nV:2\nC,|\n");
  EXPECT_EQ(by_key.layout.voices[0].clef.type, ClefType::bass);
  EXPECT_EQ(by_key.layout.staves[1].clef.type, ClefType::bass);
}

// The parentheses put voices 1 and 2 on staff 0, the second as a secondary voice; the square
// brackets span staves 0 and 1.
TEST(Voices, VoicesAndStaves) {
  Laid l("X:1\nL:1/8\n%%staves [(1 2) 3]\nK:C\nV:1\nab|\nV:2\ncd|\nV:3\nef|\n");
  const auto& v = l.layout.voices;
  EXPECT_EQ(v[0].staff, 0);
  EXPECT_EQ(v[1].staff, 0);
  EXPECT_EQ(v[2].staff, 1);
  EXPECT_TRUE(v[1].voice_flags & vf_secondary);
  EXPECT_EQ(l.layout.staff_count, 2);
  EXPECT_TRUE(l.layout.staves[0].flags & sf_bracket_start);
  EXPECT_TRUE(l.layout.staves[1].flags & sf_bracket_end);
  EXPECT_EQ(l.voice(1), "N0:192 N192:192 B1384:0^01");
}

// Chord names turn #, b and = into the bytes 81, 82 and 83 and split at a semicolon. Free text
// converts only backslash escapes, and lines starting with ^ or _ are annotations that keep their
// letters. The literal for F#m7b5 is split before the 5 because a hex escape would otherwise take
// that digit in.
TEST(Voices, ChordTextSigns) {
  struct Case {
    const char* in;
    bool free;
    std::string out;
  } cases[] = {
      {"F#m7b5", false, "F\x81m7\x82" "5"},
      {"C=", false, "C\x83"},
      {"^Bb above", false, "^Bb above"},
      {"Bb", true, "Bb"},
      {"G;D7", false, "G\nD7"},
      {"x\\#y\\nz\\q", true, "x\x81y\nzq"},
      {"end\\", false, "end"},
      {"Bb\n_b1 Eb", false, "B\x82\n_b1 Eb"},  // a chord, then an annotation
      {"^rit.\nEb", false, "^rit.\nE\x82"},
  };
  Arena arena;
  for (const Case& c : cases) EXPECT_EQ(convert_chord_text(arena, c.in, c.free), c.out) << c.in;
  Laid l(tune_with("\"Bb\"c \"A#\"|"));
  EXPECT_STREQ(l.layout.voices[0].first->gchord, "B\x82");
  // A chord name may also stand on a bar: the second symbol here is the bar line.
  EXPECT_STREQ(l.layout.voices[0].first->voice_next->gchord, "A\x81");
}

// A voice named again in a staves list is shown again on its own staff by a
// copy voice from record 31 down, with copies of its symbols.
TEST(Voices, VoiceNamedTwiceInStavesGetsACopyVoice) {
  Laid l("X:1\nL:1/8\n%%staves [1 2 1 1]\nK:C\nV:1\nab|\nV:2\ncd|\n");
  // Building only sets up the copy voices; this step fills them, so it has to come after the music
  // is laid out.
  l.layout.copy_voice_symbols();
  const auto& v = l.layout.voices;
  EXPECT_EQ(l.layout.staff_count, 4);
  EXPECT_EQ(v[31].copy_of, 0);
  EXPECT_EQ(v[30].copy_of, 0);
  EXPECT_EQ(v[31].staff, 2);
  EXPECT_EQ(v[30].staff, 3);
  EXPECT_EQ(v[29].copy_of, no_voice_copy);
  EXPECT_EQ(l.voice(31), l.voice(0));
  EXPECT_EQ(l.voice(30), l.voice(0));
  // Staff order 1 2 copy copy, and the copies' notes are their own.
  EXPECT_EQ(v[1].next, 31);
  EXPECT_EQ(v[31].next, 30);
  const LayoutSymbol* a = v[0].first;
  const LayoutSymbol* c = v[31].first;
  ASSERT_TRUE(a && c && a->note && c->note);
  // Shared note records would let a later change to one staff's notes show up on the other.
  EXPECT_NE(a->note, c->note);
  EXPECT_EQ(c->voice, 31);
  EXPECT_EQ(c->staff, 2);
  EXPECT_STREQ(v[31].name, v[0].name);
  // Its staff starts with the clef and key of its voice's staff.
  Laid late("X:1\nL:1/8\n%%staves [1 2 1]\nV:1 clef=bass\nK:D\nV:1\nab|\nV:2\ncd|\n");
  late.layout.copy_voice_symbols();
  EXPECT_EQ(late.layout.staves[2].clef.type, ClefType::bass);
  EXPECT_EQ(late.layout.staves[2].key.sharps, 2);
  EXPECT_EQ(late.layout.staves[1].clef.type, ClefType::treble);
  EXPECT_TRUE(late.layout.voices[31].voice_flags & vf_clef_given);  // kept by automatic clefs
}

TEST(Voices, CopyVoiceCopiesGraceNotesAndIsPrepared) {
  Music m("X:1\nL:1/8\n%%staves [1 1]\nK:C\n{ag}b c|\n");
  VoiceLayout layout(m.arena, m.msg);
  // Runs the whole preparation, copying included, and returns the head of the list that joins the
  // voices in time order.
  LayoutSymbol* first = lay_out_tune_music(layout, m.first, FormatParams{}, m.msg);
  const VoiceState& copy = layout.voices[31];
  ASSERT_TRUE(copy.first && copy.first->grace_notes);
  EXPECT_NE(copy.first->grace_notes, layout.voices[0].first->grace_notes);
  int on_staff[2] = {0, 0};
  // The grace notes a and g hang on their group and are not in this list as notes, so each staff
  // counts just b and c.
  for (const LayoutSymbol* s = first; s; s = s->time_next)
    if (s->type == LayoutType::note) ++on_staff[s->staff & 1];
  EXPECT_EQ(on_staff[0], 2);
  EXPECT_EQ(on_staff[1], 2);
  EXPECT_TRUE(m.cap.all().empty()) << m.cap.all().front();
}

// Taken a symbol at a time with the music set in between, the voices keep
// their clef, key and meter, show the time signature and tempo only with
// the first music, and only a body T: restarts their times.
TEST(Voices, SectionsKeepClefKeyAndMeter) {
  Music m("X:1\nL:1/8\nM:3/4\nK:G\nab c2 d2|[K:bass][K:F]C2 D2 E2|\n%%text between\nFG|\nT:Two\nAB|\n");
  VoiceLayout layout(m.arena, m.msg);
  layout.begin_tune();
  // Only whether the pointer is still set matters here, so the document's first symbol stands in
  // for a tempo.
  layout.header_tempo = m.first->first;  // shown with the first music only
  std::vector<int> first_times;
  for (const AbcSymbol* s = m.first->first; s; s = s->next) {
    // A section ends at the %%text line or at a title of the body; a title in the header must not
    // end one.
    bool set = s->kind == SymKind::pseudo || (s->kind == SymKind::info && s->text[0] == 'T' &&
                                               s->state == ParseState::body);
    if (set) {
      ASSERT_TRUE(layout.has_music());
      // Read before end_section, which empties the voices.
      first_times.push_back(layout.voices[0].first->time);
      // The meter is still to be shown during the first section only; end_section then clears the
      // request but keeps the meter itself.
      EXPECT_EQ(layout.meter_request, first_times.size() == 1);
      layout.end_section();
      EXPECT_FALSE(layout.meter_request);
      EXPECT_FALSE(layout.header_tempo);
      EXPECT_EQ(layout.header_meter.n_entries, 1);
      EXPECT_FALSE(layout.has_music());
      EXPECT_EQ(layout.staves[0].clef.type, ClefType::bass);
      EXPECT_EQ(layout.staves[0].key.sharps, -1);
      // A measure of 3/4 is three quarters of 1536.
      EXPECT_EQ(layout.voices[0].wmeasure, 1152);
    }
    layout.take(s);
  }
  layout.end_music();
  ASSERT_TRUE(layout.has_music());
  first_times.push_back(layout.voices[0].first->time);
  // The first section holds two measures of 1152, so the music after the text starts at 2304; the
  // music after the title starts again at 0.
  EXPECT_EQ(first_times, (std::vector<int>{0, 2304, 0}));
}

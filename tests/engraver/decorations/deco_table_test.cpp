// The decoration table: built-in entries, "deco" definitions and their
// limits, name and letter resolution, beats of meters.
#include <gtest/gtest.h>

#include <string>

#include "engraver/abc_fields.h"
#include "engraver/abc_parse.h"
#include "engraver/arena.h"
#include "engraver/decorations.h"
#include "engraver/format.h"
#include "engraver/messages.h"
#include "engraver/music_line.h"
#include "tests/engraver/msg_capture.h"

namespace {

// Each test gets a fresh table holding just the built-in entries, so a first new definition lands
// at the same index every time. Messages are gathered in cap, where a test can look for one or
// check that none came.
struct Table : ::testing::Test {
  MsgCapture cap;
  Messages msg;
  DecoTable t;
  void define(const std::string& value) { t.parse_definition(value, msg); }
  std::string fn(int i) { return t.function_name(t.entry(i).function); }
};

TEST_F(Table, BuiltInEntries) {
  struct Row {
    const char* name;
    int index;
    DecoKind kind;
    const char* function;
    int h, wl, wr;
    const char* text;
  };
  // Indexes are fixed because other code and tests address entries by number. An empty function
  // means the entry has no procedure of its own, as with the start of a hairpin, whose end carries
  // it.
  const Row rows[] = {
      {"dot", 1, DecoKind::near_head, "stc", 4, 0, 0, ""},
      {"emphasis", 4, DecoKind::above, "accent", 8, 0, 0, ""},
      {"slide", 13, DecoKind::slide, "sld", 3, 7, 0, ""},
      {"crescendo(", 15, DecoKind::hairpin, "", 20, 0, 0, ""},
      {"diminuendo)", 18, DecoKind::hairpin, "dim", 20, 0, 0, ""},
      {"arpeggio", 24, DecoKind::arpeggio, "arp", 0, 10, 0, ""},
      {"0", 27, DecoKind::above, "fng", 8, 0, 0, "0"},
      {"5", 32, DecoKind::above, "fng", 8, 0, 0, "5"},
      {"D.S.", 36, DecoKind::above, "dacs", 16, 0, 0, "D.S."},
      {"fine", 38, DecoKind::above, "dacs", 16, 0, 0, "FINE"},
      {"ffff", 42, DecoKind::dynamic, "pf", 20, 2, 11, ""},
      {"sfz", 51, DecoKind::dynamic, "sfz", 20, 2, 8, ""},
      {"trill)", 56, DecoKind::long_trill, "ltr", 8, 0, 0, ""},
      {"thumb", 58, DecoKind::above, "thumb", 14, 0, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(t.find(r.name), r.index);
    const DecoDef& d = t.entry(r.index);
    EXPECT_EQ(d.kind, r.kind);
    EXPECT_EQ(fn(r.index), r.function);
    EXPECT_EQ(d.h, r.h);
    EXPECT_EQ(d.wl, r.wl);
    EXPECT_EQ(d.wr, r.wr);
    EXPECT_EQ(t.text(r.index), r.text);
  }
  // Index 0 stands for an unknown name. find returns it silently, while decoration_index also
  // reports the name.
  EXPECT_EQ(t.find("nosuch"), 0);
  EXPECT_TRUE(t.entry(59).name.empty());
  EXPECT_EQ(t.decoration_index("nosuch", msg), 0);
  EXPECT_TRUE(cap.has("Decoration nosuch not treated"));
}

TEST_F(Table, PairsAreAStartWithoutProcedureAndItsNextEntry) {
  for (int i : {15, 17, 55}) EXPECT_TRUE(t.starts_pair(i)) << i;
  // Ends, ordinary entries, the unused last entry and indexes outside the table must all answer
  // false, so a caller may ask about any number.
  for (int i : {0, 1, 16, 18, 56, 127, 128, -1}) EXPECT_FALSE(t.starts_pair(i)) << i;
}

TEST_F(Table, DefinitionsAddAndRedefine) {
  define("mydeco 3 trl 10 0 0");
  int a = t.find("mydeco");
  EXPECT_EQ(a, 59);
  EXPECT_EQ(fn(a), "trl");
  EXPECT_EQ(t.text(a), "");

  // The fields are name, kind number, procedure, h, wl, wr and an optional text. Blanks before the
  // text are dropped, those inside it are kept.
  define("fancy 4 newproc 10 2 3   Molto vivace");
  int b = t.find("fancy");
  EXPECT_EQ(b, 60);
  EXPECT_EQ(t.entry(b).function, ps_function_builtin);
  EXPECT_EQ(fn(b), "newproc");
  EXPECT_EQ(t.entry(b).kind, DecoKind::below);
  EXPECT_EQ(t.entry(b).wr, 3);
  EXPECT_EQ(t.text(b), "Molto vivace");

  // The same new procedure and text again take the same slots.
  define("other 3 newproc 1 0 0 Molto vivace");
  // Sharing matters because procedures and texts have their own limited slots, which repeated
  // definitions must not use up.
  EXPECT_EQ(t.entry(t.find("other")).function, ps_function_builtin);
  EXPECT_EQ(t.entry(t.find("other")).text, t.entry(b).text);

  // A dash means no procedure. A text equal to the name is stored as a marker instead of taking a
  // text slot, and text() turns the marker back into the name.
  define("echo 3 - 5 0 0 echo");
  int c = t.find("echo");
  EXPECT_EQ(t.entry(c).function, no_ps_function);
  EXPECT_EQ(t.entry(c).text, deco_text_own_name);
  EXPECT_EQ(t.text(c), "echo");

  // Redefining keeps the index, so whatever refers to entry 1 now gets the new procedure and
  // height.
  define("dot 0 emb 6 0 0");
  EXPECT_EQ(t.find("dot"), 1);
  EXPECT_EQ(fn(1), "emb");
  EXPECT_EQ(t.entry(1).h, 6);
  EXPECT_TRUE(cap.all().empty());
}

TEST_F(Table, BadDefinitionsAreReportedAndChangeNothing) {
  struct Case {
    const char* value;
    const char* message;
  };
  // Names of 16 characters are too long, kinds run from 0 to 7, and sizes have upper bounds. The
  // eleven-digit values do not fit a 32-bit int, yet must still be reported as negative or too
  // large rather than wrap into range.
  const Case cases[] = {
      {"", "Invalid deco "},
      {"x 3 trl 10 0", "Invalid deco x 3 trl 10 0"},
      {"x three trl 10 0 0", "Invalid deco x three trl 10 0 0"},
      {"abcdefghijklmnop 3 trl 1 0 0", "Invalid deco abcdefghijklmnop 3 trl 1 0 0"},
      {"x 3 abcdefghijklmnop 1 0 0", "Invalid deco x 3 abcdefghijklmnop 1 0 0"},
      {"x 8 trl 10 0 0", "%%deco: bad C function index (x 8 trl 10 0 0)"},
      {"x -1 trl 10 0 0", "%%deco: bad C function index (x -1 trl 10 0 0)"},
      {"x 3 trl -1 0 0", "%%deco: cannot have a negative value (x 3 trl -1 0 0)"},
      {"x 3 trl 10 0 -99999999999", "%%deco: cannot have a negative value (x 3 trl 10 0 -99999999999)"},
      {"x 3 trl 51 0 0", "%%deco: abnormal h/wl/wr value (x 3 trl 51 0 0)"},
      {"x 3 trl 5 31 0", "%%deco: abnormal h/wl/wr value (x 3 trl 5 31 0)"},
      {"x 3 trl 5 0 99999999999", "%%deco: abnormal h/wl/wr value (x 3 trl 5 0 99999999999)"},
  };
  for (const Case& c : cases) {
    // Without this, a message from an earlier case could satisfy the check.
    cap.clear();
    define(c.value);
    EXPECT_TRUE(cap.has(c.message)) << c.value << " -> " << (cap.all().empty() ? "" : cap.all()[0]);
    EXPECT_EQ(t.find("x"), 0) << c.value;
  }
  // A refused redefinition must also leave the existing entry as it was.
  define("trill 8 trl 10 0 0");
  EXPECT_EQ(t.entry(9).kind, DecoKind::above);
}

TEST_F(Table, FullTablesRefuseNewEntries) {
  // Entry 0 is reserved, so 128 - 1 - 58 = 69 definitions fill the table, from n0 at 59 to n68 at
  // 127.
  for (int i = 0; i < deco_entries - 1 - deco_builtin; ++i) define("n" + std::to_string(i) + " 3 trl 1 0 0");
  EXPECT_TRUE(cap.all().empty());
  define("onemore 3 trl 1 0 0");
  EXPECT_TRUE(cap.has("Decoration onemore unknown"));
  // An existing name can still be redefined.
  define("n0 6 pf 20 2 2");
  EXPECT_EQ(t.entry(59).kind, DecoKind::dynamic);

  // A new table, since the entry limit reached above would refuse the definition before the
  // procedure limit could.
  DecoTable u;
  for (int i = ps_function_builtin; i < ps_function_slots; ++i)
    u.parse_definition("f" + std::to_string(i) + " 3 p" + std::to_string(i) + " 1 0 0", msg);
  cap.clear();
  u.parse_definition("late 3 pnew 1 0 0", msg);
  EXPECT_TRUE(cap.has("Too many postscript functions"));
  // The refusal must come before the name is entered, or a half-made entry would be found.
  EXPECT_EQ(u.find("late"), 0);

  DecoTable w;
  // Each text is different, so each needs a slot; starting at 2 makes deco_string_slots - 2 of
  // them.
  for (int i = 2; i < deco_string_slots; ++i)
    w.parse_definition("s" + std::to_string(i) + " 3 trl 1 0 0 text " + std::to_string(i), msg);
  cap.clear();
  w.parse_definition("late 3 trl 1 0 0 another", msg);
  EXPECT_TRUE(cap.has("Too many decoration strings"));
  EXPECT_EQ(w.find("late"), 0);
  w.parse_definition("late 3 trl 1 0 0 text 5", msg);  // a text already kept
  EXPECT_EQ(w.text(w.find("late")), "text 5");
}

TEST_F(Table, AStartAtTheLastEntryHasNoPair) {
  // Kind 7 with no procedure makes every added entry look like the start of a pair. Entry 126 has
  // a successor at 127, but 127 has none, and answering true there would send a caller past the
  // table.
  for (int i = deco_builtin + 1; i < deco_entries; ++i) define("h" + std::to_string(i) + " 7 - 20 0 0");
  ASSERT_EQ(t.find("h127"), 127);
  EXPECT_TRUE(t.starts_pair(126));
  EXPECT_FALSE(t.starts_pair(127));
}

TEST_F(Table, FormatLinesReachTheTable) {
  FontRegistry fonts;
  FormatParams fmt;
  std::vector<std::string> user_ps;
  FormatContext ctx{fmt, fonts, false, user_ps, msg, &t};
  // The keyword arrives without its %% and the line yields nothing else to act on; its effect is
  // the new entry in the table given through the context.
  EXPECT_EQ(interpret_format_line(ctx, "deco", "ring 3 opend 10 0 0"), format_nothing);
  EXPECT_EQ(t.find("ring"), 59);
}

// Parses a tune and keeps the mapped decorations of its notes in order. The parser is built from
// arena and msg, so those two must stay declared before it.
struct Mapped : ::testing::Test {
  MsgCapture cap;
  Messages msg;
  Arena arena;
  AbcParser parser{arena, msg};
  MusicScanner scanner;
  DecoTable t;
  std::string source;
  std::vector<DecoIndexes> notes;

  void parse(std::string text) {
    source = std::move(text);
    scanner.attach(parser);
    AbcTune* tune = parser.parse_text(source);
    // A text that gives no tune leaves notes empty, which the size checks in the tests then catch.
    for (const AbcSymbol* s = tune ? tune->first : nullptr; s; s = s->next)
      if (auto* n = std::get_if<NoteData*>(&s->data); n && s->kind == SymKind::note)
        notes.push_back(t.map_decorations((*n)->deco, default_letters(), parser, s->line, msg));
  }
};

TEST_F(Mapped, LettersAndNamesBecomeIndexes) {
  parse("X:1\nK:C\n.T!trill(!c ~!fermata!d !nosuch!e Wf|\n");
  ASSERT_EQ(notes.size(), 4u);
  ASSERT_EQ(notes[0].n, 3);
  EXPECT_EQ(notes[0].d[0], deco_dot);
  EXPECT_EQ(notes[0].d[1], 9);  // T: trill
  EXPECT_EQ(notes[0].d[2], deco_trill_start);
  ASSERT_EQ(notes[1].n, 2);
  EXPECT_EQ(notes[1].d[0], 12);
  EXPECT_EQ(notes[1].d[1], deco_fermata);
  ASSERT_EQ(notes[2].n, 1);
  // An unknown name keeps its place in the list as index 0, so n still counts it and users of the
  // list must cope with 0.
  EXPECT_EQ(notes[2].d[0], 0);
  EXPECT_TRUE(cap.has("Decoration nosuch not treated"));
  ASSERT_EQ(notes[3].n, 1);
  EXPECT_EQ(notes[3].d[0], 0);
  EXPECT_TRUE(cap.has("Notation 'W' not treated (line 3)"));
}

TEST(DefaultLetters, MapTheNotationLetters) {
  const LetterMap& m = default_letters();
  const char* letters = ".RHLMOPSTuv~J";
  // A letter's place in the string, counted from 1, is its table index: T is ninth and maps to 9,
  // the trill. The cast keeps a signed char from giving a negative index.
  for (int i = 0; letters[i]; ++i) EXPECT_EQ(m[static_cast<unsigned char>(letters[i])], i + 1) << letters[i];
  int set = 0;
  for (uint8_t v : m) set += v != 0;
  // Counting the nonzero entries shows that no further letter is mapped.
  EXPECT_EQ(set, 13);
}

TEST(MeterBeat, UnitsOfOneBeat) {
  struct Case {
    const char* meter;
    int beat;
  };
  // A quarter note is 384 units, so 2/2 gives 768 and 3/8 one eighth, 192. In 6/8 three eighths
  // form a beat: 3 * 192 = 576.
  const Case cases[] = {{"4/4", 384}, {"2/2", 768}, {"3/8", 192}, {"6/8", 576}, {"12/8", 576},
                        {"9/16", 576}, {"5/8", 192}, {"C", 384}, {"C|", 384}, {"3/4", 384}};
  for (const Case& c : cases) {
    MeterData m;
    ASSERT_EQ(read_meter(c.meter, m), nullptr) << c.meter;
    EXPECT_EQ(meter_beat(m), c.beat) << c.meter;
  }
  MeterData none;
  EXPECT_EQ(meter_beat(none), 384);
  // A lower number of 0 cannot be divided by, so the beat falls back to a quarter note, as it does
  // without any meter.
  MeterData zero;
  zero.n_entries = 1;
  zero.entries[0].top[0] = '3';
  zero.entries[0].bot[0] = '0';
  EXPECT_EQ(meter_beat(zero), 384);
}

}  // namespace

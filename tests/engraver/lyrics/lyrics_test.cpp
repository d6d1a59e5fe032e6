// w: lines read into syllables on the notes of their music line, with every
// lyric message; the P:, Q:, setbarnb and staffbreak symbols of the body.
#include <gtest/gtest.h>

#include <string>

#include "engraver/draw_staves.h"
#include "engraver/format.h"
#include "engraver/lyrics.h"
#include "engraver/voices.h"
#include "tests/engraver/music/music_fixture.h"

namespace {

// The text passes through the parser and layout.build only, so tests see each voice's own list
// before any preparation. The order of the members matters: layout's constructor takes m.arena and
// m.msg, so m must be declared first. layout.format points at fmt in this same object, which stays
// valid because the MsgCapture inside m makes a Lyrics impossible to copy.
struct Lyrics {
  explicit Lyrics(std::string text, void (*tweak)(FormatParams&) = nullptr)
      : m(std::move(text)), layout(m.arena, m.msg) {
    FontRegistry fonts;
    default_format(fmt, fonts, m.msg);
    // Has to come before build, since options such as musiconly and printtempo decide what build
    // puts in the lists.
    if (tweak) tweak(fmt);
    layout.format = &fmt;
    layout.build(m.first);
  }
  // Lyric line l of voice v: per note its syllable ("-" after a syllable
  // with a hyphen, "-" alone a hyphen, "_" an extender, "." none), '/' between.
  std::string line(int l, int v = 0) const {
    std::string out;
    for (const LayoutSymbol* s = layout.voices[static_cast<size_t>(v)].first; s; s = s->voice_next) {
      if (s->type != LayoutType::note) continue;
      if (!out.empty()) out += '/';
      // Two kinds of null print '.': a note with no lyric_lines, and one whose lines hold nothing
      // at index l.
      const LyricSyllable* syl = s->lyric_lines ? s->lyric_lines->line[l] : nullptr;
      if (!syl) out += '.';
      else if (syl->kind == LyricKind::extender) out += '_';
      else if (syl->kind == LyricKind::hyphen_only) out += '-';
      else out += std::string(syl->text) + (syl->trailing_hyphen ? "-" : "");
    }
    return out;
  }
  Music m;
  FormatParams fmt;
  VoiceLayout layout;
};

struct LyricCase {
  const char* body;
  int line;
  int voice;
  const char* syllables;
};

const LyricCase lyric_cases[] = {
    {"abcd\nw:Hel-lo my friend", 0, 0, "Hel-/lo/my/friend"},
    {"abcd\nw:one - two three", 0, 0, "one/-/two/three"},
    {"abcd\nw:syl--la-ble", 0, 0, "syl-/-/la-/ble"},
    {"abcd\nw:long__ end", 0, 0, "long/_/_/end"},
    {"abcd\nw:a * b c", 0, 0, "a/./b/c"},
    {"ab|cd|\nw:a | c d", 0, 0, "a/./c/d"},
    {"ab|cd|ef\nw:| | e f", 0, 0, "././././e/f"},
    {"ab\nw:1.~Oh my", 0, 0, "1. Oh/my"},
    {"abcd\nw:a\\-b \\_ \\* \\|", 0, 0, "a-b/_/*/|"},
    {"ab\nw:\\~n x", 0, 0, "\xf1/x"},
    {"ab\nw:\\'e \\(x\\)", 0, 0, "\xe9/(x)"},
    {"abcd\nw:a b \\\nw:c d", 0, 0, "a/b/c/d"},
    {"abcd\nw:a b \\\nw:c d", 1, 0, "./././."},
    {"azbc\nw:x y z", 0, 0, "x/y/z"},
    {"{g}ab\nw:x y", 0, 0, "x/y"},
    {"abcd\nw:a b c d\nw:e f g h", 1, 0, "e/f/g/h"},
    {"ab\nw:x y\ncd\nw:z w", 0, 0, "x/y/z/w"},
    {"ab\nw:x y\ncd\nw:z w", 1, 0, "./././."},
    {"ab\nw:x y\ncd", 0, 0, "x/y/./."},
    {"V:1\nab\nV:2\ncd\nw:x y", 0, 1, "x/y"},
    {"V:1\nab\nV:2\ncd\nw:x y", 0, 0, "./."},
    {"a[K:G]b [M:3/4]c\nw:x y z", 0, 0, "x/y/z"},
    {"ab:|\n|:cd\nw:x y", 0, 0, "././x/y"},
    {"ab|\n|cd|e\nw:| y", 0, 0, "././././y"},
};

class LyricRead : public testing::TestWithParam<LyricCase> {};

TEST_P(LyricRead, SyllablesLandOnTheNotes) {
  const LyricCase& c = GetParam();
  Lyrics l(tune_with(c.body));
  EXPECT_EQ(l.line(c.line, c.voice), c.syllables) << c.body;
  // front() is evaluated only when the check fails, so it is not called on an empty list.
  EXPECT_TRUE(l.m.cap.all().empty()) << c.body << ": " << l.m.cap.all().front();
}

INSTANTIATE_TEST_SUITE_P(Table, LyricRead, testing::ValuesIn(lyric_cases));

struct MessageCase {
  const char* body;
  const char* message;
  const char* syllables;  // of line 0 afterwards
};

std::string many_lines(int n) {
  std::string s = "ab";
  for (int i = 0; i < n; ++i) s += "\nw:x y";
  return s;
}

// The table below keeps a pointer into this string, so it must be defined above the table and live
// until the tests have run.
const std::string seventeen = many_lines(17);

const MessageCase message_cases[] = {
    {"ab\nw:x y z", "Not enough notes for lyric line (line 6)", "x/y"},
    {"ab\nw:x * *", "Not enough notes for lyric line (line 6)", "x/."},
    {"abc\nw:x", "Not enough words for lyric line (line 6)", "x/./."},
    {"abc\nw:x \\\nw:y", "Not enough words for lyric line (line 7)", "x/y/."},
    {"abc|\nw:x | | y", "Not enough bar lines for lyric line (line 6)", "x/./."},
    {"ab [1cd\nw:x | y", "Not enough bar lines for lyric line (line 6)", "x/././."},
    {seventeen.c_str(), "Too many lyric lines (line 22)", "x/y"},
    {"ab|\n|z2\nw:x", "Not enough notes for lyric line (line 7)", "./."},
};

class LyricMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(LyricMessage, IsReportedWithTheLine) {
  const MessageCase& c = GetParam();
  Lyrics l(tune_with(c.body));
  // Stops the test here when nothing was reported, as front() below needs an element; it also
  // rules out a second message.
  ASSERT_EQ(l.m.cap.all().size(), 1u) << c.body;
  EXPECT_EQ(l.m.cap.all().front(), c.message);
  EXPECT_EQ(l.line(0), c.syllables);
}

INSTANTIATE_TEST_SUITE_P(Table, LyricMessage, testing::ValuesIn(message_cases));

}  // namespace

TEST(Lyrics, SixteenLinesAreKeptAndTheSeventeenthDropped) {
  Lyrics l(tune_with(seventeen));
  EXPECT_EQ(l.line(15), "x/y");
  // The voice may open with other symbols; the loop has no end check and relies on the tune having
  // a note.
  const LayoutSymbol* a = l.layout.voices[0].first;
  while (a->type != LayoutType::note) a = a->voice_next;
  EXPECT_EQ(lyric_line_count(a), max_lyric_lines);
}

TEST(Lyrics, NoneInTheHeaderNorBeforeMusicNorWithMusiconly) {
  Lyrics header("X:1\nT:t\nw:x y\nL:1/8\nK:C\nab\n");
  EXPECT_EQ(header.line(0), "./.");
  Lyrics before(tune_with("w:x y\nab"));
  EXPECT_EQ(before.line(0), "./.");
  EXPECT_TRUE(before.m.cap.all().empty());
  Lyrics music_only(tune_with("ab\nw:x y"), [](FormatParams& f) { f.musiconly = 1; });
  EXPECT_EQ(music_only.line(0), "./.");
}

TEST(Lyrics, SyllablesCarryTheVocalFontAndTheirWidth) {
  Lyrics l(tune_with("ab\nw:mmm i"));
  const LayoutSymbol* a = l.layout.voices[0].first;
  while (a->type != LayoutType::note) a = a->voice_next;
  const LyricSyllable* m = a->lyric_lines->line[0];
  const LyricSyllable* i = a->voice_next->lyric_lines->line[0];
  ASSERT_TRUE(m->font);
  // Compares pointers: syllables of one font share a single LyricFont.
  EXPECT_EQ(m->font, i->font);
  EXPECT_EQ(m->font->font.index, l.fmt.vocalfont.index);
  EXPECT_FLOAT_EQ(m->font->font.size, l.fmt.vocalfont.size);
  // Times-Roman metrics scaled by the size and the font's width factor.
  float scale = l.fmt.vocalfont.size * l.fmt.vocalfont.width_factor;
  EXPECT_NEAR(m->width, 3 * 0.778f * scale, 0.01f);
  EXPECT_NEAR(i->width, 0.278f * scale, 0.01f);
  EXPECT_NEAR(m->font->space_width, 0.25f * scale, 0.01f);
}

// Lyric fonts by hand: each (font, size) pair is numbered once per tune.
TEST(Lyrics, ANinthLyricFontDropsItsLine) {
  MsgCapture cap;
  Arena arena;
  Messages msg;
  LyricReader reader(arena, msg);
  LayoutSymbol note;
  note.type = LayoutType::note;
  reader.start_music_line(&note);
  const LyricFont* fonts[10] = {};
  for (int i = 0; i < 10; ++i) {
    FontChoice f{i % 9, 10.0f + static_cast<float>(i / 9), 1};
    reader.read("x", 10 + i, f, 0);
    fonts[i] = note.lyric_lines && note.lyric_lines->line[i] ? note.lyric_lines->line[i]->font : nullptr;
  }
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(fonts[i]) << i;
  EXPECT_FALSE(fonts[8]);
  EXPECT_FALSE(fonts[9]);
  EXPECT_EQ(cap.all(), (std::vector<std::string>{"Too many lyric fonts (line 18)",
                                                 "Too many lyric fonts (line 19)"}));
  // A pair seen before is no new font.
  reader.start_music_line(&note);
  reader.read("y", 30, FontChoice{3, 10, 1}, 0);
  EXPECT_EQ(note.lyric_lines->line[0]->font, fonts[3]);
}

namespace {

// Voice v's symbols: a letter per type (tempo T, part P, format F) with the
// source field, bars with their number, format symbols with subtype:width.
std::string symbols(const VoiceLayout& layout, int v) {
  std::string out;
  for (const LayoutSymbol* s = layout.voices[static_cast<size_t>(v)].first; s; s = s->voice_next) {
    if (!out.empty()) out += ' ';
    switch (s->type) {
      case LayoutType::note: out += 'N'; break;
      case LayoutType::bar: out += "B" + (s->subtype ? std::to_string(s->subtype) : ""); break;
      case LayoutType::tempo: out += "T"; break;
      case LayoutType::part: out += std::string("P(") + s->source->text + ")"; break;
      case LayoutType::format: {
        char buf[32];
        // A format symbol carries its width in head_shift_max.
        std::snprintf(buf, sizeof buf, "F%d:%.3f", s->subtype, static_cast<double>(s->head_shift_max));
        out += buf;
        break;
      }
      default: out += '?';
    }
  }
  return out;
}

struct BodyCase {
  const char* text;
  const char* voice0;
  const char* voice1;
};

// P: and Q: in the header leave no symbol. A P: line goes to the first voice even while voice 2 is
// being written, but an inline [P:C] stays in its own voice. A Q: line in the second voice leaves
// nothing. %%setbarnb numbers the next bar of the first voice, also when given under V:2, and x,
// -3 and 40000 are ignored. A bare %%staffbreak is half a centimetre, 28.35 / 2 = 14.175 points,
// and 99999 is cut to 1000.
const BodyCase body_cases[] = {
    {"X:1\nP:AB\nL:1/8\nK:C\na|\nP:A\nb|\n", "N B P(P:A) N B", ""},
    {"X:1\nL:1/8\nK:C\nV:1\na|\nV:2\nb|\nP:B\nc|\n", "N B P(P:B)", "N B N B"},
    {"X:1\nL:1/8\nK:C\nV:1\na|\nV:2\nb[P:C]c|\n", "N B", "N P(P:C) N B"},
    {"X:1\nQ:1/4=90\nL:1/8\nK:C\na|\nQ:1/4=120\nb|[Q:1/2=60]c\n", "N B T N B T N", ""},
    {"X:1\nL:1/8\nK:C\nV:1\na|\nV:2\nb|\nQ:1/4=120\nc|\n", "N B", "N B N B"},
    {"X:1\nL:1/8\nK:C\n%%setbarnb 10\na|b|\n%%setbarnb 20\nc|\n", "N B10 N B N B20", ""},
    {"X:1\nL:1/8\nK:C\nV:1\na|\nV:2\n%%setbarnb 7\nb|\nV:1\nc|\n", "N B N B7", "N B"},
    {"X:1\nL:1/8\nK:C\n%%setbarnb x\na|\n%%setbarnb -3\nb|\n%%setbarnb 40000\nc|\n", "N B N B N B", ""},
    {"X:1\nL:1/8\n%%staffbreak 20\nK:C\na\n%%staffbreak\nb\n%%staffbreak 1cm\nc\n",
     "N F0:14.175 N F0:28.350 N", ""},
    {"X:1\nL:1/8\nK:C\na\n%%staffbreak 99999\nb\n", "N F0:1000.000 N", ""},
};

class BodySymbols : public testing::TestWithParam<BodyCase> {};

TEST_P(BodySymbols, BecomeLayoutSymbols) {
  const BodyCase& c = GetParam();
  Lyrics l(c.text);
  EXPECT_EQ(symbols(l.layout, 0), c.voice0) << c.text;
  EXPECT_EQ(symbols(l.layout, 1), c.voice1) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, BodySymbols, testing::ValuesIn(body_cases));

}  // namespace

TEST(BodySymbols, NoTempoSymbolWithoutPrinttempo) {
  Lyrics l("X:1\nQ:1/4=90\nL:1/8\nK:C\na|\nQ:1/4=120\nb|\n", [](FormatParams& f) { f.printtempo = 0; });
  EXPECT_EQ(symbols(l.layout, 0), "N B N B");
  EXPECT_FALSE(l.layout.header_tempo);
}

TEST(BodySymbols, TheHeaderTempoIsTheTunes) {
  Lyrics l("X:1\nQ:1/4=90\nL:1/8\nK:C\na|\nQ:1/4=120\nb|\n");
  ASSERT_TRUE(l.layout.header_tempo);
  EXPECT_EQ(l.layout.header_tempo->line, 2);
  EXPECT_EQ(std::get<TempoData>(l.layout.header_tempo->data).bpm, 90);
}

// Decoration lines (d:): marks for the notes of the music line before them,
// read into the notes and drawn on the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engraver/music/music_fixture.h"
#include "tests/engraver/render/engrave_check.h"

namespace {

// The marks of every note of the document (grace notes too): letters as
// they are, names as !name!.
std::vector<std::string> marks_of(const Music& m) {
  std::vector<std::string> out;
  for (const AbcTune* t = m.first; t; t = t->next)
    for (const AbcSymbol* s = t->first; s; s = s->next) {
      if (s->kind != SymKind::note) continue;
      const DecoList& d = std::get<NoteData*>(s->data)->deco;
      std::string marks;
      for (int i = 0; i < d.n; ++i) {
        if (d.d[i] >= 0) {
          marks += static_cast<char>(d.d[i]);
        } else {
          const char* name = m.parser.deco_name(d.d[i] + max_deco_names);
          marks += std::string("!") + (name ? name : "?") + "!";
        }
      }
      out.push_back(marks);
    }
  return out;
}

struct DecoLineCase {
  const char* body;
  std::vector<std::string> marks;  // of each note
  const char* message;             // the start of the one message, or null
};

TEST(DecoLines, MarksGoToTheNotesOfTheLineBefore) {
  const DecoLineCase cases[] = {
      // One mark a note, '*' skips a note, '|' goes past the next bar.
      {"GABc|defg|\nd: . T * !fermata! | H ~", {".", "T", "", "!fermata!", "H", "~", "", ""}, nullptr},
      {"GA|Bc|\nd: | .", {"", "", ".", ""}, nullptr},
      // A line ending with '\' goes on with the next d: line; without it
      // the next d: line starts again from the first note.
      {"GABc|\nd: . \\\nd: T", {".", "T", "", ""}, nullptr},
      {"GA|\nd: .\nd: T", {".T", ""}, nullptr},
      // A new music line starts again, a continued one goes on.
      {"GA|\nd: . \\\nBc|\nd: T", {".", "", "T", ""}, nullptr},
      {"GA\\\nBc|\nd: . . . T", {".", ".", ".", "T"}, nullptr},
      // Lyrics between the music and the marks; rests and grace notes are
      // not counted; a chord is one note.
      {"z{g}A [CEG]B|\nw: la la\nd: . ~", {"", ".", "~", ""}, nullptr},
      // Marks of the note itself come first.
      {"!trill!G A|\nd: H", {"!trill!H", ""}, nullptr},
      // Errors.
      {"GA|\nd: . . .", {".", "."}, "Not enough notes for decoration line"},
      {"GA|\nd: | | .", {"", ""}, "Not enough bar lines for lyric line"},
      {"GA|\nd: !trill T", {"", ""}, "Decoration not terminated"},
      {"GA|\nd: . \\ T", {".", "T"}, "'\\' ignored"},
      {"!1!!2!!3!!4!!5!!+!!trill!G|\nd: .",
       {"!1!!2!!3!!4!!5!!+!!trill!"},
       "Too many decorations for the note"},
  };
  for (const DecoLineCase& c : cases) {
    SCOPED_TRACE(c.body);
    Music m(tune_with(c.body));
    EXPECT_EQ(marks_of(m), c.marks);
    if (c.message) {
      ASSERT_EQ(m.cap.all().size(), 1u);
      EXPECT_TRUE(m.cap.has_prefix(c.message)) << m.cap.all().front();
    } else {
      EXPECT_TRUE(m.cap.all().empty()) << m.cap.all().front();
    }
  }
}

// Without a music line of its own tune before it, a d: line is refused.
TEST(DecoLines, NeedAMusicLineOfTheirTune) {
  struct Case {
    const char* doc;
    const char* message;
  } cases[] = {
      {"X:1\nT:t\nd: .\nK:C\nGA|\n", "Erroneous 'd:' (line:3 char:3)"},
      {"X:1\nT:t\nK:C\nd: .\nGA|\n", "Erroneous 'd:' (line:4 char:3)"},
      {"X:1\nT:t\nK:C\nGA|\n\nX:2\nT:u\nK:C\nd: .\nGA|\n", "Erroneous 'd:' (line:9 char:3)"},
      {"X:1\nT:t\nK:C\nGA|\n\nd: .\n", "Erroneous 'd:' (line:6 char:3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    Music m(c.doc);
    EXPECT_EQ(m.cap.all(), std::vector<std::string>{c.message});
    for (const std::string& marks : marks_of(m)) EXPECT_EQ(marks, "");
  }
}

TEST(DecoLines, MarksAreDrawnOnThePage) {
  MsgCapture cap;
  TempFiles temp;
  std::string ps = engrave_checked(
      "X:1\nT:Marks from d: lines\nM:4/4\nL:1/4\nK:D\n"
      "d2 f a|b a f d|\nd: . . T | H * * !accent!\n"
      "A B c d|e4|\nd: !p! * * * | !fermata!\n",
      temp("decolines.ps"), temp);
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  EXPECT_EQ(count_of(ps, " stc\n"), 2);
  EXPECT_EQ(count_of(ps, " trl\n"), 1);
  EXPECT_EQ(count_of(ps, " hld\n"), 2);
  EXPECT_EQ(count_of(ps, " accent\n"), 1);
  EXPECT_EQ(count_of(ps, " pf\n"), 1);
}

}  // namespace

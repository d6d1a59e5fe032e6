// Decorations, chord texts, endings, measure numbers and the tempo line as
// whole documents draw them, checked in the PostScript and by Ghostscript.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/decorations.h"
#include "engraver/engrave.h"
#include "engraver/engraving.h"
#include "engraver/layout_symbol.h"
#include "engraver/line_decorations.h"
#include "tests/engraver/output/out_fixture.h"
#include "tests/engraver/render/dsc_check.h"

namespace {

bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

std::string run_out(const std::string& cmd, int* status = nullptr) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int st = pclose(p);
  if (status) *status = st;
  return out;
}

// One character Ghostscript's text writer found: its box, y growing downwards.
struct Glyph {
  double x0, y0, x1, y1;
  char c;
};

struct Engraved : ::testing::Test {
  TempFiles tmp;
  MsgCapture cap;
  std::string ps_path = tmp("deco.ps");
  std::string ps;

  void engrave(const std::string& abc) {
    EngraverRun run;
    ASSERT_EQ(engrave_abc_in(run, abc.c_str(), ps_path.c_str()), engrave_ok);
    ps = read_file(ps_path);
  }
  // Ghostscript renders the file with no complaint, no stack left after a
  // page, and the ink inside the side margins.
  void renders_cleanly() {
    auto problems = dsc_problems(ps);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(ps.find("nan"), std::string::npos);
    EXPECT_EQ(ps.find('\x01'), std::string::npos);
    if (!have_gs()) return;
    int st = 0;
    std::string err = tmp("gs.err");
    std::string out = run_out("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage -c "
                              "\"/showpage{count 0 ne{(STACK )print count =}if systemdict/showpage get exec}bind def\" -f '" +
                                  ps_path + "' 2>'" + err + "'",
                              &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file(err), "");
    std::string boxes = run_out("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps_path + "' 2>&1", &st);
    EXPECT_EQ(st, 0);
    std::istringstream in(boxes);
    std::string line;
    int pages = 0;
    while (std::getline(in, line)) {
      double x0, y0, x1, y1;
      if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &x0, &y0, &x1, &y1) != 4) continue;
      ++pages;
      EXPECT_GE(x0, 28.35 - 10) << line;
      EXPECT_LE(x1, 612 - 36.855 + 10) << line;
      EXPECT_GE(y0, 0) << line;
      EXPECT_LE(y1, 842) << line;
    }
    EXPECT_GE(pages, 1);
  }
  std::vector<Glyph> glyphs() {
    std::vector<Glyph> g;
    if (!have_gs()) return g;
    std::string xml = run_out("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 -o - '" +
                              ps_path + "' 2>/dev/null");
    const std::string tag = "<char bbox=\"";
    for (size_t p = xml.find(tag); p != std::string::npos; p = xml.find(tag, p + 1)) {
      Glyph c{};
      char q = 0;
      if (std::sscanf(xml.c_str() + p + tag.size(), "%lf %lf %lf %lf\" c=\"%c", &c.x0, &c.y0, &c.x1, &c.y1, &q) == 5) {
        c.c = q;
        g.push_back(c);
      }
    }
    return g;
  }
  // The first glyph of the first run of glyphs spelling word, left to right on one line.
  const Glyph* find_word(const std::vector<Glyph>& g, const std::string& word) {
    for (size_t i = 0; i + word.size() <= g.size(); ++i) {
      bool ok = true;
      for (size_t k = 0; k < word.size() && ok; ++k)
        ok = g[i + k].c == word[k] && std::abs(g[i + k].y1 - g[i].y1) < 1;
      if (ok) return &g[i];
    }
    return nullptr;
  }
  // The first glyph of each word on the pages; empty without Ghostscript,
  // a null for a word not found.
  std::vector<const Glyph*> find_words(const std::vector<std::string>& words) {
    found_ = glyphs();
    std::vector<const Glyph*> w;
    if (found_.empty()) return w;
    for (const std::string& word : words) w.push_back(find_word(found_, word));
    return w;
  }
  std::vector<Glyph> found_;
  // The k-th number before each call of a procedure ending a line of the file.
  std::vector<double> operands(const std::string& proc, size_t k) {
    std::vector<double> v;
    std::istringstream in(ps);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() <= proc.size() || line.compare(line.size() - proc.size(), proc.size(), proc) != 0 ||
          line[line.size() - proc.size() - 1] != ' ')
        continue;
      std::istringstream words(line.substr(line.rfind(')') == std::string::npos ? 0 : line.rfind(')') + 1));
      std::vector<double> nums;
      double d;
      while (words >> d) nums.push_back(d);
      if (k < nums.size()) v.push_back(nums[k]);
    }
    return v;
  }
  // The measure numbers written, in order.
  std::vector<int> measure_numbers() {
    std::vector<int> v;
    for (size_t p = ps.find(" M ("); p != std::string::npos; p = ps.find(" M (", p + 1)) {
      size_t digits = p + 4, end = digits;
      while (end < ps.size() && std::isdigit(static_cast<unsigned char>(ps[end]))) ++end;
      if (end > digits && ps.compare(end, 6, ") show") == 0) v.push_back(std::stoi(ps.substr(digits, end - digits)));
    }
    return v;
  }
};

const char* const head = "X:1\nT:Marks\nM:4/4\nL:1/8\nK:C\n";

TEST_F(Engraved, EveryBuiltInDecorationIsDrawnWithItsProcedure) {
  DecoTable table;
  std::string music;
  const char notes[] = "cdefgab";
  int n = 0;
  for (int i = 1; i <= deco_builtin; ++i) {
    const DecoDef& d = table.entry(i);
    if (table.starts_pair(i - 1)) continue;  // an end: written with its start
    std::string deco = "!" + d.name + "!";
    if (table.starts_pair(i)) deco += "c2 d !" + table.entry(i + 1).name + "!";
    music += deco + notes[n % 7] + " ";
    if (++n % 4 == 0) music += "| ";
  }
  engrave(std::string(head) + music + "|]\n");
  for (int i = 1; i <= deco_builtin; ++i) {
    const std::string& fn = table.function_name(table.entry(i).function);
    if (fn.empty()) continue;
    EXPECT_NE(ps.find(" " + fn + "\n"), std::string::npos) << table.entry(i).name;
  }
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  renders_cleanly();
}

TEST_F(Engraved, LettersAndUserLettersMapToTheirDecorations) {
  engrave("X:1\nT:Letters\nU:W=!fermata!\nU:Y=!nosuch!\nM:4/4\nL:1/4\nK:C\n.c Tc Wd Ye|]\n");
  EXPECT_EQ(count_of(ps, " stc\n"), 1);
  EXPECT_EQ(count_of(ps, " trl\n"), 1);
  EXPECT_EQ(count_of(ps, " hld\n"), 1);
  EXPECT_TRUE(cap.has("Decoration nosuch not treated"));
  EXPECT_TRUE(cap.has("Notation 'Y' not treated (line 8)"));
  renders_cleanly();
}

TEST_F(Engraved, HeadMarksOnRestsAndBarsAreRefused) {
  engrave(std::string(head) + "!slide!z2 !dot!c2 !arpeggio!|c4|]\n");
  EXPECT_TRUE(cap.has("Cannot have a slide on a rest or a bar (line 6)"));
  EXPECT_TRUE(cap.has("Cannot have a arpeggio on a rest or a bar (line 6)"));
  EXPECT_EQ(count_of(ps, " sld\n"), 0);
  EXPECT_EQ(count_of(ps, " stc\n"), 1);
}

TEST_F(Engraved, ChordNamesLandAboveTheStaffOverTheirNotes) {
  engrave(std::string(head) + "\"Cmaj7\"\"_c1\"c2 \"G7\"\"_g1\"G2 \"F#m\"\"_f1\"f2 \"Bb\"\"_d1\"B2|]\n");
  EXPECT_NE(ps.find("(F\201m) gcshow"), std::string::npos);
  EXPECT_NE(ps.find("(B\202) gcshow"), std::string::npos);
  renders_cleanly();
  std::vector<Glyph> g = glyphs();
  if (g.empty()) return;
  const char* above[] = {"Cmaj7", "G7", "F", "B"};
  const char* below[] = {"c1", "g1", "f1", "d1"};
  double last_x = -1;
  for (int i = 0; i < 4; ++i) {
    const Glyph* a = find_word(g, above[i]);
    const Glyph* b = find_word(g, below[i]);
    ASSERT_TRUE(a && b) << above[i];
    // Over the same note as the text below it, a staff and more above it.
    EXPECT_LT(std::abs(a->x0 - b->x0), 8) << above[i];
    EXPECT_GT(b->y1 - a->y1, 24 * 0.65) << above[i];
    EXPECT_GT(a->x0, last_x) << above[i];
    last_x = a->x0;
  }
}

TEST_F(Engraved, AnnotationsInTheirFivePlaces) {
  engrave(std::string(head) + "c2 \"^up\"\"_dn\"\"<lt\"\">rt\"\"@20,30fr\"e2 g2 c'2|]\n");
  renders_cleanly();
  std::vector<const Glyph*> w = find_words({"up", "dn", "lt", "rt", "fr"});
  if (w.empty()) return;
  for (const Glyph* p : w) ASSERT_TRUE(p);
  const Glyph *up = w[0], *dn = w[1], *lt = w[2], *rt = w[3], *fr = w[4];
  EXPECT_LT(up->y1, lt->y1);  // above the aside texts
  EXPECT_GT(dn->y1, lt->y1);  // below them
  EXPECT_LT(lt->x1, rt->x0);
  EXPECT_LT(lt->x1, up->x1);
  EXPECT_GT(rt->x0, up->x0);
  EXPECT_GT(fr->x0, up->x0);  // 20 right of the note
  EXPECT_LT(fr->y1, lt->y1);  // 30 up
  engrave(std::string(head) + "\"@oops\"c8|]\n");
  EXPECT_TRUE(cap.has("Error in guitar chord \"@\" format (line 6)"));
}

TEST_F(Engraved, EndingsAreBracketedAndGoOnOverALineBreak) {
  engrave(std::string(head) + "|: cdef gabc | cdef gabc |1 cdef gabc :|2 cdef g4 |]\n");
  EXPECT_EQ(count_of(ps, "(1) 2 "), 1);
  EXPECT_EQ(count_of(ps, "(2) 2 "), 1);
  renders_cleanly();
  // Six measures on a line: the first ending starts on the first line and
  // its line goes on at the second line's start, closed at its bar.
  std::string m = "cdef gabc|";
  std::string body;
  for (int i = 0; i < 6; ++i) body += m;
  engrave(std::string(head) + "|:" + body + "[1 " + m + m + "cdef gabc:|[2 " + m + "c8|]\n");
  EXPECT_EQ(count_of(ps, "(1) 0 "), 1);
  EXPECT_EQ(count_of(ps, "() 1 "), 1);
  EXPECT_EQ(count_of(ps, "(2) 2 "), 1);
  renders_cleanly();
}

// An ending run on over a line break goes on only when it closes within the
// next line's first five bars.
TEST_F(Engraved, ARunOnEndingGoesOnOnlyToACloseWithinFiveBars) {
  struct Case {
    int plain;       // plain bars on the next line before the close
    int continued;   // brackets without text drawn there
  } cases[] = {{1, 1}, {3, 1}, {5, 0}, {7, 0}};
  std::string m = "cdef gabc|";
  for (const Case& c : cases) {
    std::string body, plain;
    for (int i = 0; i < 6; ++i) body += m;
    for (int i = 0; i < c.plain; ++i) plain += m;
    engrave(std::string(head) + "|:" + body + "[1 " + m + plain + "cdef gabc:|[2 " + m + "c8|]\n");
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(count_of(ps, "(1) 0 "), 1);
    EXPECT_EQ(count_of(ps, "() 1 ") + count_of(ps, "() -1 "), c.continued);
    EXPECT_EQ(count_of(ps, "(2) 2 "), 1);
    renders_cleanly();
  }
}

TEST_F(Engraved, EndingsOnlyOverVoicesThatLeadTheirStaff) {
  // A brace's lower staff and a voice sharing a staff show no endings.
  const char* voices[] = {"%%staves {1 2}\n", "%%staves (1 2)\n", "%%staves 1 2\n"};
  const int brackets[] = {1, 1, 2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(voices[i]);
    engrave(std::string("X:1\nT:Voices\nM:4/4\nL:1/4\n") + voices[i] +
            "K:C\nV:1\n|: cdef |1 gabc :|2 c4 |]\nV:2\n|: CDEF |1 GABc :|2 C4 |]\n");
    EXPECT_EQ(count_of(ps, "(1) 2 "), brackets[i]);
    renders_cleanly();
  }
}

TEST_F(Engraved, TempoLineAboveTheFirstStaff) {
  engrave("X:1\nT:Tempo\nM:4/4\nL:1/8\nQ:1/4=120 \"Allegro\"\nK:C\n\"Am\"c2 d2 e2 f2|g8|]\n");
  EXPECT_EQ(count_of(ps, "( = 120) show\n(Allegro) show\n"), 1);
  EXPECT_NE(ps.find("hd 20 su"), std::string::npos);  // a quarter note
  renders_cleanly();
  std::vector<const Glyph*> w = find_words({"Tempo", "Allegro", "Am"});
  engrave("X:1\nT:Tempo\n%%printtempo 0\nQ:1/4=120\nK:C\nc4|]\n");
  EXPECT_EQ(ps.find("( = 120) show"), std::string::npos);
  if (w.empty()) return;
  for (const Glyph* p : w) ASSERT_TRUE(p);
  const Glyph *title = w[0], *tempo = w[1], *chord = w[2];
  EXPECT_LT(title->y1, tempo->y0);
  EXPECT_LT(tempo->y1, chord->y0);
}

TEST_F(Engraved, PartsInTheBodyRenderCleanly) {
  engrave("X:1\nT:Parts\nM:4/4\nL:1/8\nP:AB\nK:C\nP:A\ncdef gabc|]\nP:B\ncdef gabc|]\n");
  renders_cleanly();
}

// Letters set outside the tunes hold in every tune after them; an unknown
// name is reported once, where its U: field stands; a tune's own letter ends
// with the tune.
TEST_F(Engraved, OutsideLettersHoldForTheTunesAfterThem) {
  engrave("U:W=!fermata!\nU:Y=!nosuch!\n\nX:1\nT:One\nU:V=!trill!\nM:4/4\nL:1/4\nK:C\nWc Vd e f|]\n\n"
          "X:2\nT:Two\nM:4/4\nL:1/4\nK:C\nWc Vd e f|]\n");
  EXPECT_EQ(count_of(ps, " hld\n"), 2);
  EXPECT_EQ(count_of(ps, " trl\n"), 1);
  EXPECT_EQ(std::count(cap.all().begin(), cap.all().end(), "Decoration nosuch not treated"), 1);
  renders_cleanly();
}

TEST_F(Engraved, HairpinsOpenAndCloseAndRunToTheirEnds) {
  engrave(std::string(head) + "!crescendo(!c2 d2 e2 !crescendo)!f2 | !diminuendo(!g2 f2 e2 !diminuendo)!d2|]\n");
  std::vector<double> cresc = operands("cresc", 0);
  std::vector<double> dim = operands("dim", 0);
  ASSERT_EQ(cresc.size(), 1u);
  ASSERT_EQ(dim.size(), 1u);
  EXPECT_GT(cresc[0], 40);  // over three notes
  EXPECT_GT(dim[0], 40);
  renders_cleanly();
  // A start without its end runs to the line's end; an end alone starts at the line's start.
  engrave(std::string(head) + "c2 d2 !crescendo(!e2 f2|]\n");
  cresc = operands("cresc", 0);
  ASSERT_EQ(cresc.size(), 1u);
  EXPECT_GE(cresc[0], 20);
  engrave(std::string(head) + "c2 d2 e2 !trill)!f2|]\n");
  std::vector<double> x0 = operands("ltr", 1);
  ASSERT_EQ(x0.size(), 1u);
  // The line opens with its clef and time signature: the trill starts just
  // before the first head.
  size_t hd = ps.find(" hd");
  ASSERT_NE(hd, std::string::npos);
  size_t line_start = ps.rfind('\n', hd) + 1;
  double first_head = std::stod(ps.substr(line_start, hd - line_start));
  EXPECT_LT(x0[0], first_head);
  EXPECT_GT(x0[0], first_head - 16);
  renders_cleanly();
}

TEST_F(Engraved, DynamicsOfAStaffShareOneLevel) {
  engrave(std::string(head) + "!p!c2 !f!c'2 !mf!C2 !ff!g2|]\n");
  std::vector<double> y = operands("pf", 1);
  ASSERT_EQ(y.size(), 4u);
  for (double v : y) EXPECT_EQ(v, y[0]);
  renders_cleanly();
}

// Over lyrics the marks go above the staff; their letters hang 5 below the
// baseline and must not touch the heads (3.2 above and below their centre).
TEST_F(Engraved, DynamicsAboveTheStaffClearTheHeadsUnderThem) {
  engrave(std::string(head) + "!mf!g4 !p!f4|!f!e'4 g4|]\nw:a b c d\n");
  std::vector<double> mark = operands("pf", 1);
  ASSERT_EQ(mark.size(), 3u);
  double highest = -1e9;
  std::istringstream in(ps);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double x, y;
    std::string proc;
    if (words >> x >> y >> proc && (proc == "hd" || proc == "Hd")) highest = std::max(highest, y);
  }
  ASSERT_GT(highest, -1e9);
  for (double y : mark) EXPECT_GT(y - 5, highest + 3.2) << ps;
  renders_cleanly();
}

TEST_F(Engraved, EveryLineAfterTheFirstMeasureStartsWithItsNumber) {
  std::string body;
  for (int i = 0; i < 40; ++i) body += "cdef gabc|";
  engrave(std::string(head) + body + "]\n");
  std::vector<int> n = measure_numbers();
  ASSERT_GE(n.size(), 3u);
  for (size_t i = 1; i < n.size(); ++i) EXPECT_GT(n[i], n[i - 1]);
  EXPECT_GT(n[0], 2);
  EXPECT_LT(n.back(), 41);
  renders_cleanly();
}

TEST_F(Engraved, HostileTextsAndDefinitionsStayHarmless) {
  // The table filled up to its last entry, a hairpin start there; a bar with
  // the end of a pair before any note.
  std::string decos;
  for (int i = deco_builtin + 1; i < deco_entries - 1; ++i) decos += "%%deco d" + std::to_string(i) + " 3 - 5 0 0\n";
  engrave("X:1\nT:Hostile\n" + decos + "%%deco last 7 - 10 0 0\n%%scale 5\nM:4/4\nL:1/4\nK:C\n" +
          "!crescendo)!|\"^)(\\\\\x01 and a long annotation running far past the end of the staff\"c !last!d "
          "!d100!e f|]\n");
  EXPECT_TRUE(cap.all().empty()) << cap.all().front();
  renders_cleanly();
  EXPECT_EQ(ps.find('\x01'), std::string::npos);
}

// An engraving in the default format, and the source of hand-built symbols.
struct RoomEnv {
  EngraverRun run;
  Engraving e{run};
  AbcSymbol src;
  RoomEnv() { default_format(run.format, run.fonts, e.msg); }
};

// Quarter notes with heads' room, linked in one voice and in time.
template <size_t N>
void chain_notes(LayoutSymbol (&s)[N], NoteData (&nd)[N], AbcSymbol& src) {
  for (size_t i = 0; i < N; ++i) {
    s[i].type = LayoutType::note;
    s[i].source = &src;
    s[i].note = &nd[i];
    s[i].duration = 384;
    s[i].width_left = s[i].width_right = 4.5f;
    s[i].space_left = s[i].space_right = 4;
    if (i > 0) {
      s[i].voice_prev = s[i].time_prev = &s[i - 1];
      s[i - 1].voice_next = s[i - 1].time_next = &s[i];
    }
  }
}

// The room a slide and an arpeggio need, and chord texts that meet (unboxed).
TEST(DecorationRoom, HeadMarksAndNeighbouringTexts) {
  RoomEnv env;
  env.run.format.gchordbox = 0;
  Engraving& e = env.e;
  AbcSymbol& src = env.src;
  NoteData nd[4];
  LayoutSymbol s[4];
  chain_notes(s, nd, src);
  nd[0].deco = {1, {'J'}};  // a slide
  nd[1].deco = {1, {static_cast<int8_t>(e.parser.decoration_index("arpeggio") - 128)}};
  s[2].gchord = "Am7";
  s[3].gchord = "E";
  add_decoration_room(e, &s[0]);
  EXPECT_EQ(s[0].width_left, 4.5f + 7);
  EXPECT_EQ(s[1].width_left, 4.5f + 10);
  EXPECT_EQ(s[2].width_left, 4.5f);  // nothing written before it
  EXPECT_GT(s[2].width_right, 20);
  EXPECT_EQ(s[2].space_right, s[2].width_right);
  EXPECT_EQ(s[3].width_left, 4.5f);  // a short name fits the note's own room
  EXPECT_EQ(s[3].width_right, 4.5f);
}

// A boxed chord name's room holds its frame: 2.3 more on the left and 4.3
// on the right than the name alone; a marked annotation is not boxed.
TEST(DecorationRoom, ABoxedChordNameCountsItsFrame) {
  struct Room {
    float left, right;
  };
  auto rooms = [](bool box, const char* first, const char* second) {
    RoomEnv env;
    env.run.format.gchordbox = box;
    NoteData nd[2];
    LayoutSymbol s[2];
    chain_notes(s, nd, env.src);
    s[0].gchord = first;
    s[1].gchord = second;
    add_decoration_room(env.e, &s[0]);
    return std::pair<Room, Room>{{s[0].width_left, s[0].width_right}, {s[1].width_left, s[1].width_right}};
  };
  auto [plain_a, plain_b] = rooms(false, "Cmaj7", "Gsus4");
  auto [boxed_a, boxed_b] = rooms(true, "Cmaj7", "Gsus4");
  EXPECT_FLOAT_EQ(boxed_a.right, plain_a.right + 4.3f);
  EXPECT_FLOAT_EQ(boxed_b.left, plain_b.left + 2.3f);
  auto [marked_a, marked_b] = rooms(true, "^Cmaj7", "^Gsus4");
  EXPECT_FLOAT_EQ(marked_a.right, plain_a.right);
  EXPECT_FLOAT_EQ(marked_b.left, plain_b.left);
}

// A note after a grace group stands close to it; a left text of the note
// reaching past the group widens the group's left room to the text's reach.
TEST(DecorationRoom, ANoteAfterAGraceGroupStandsCloseAndItsTextFits) {
  const char* texts[] = {nullptr, "<x", "<Fine al segno"};
  for (const char* text : texts) {
    RoomEnv env;
    NoteData nd[3];
    LayoutSymbol s[3];
    chain_notes(s, nd, env.src);
    s[1].type = LayoutType::grace;
    s[1].note = nullptr;
    s[1].duration = 0;
    s[1].width_left = 14.4f;
    s[1].width_right = 12;
    s[1].space_left = s[1].space_right = 0;
    if (text) {
      s[0].gchord = "<Da capo";
      s[2].gchord = text;
    }
    add_decoration_room(env.e, &s[0]);
    SCOPED_TRACE(text ? text : "none");
    EXPECT_EQ(s[2].width_left, 0);
    EXPECT_EQ(s[2].space_left, 0);
    TextMeasure width{env.run.format.gchordfont, env.run.format.encoding};
    float reach = text ? width(text) - width("<") + 4.5f : 0;
    EXPECT_FLOAT_EQ(s[1].width_left, std::max(14.4f, reach - 12));
    EXPECT_EQ(s[0].width_left, 4.5f);  // after no grace group
  }
  RoomEnv env;
  TextMeasure width{env.run.format.gchordfont, env.run.format.encoding};
  EXPECT_GT(width("<Fine al segno") - width("<") + 4.5f - 12, 14.4f + 10);  // the long one grows
}

}  // namespace

// A staff system with every piece this drawing writes, rendered by
// Ghostscript: no error, nothing left on the stack, ink on the page.
// staff-system.png in the build folder is for people to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engraver/abc_fields.h"
#include "engraver/decorations_place.h"
#include "engraver/draw_staves.h"
#include "engraver/messages.h"
#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"
#include "tests/engraver/msg_capture.h"
#include "tests/engraver/prologue/gallery.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The system's music, y relative to the system origin.
std::string system_music() {
  MsgCapture cap;
  Messages msg;
  StaffSystem sys;
  sys.width = 480;
  // The top staff is at the origin and the others lie below it, in the order the drawing functions
  // expect.
  for (float y : {0.0f, -70.0f, -140.0f}) {
    SystemStaff s;
    s.y = y;
    sys.staves.push_back(s);
  }
  // The bracket joins the first two staves and the brace the last two, so the middle staff ends
  // one group and starts the other. Its bar stop also cuts the bar lines below it.
  sys.staves[0].flags = sf_bracket_start;
  sys.staves[1].flags = sf_brace_start | sf_bar_stop | sf_bracket_end;
  sys.staves[2].flags = sf_brace_end;
  std::string out = "10 F0\n";
  std::vector<std::string> names = {"Flute", "Piano\\nright", "left (x)"};
  draw_staff_lines(out, sys, names, 60, 10, "");
  // Treble is the default clef, so only the other two need their fields set.
  ClefData treble, bass;
  bass.type = ClefType::bass;
  bass.line = 4;
  ClefData alto;
  alto.type = ClefType::c_clef;
  alto.line = 3;
  // The raised octave brings the octave mark into the picture.
  alto.octave = 1;
  draw_clef(out, 8, sys.staves[0].y, treble, false, msg);
  draw_clef(out, 8, sys.staves[1].y, alto, false, msg);
  draw_clef(out, 8, sys.staves[2].y, bass, false, msg);
  KeyData none, three, two_flats;
  three.sharps = 3;
  two_flats.sharps = -2;
  for (size_t i = 0; i < sys.staves.size(); ++i)
    draw_key_signature(out, 24, sys.staves[i].y, i == 0 ? treble : i == 1 ? alto : bass, none, three);
  MeterData m;
  read_meter("6/8", m);
  draw_time_signature(out, sys, 50, 0, m);
  // Together these codes draw thin, thick, dashed and dotted parts. At 40 apart from x 90 the last
  // one is at 330, before the staff break at 360.
  const int codes[] = {bar_thin, bar_thin << 4 | bar_dots, bar_dots << 4 | bar_thin, bar_dots << 4 | bar_dots,
                       bar_thin << 4 | bar_close, bar_dots, bar_thin << 4 | bar_thin};
  float x = 90;
  for (int c : codes) {
    draw_bar(out, sys, x, c);
    x += 40;
  }
  // Going from three sharps to two flats writes naturals as well as flats.
  draw_key_signature(out, 95, sys.staves[0].y, treble, three, two_flats);
  read_meter("C|", m);
  draw_time_signature(out, sys, 130, 0, m);
  ps_append(out, "(4) 250.0 %.1f mrest\n", sys.staves[0].y);
  ps_append(out, "250.0 %.1f mrep\n", sys.staves[1].y);
  ps_append(out, "250.0 %.1f mrep2\n", sys.staves[2].y);
  draw_grace_slur(out, {300, 15, true, 320, 6, false}, sys.staves[0].y);
  draw_staff_break(out, sys, 360, 380, 20);
  // The last syllable has a hyphen but no successor, so its hyphens run on towards the line end.
  std::vector<LyricItem> words = {{LyricKind::syllable, 100, "Sing", true, 20, 0, 10},
                                  {LyricKind::syllable, 200, "ing", false, 15, 0, 10},
                                  {LyricKind::extender, 260, "", false, 0, 0, 10},
                                  {LyricKind::silence, 300, "", false, 0, 0, 10},
                                  {LyricKind::syllable, 420, "(end)", true, 25, 0, 10}};
  draw_lyric_line(out, words, sys.staves[2].y - 20, sys.width, {2.5f, 5});

  DecoTable t;
  float dx = 20;
  // Entry 0 is left out; numbering starts at 1.
  for (int d = 1; d <= deco_builtin; ++d) {
    const DecoDef& def = t.entry(d);
    // Entries without a PostScript function are skipped and take no space, since dx moves only
    // after a drawn one.
    if (def.function == no_ps_function) continue;
    DecoPlacement p;
    p.deco = static_cast<uint8_t>(d);
    p.x = dx;
    p.y = 40;
    p.text = t.text(d);
    if (def.kind == DecoKind::dynamic) p.text = def.name;
    // These kinds are drawn with a length or height, which is passed as the value. The end of a
    // crescendo gets a negative one.
    p.has_value = def.kind == DecoKind::hairpin || def.kind == DecoKind::long_trill ||
                  def.kind == DecoKind::arpeggio;
    p.value = d == deco_crescendo_end ? -20 : 20;
    p.inverted = d == deco_inverted_fermata;
    write_placement(out, t, p, sys.staves[0].y + 20);
    dx += 8;
  }

  TempoData tempo;
  tempo.before = "Lento";
  tempo.beats[0] = 576;
  tempo.beats[1] = 96;
  tempo.bpm = 50;
  tempo.after = "(ca.)";
  out += "12 F0\n";
  write_tempo(out, 10, -70, tempo, 384, 12, msg);
  write_part(out, 300, -70, 0, "P:B", true);

  OutBuffer buf;
  // A fixed width of 6 for each byte keeps the layout free of real font metrics.
  ChordFont f{12, 1, [](std::string_view s) { return 6.0f * static_cast<float>(s.size()); }};
  SkyCell c{200, 0, 26, -2};
  buf.commit("12 F0\n");
  // The lines are a plain chord symbol and then one annotation for each ABC placement sign: above,
  // left, right, below and free position. The last text has unbalanced parentheses and a
  // backslash, which must be escaped to keep the PostScript string closed.
  write_chord_texts(buf, c, {200, 10, 30, 0, 1}, "Am7\n^pizz.\n<(\n>)\n_dolce\n@-5,40 x)(\\", f, true, msg);
  Bracket b = bracket_shape(140, "|", nullptr, true, true, sys.width);
  write_bracket(buf, b, "1.", 0, 50);
  write_line_measure_number(buf, 12, true);
  buf.commit("\n");
  std::vector<float> ys = {0, -70, -140};
  // The staff offsets are set before the text is taken; the test then checks that no byte of value
  // 1 is left in it.
  buf.fix_staff_offsets(ys);
  out += buf.text();
  return out;
}

TEST(SystemRender, GhostscriptDrawsTheWholeSystem) {
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  fs::path dir = fs::path(::testing::TempDir()) / ("engrave_system_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The operand count is taken before showpage, so leftovers are reported on standard output,
  // where the test looks for them.
  std::string body = "%%Page: 1 1\ngsave 80 600 T /LF{0 -12 RM}! 0 setgray\n" + system_music() +
                     "grestore count 0 ne{(STACK )print count = clear}if showpage\n";
  // A coordinate that went wrong in the arithmetic would be printed as "nan".
  EXPECT_EQ(body.find("nan"), std::string::npos);
  EXPECT_EQ(body.find('\x01'), std::string::npos);
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // Ghostscript opens it.
  std::ofstream(dir / "in.ps", std::ios::binary) << prologue_document(body);
  // The picture lies outside dir and so survives the cleanup.
  std::string png = std::string(LIRN_BIN_DIR) + "/../staff-system.png";
  // Every run overwrites gs.out and gs.err, so the results of one device must be checked before
  // the next one starts.
  auto gs = [&](const std::string& device, const std::string& out) {
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -r100 -o '" + out +
                      "' '" + (dir / "in.ps").string() + "' >'" + (dir / "gs.out").string() + "' 2>'" +
                      (dir / "gs.err").string() + "'";
    return std::system(cmd.c_str());
  };
  EXPECT_EQ(gs("png16m", png), 0) << slurp(dir / "gs.err") << slurp(dir / "gs.out");
  EXPECT_EQ(slurp(dir / "gs.err"), "");
  EXPECT_EQ(slurp(dir / "gs.out"), "");  // no STACK report
  EXPECT_EQ(gs("bbox", "/dev/null"), 0);
  // bbox writes its box on stderr: the ink stays on the page, left of the margin for names.
  std::string box = slurp(dir / "gs.err");
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // In a scanf format "%%" matches one percent sign, so four of them match the two that open the
  // line.
  ASSERT_EQ(std::sscanf(box.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << box;
  // The box is in points whatever the resolution.
  EXPECT_GE(x0, 20);
  EXPECT_LE(x1, 592);
  EXPECT_GE(y0, 300);
  EXPECT_LE(y1, 720);
  // Setting LIRN_KEEP to any value keeps the PostScript file and the logs for a closer look.
  if (!std::getenv("LIRN_KEEP")) fs::remove_all(dir);
}

}  // namespace

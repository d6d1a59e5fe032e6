// Every drawing procedure rendered by Ghostscript on its own page: no error,
// nothing left on the stack, ink inside the entry's box.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engraver/prologue.h"
#include "tests/engraver/prologue/gallery.h"
#include "tests/engraver/render/gray_image.h"

namespace {

namespace fs = std::filesystem;

// The shell's status is 0 when gs starts and exits cleanly; a missing program gives a nonzero one.
bool have_gs() { return std::system("gs --version >/dev/null 2>&1") == 0; }

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The origin sits in the middle of the page, so ink up to 100 points away on any side still shows.
constexpr int page_pt = 200, origin_pt = 100, dpi = 144;
// 144 / 72 gives 2 pixels per point, so a page of 200 points is 400 pixels wide.
constexpr double px_per_pt = dpi / 72.0;

// The bounds start inside out so that the first dark pixel sets all four. They mean nothing while
// count is 0.
struct Ink {
  int count = 0;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;  // points from the origin
};

Ink ink_of(const Gray& g) {
  Ink k;
  for (int r = 0; r < g.h; ++r)
    for (int c = 0; c < g.w; ++c) {
      // Without the cast a white byte of 255 would be -1 where char is signed, and would count as
      // ink.
      if (static_cast<unsigned char>(g.px[static_cast<size_t>(r * g.w + c)]) >= 128) continue;
      ++k.count;
      // Pixel centres are measured, and rows are flipped because the image runs down while
      // PostScript's y runs up. In a 400 pixel image, column 200 and row 199 give x = 200.5 / 2 -
      // 100 = 0.25 and y = 200.5 / 2 - 100 = 0.25.
      double x = (c + 0.5) / px_per_pt - origin_pt;
      double y = (g.h - r - 0.5) / px_per_pt - origin_pt;
      k.x0 = std::min(k.x0, x);
      k.x1 = std::max(k.x1, x);
      k.y0 = std::min(k.y0, y);
      k.y1 = std::max(k.y1, y);
    }
  return k;
}

struct Gallery : ::testing::Test {
  // The process id keeps test processes running side by side out of each other's files.
  fs::path dir = fs::path(::testing::TempDir()) / ("engrave_gallery_" + std::to_string(::getpid()));
  void SetUp() override {
    // Skipping here also keeps the test body from running. TearDown still runs, and removing a
    // folder that was never made does no harm.
    if (!have_gs()) GTEST_SKIP() << "gs not installed";
    fs::create_directories(dir);
  }
  void TearDown() override { if (!std::getenv("LIRN_KEEP")) fs::remove_all(dir); }

  // Runs gs on ps with the given device and output; returns the exit status.
  int run_gs(const std::string& ps, const std::string& device, const std::string& out,
             std::string& stdout_text, std::string& stderr_text, const std::string& extra = "") {
    fs::path src = dir / "in.ps";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before gs opens it.
    std::ofstream(src, std::ios::binary) << ps;
    std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE " + extra + " -sDEVICE=" + device +
                      " -o '" + out + "' '" + src.string() + "' >'" + (dir / "gs.out").string() +
                      "' 2>'" + (dir / "gs.err").string() + "'";
    int st = std::system(cmd.c_str());
    stdout_text = slurp(dir / "gs.out");
    stderr_text = slurp(dir / "gs.err");
    // system returns a wait status, not an exit code. A shell that did not exit normally gives -1,
    // which no test takes for success.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }


  // Each entry on a page of its own, after lead-in; the pages' grey images.
  std::vector<Gray> render_pages(const std::string& lead_in) {
    std::string body;
    int n = 0;
    for (const GalleryEntry& e : gallery) {
      ++n;
      body += "%%Page: " + std::to_string(n) + " " + std::to_string(n) + "\n";
      // The lead-in runs after the translation, so its coordinates count from the entry's origin
      // too. grestore leaves the operand stack alone, so count sees what the entry left there;
      // clear then keeps one entry's leftovers from being reported again on later pages.
      body += "gsave " + std::to_string(origin_pt) + " " + std::to_string(origin_pt) + " T " + lead_in +
              gallery_call(e) + "grestore count 0 ne{(STACK " + e.name +
              " )print count = clear}if showpage\n";
    }
    std::string out, err;
    // The fixed page size keeps the images at 400 by 400 pixels, which the conversion in ink_of
    // relies on.
    std::string size = "-dDEVICEWIDTHPOINTS=" + std::to_string(page_pt) +
                       " -dDEVICEHEIGHTPOINTS=" + std::to_string(page_pt) + " -dFIXEDMEDIA -r" +
                       std::to_string(dpi);
    int st = run_gs(prologue_document(body), "pgmraw", (dir / "g%03d.pgm").string(), out, err, size);
    EXPECT_EQ(st, 0) << err << out;
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");  // no STACK report
    std::vector<Gray> pages;
    for (size_t i = 0; i < gallery.size(); ++i) {
      char name[32];
      // gs numbers its output pages from 1, so entry 0 is in g001.pgm.
      std::snprintf(name, sizeof name, "g%03zu.pgm", i + 1);
      // A page that was not written is read as an empty image and still takes its place, so
      // pages[i] belongs to gallery[i]. The tests check the width before using one.
      pages.push_back(read_pgm((dir / name).string()));
    }
    return pages;
  }
};

// This is one and a half pixels. Pixel centres lie at odd quarters of a point, so for a box edge
// at 0 the centres at -0.25 and -0.75 pass and -1.25 fails.
constexpr double slack = 0.75;

TEST_F(Gallery, EveryProcedureDrawsInsideItsBoxAndLeavesAnEmptyStack) {
  std::vector<Gray> pages = render_pages("");
  for (size_t i = 0; i < gallery.size(); ++i) {
    const GalleryEntry& e = gallery[i];
    const Gray& g = pages[i];
    ASSERT_GT(g.w, 0) << e.name;
    Ink k = ink_of(g);
    EXPECT_GT(k.count, 4) << e.name << " draws nothing";
    // With no ink the bounds are still 1e9 and -1e9, which would pass as inside any box.
    if (k.count == 0) continue;
    bool inside = k.x0 >= e.x0 - slack && k.y0 >= e.y0 - slack && k.x1 <= e.x1 + slack &&
                  k.y1 <= e.y1 + slack;
    EXPECT_TRUE(inside) << e.name << " (" << e.call << ") inks " << k.x0 << " " << k.y0 << " "
                        << k.x1 << " " << k.y1 << ", box " << e.x0 << " " << e.y0 << " "
                        << e.x1 << " " << e.y1;
  }
}

// A tempo text before a drawing leaves its end as the current point; no
// procedure draws a line from there.
TEST_F(Gallery, NoProcedureJoinsTheTextBeforeIt) {
  constexpr double tx0 = -96, ty0 = -97, tx1 = -20, ty1 = -82;  // the text's ink
  std::vector<Gray> pages = render_pages("-95 -94 M (Allegro q) show ");
  for (size_t i = 0; i < gallery.size(); ++i) {
    const GalleryEntry& e = gallery[i];
    const Gray& g = pages[i];
    ASSERT_GT(g.w, 0) << e.name;
    int stray = 0;
    // Pixels are judged one by one, since the text's ink would stretch the single rectangle ink_of
    // returns far beyond the entry's box.
    for (int r = 0; r < g.h; ++r)
      for (int c = 0; c < g.w; ++c) {
        if (static_cast<unsigned char>(g.px[static_cast<size_t>(r * g.w + c)]) >= 128) continue;
        double x = (c + 0.5) / px_per_pt - origin_pt;
        double y = (g.h - r - 0.5) / px_per_pt - origin_pt;
        bool in_box = x >= e.x0 - slack && x <= e.x1 + slack && y >= e.y0 - slack && y <= e.y1 + slack;
        bool in_text = x >= tx0 && x <= tx1 && y >= ty0 && y <= ty1;
        if (!in_box && !in_text) ++stray;
      }
    EXPECT_EQ(stray, 0) << e.name << " (" << e.call << ") inks between the text and itself";
  }
}

// Procedures that show text in a font of their own give the page's font back.
TEST_F(Gallery, OwnFontsDoNotLeakIntoTheText) {
  // The entries share one page, each after a fresh F0 font. ne compares font dictionaries by
  // identity, so another font dictionary of the same look counts as a change.
  std::string body = "%%Page: 1 1\n";
  for (const GalleryEntry& e : gallery)
    body += std::string("12 F0 /pagefont currentfont def ") + gallery_call(e) +
            "currentfont pagefont ne{(FONT " + e.name + "\n)print}if clear\n";
  body += "showpage\n";
  std::string out, err;
  // The nullpage device draws nothing; the messages the PostScript prints are the result.
  EXPECT_EQ(run_gs(prologue_document(body), "nullpage", "/dev/null", out, err), 0) << err;
  EXPECT_EQ(out, "");
}

// The y (from the page's top) of the span holding character c in txtwrite's XML.
double span_y_of(const std::string& xml, char c) {
  // Finds the first such character, then searches back to the span that opened before it. The 12
  // added below is the length of the span's opening text up to its first number. A missing
  // character or span gives -1.
  size_t at = xml.find(std::string(" c=\"") + c + "\"");
  if (at == std::string::npos) return -1;
  size_t span = xml.rfind("<span bbox=\"", at);
  if (span == std::string::npos) return -1;
  double x0 = 0, y0 = 0;
  std::sscanf(xml.c_str() + span + 12, "%lf %lf", &x0, &y0);
  return y0;
}

TEST_F(Gallery, TimeSignatureHasItsTopNumberAbove) {
  // Two different digits let span_y_of tell the numbers apart.
  std::string body = "%%Page: 1 1\n(6) (8) 100 100 tsig showpage\n";
  std::string xml = (dir / "tsig.xml").string(), out, err;
  ASSERT_EQ(run_gs(prologue_document(body), "txtwrite", xml, out, err, "-dTextFormat=0"), 0) << err;
  std::string text = slurp(xml);
  double top = span_y_of(text, '6'), bottom = span_y_of(text, '8');
  ASSERT_GE(top, 0) << text;
  ASSERT_GE(bottom, 0) << text;
  EXPECT_LT(top, bottom);  // nearer the page's top
}

// The names the drawing of notes, decorations, slurs, staves and texts writes
// into the pages.
const char* const emitted_names[] = {
    "xymove", "cshow", "lshow", "show", "showb", "wln", "whf", "gcshow", "box", "bnum", "sep0",
    "P1", "P2", "tclef", "stclef", "bclef", "sbclef", "cclef", "scclef", "pclef", "spclef",
    "octu", "octl", "hd", "Hd", "HD", "HDD", "breve", "longa", "su", "sd", "sfu", "sfd", "sfs",
    "dt", "hl", "hl1", "bm", "ghd", "gu", "gd", "sgu", "sgd", "sgs", "ga", "ghl", "gsl", "gsh",
    "gnt", "gft", "gdsh", "gdft", "SL", "sh0", "ft0", "nt0", "dsh0", "dft0", "sh", "ft", "nt",
    "dsh", "dft", "r00", "r0", "r1", "r2", "r4", "r8", "r16", "r32", "r64", "mrest", "mrep",
    "mrep2", "stc", "emb", "sld", "grm", "umrd", "lmrd", "hld", "trl", "upb", "dnb", "cpu", "fng",
    "dacs", "pf", "sfz", "thumb", "coda", "sgno", "brth", "cresc", "dim", "dplus", "accent", "turn",
    "turnx", "lphr", "mphr", "sphr", "arp", "ltr", "wedge", "opend", "snap", "bar", "dabar",
    "thbar", "rdots", "csig", "ctsig", "tsig", "stsig", "staff", "brace", "bracket", "hbr",
    "repbra", "dlw", "M", "RM", "RL", "RC", "T", "F0", "mkfontext", "tw_head", "tw_under",
    "tw_over", "tw_0", "tw_1", "tw_2", "tw_p", "tw_pp"};

TEST_F(Gallery, EveryNameThePagesCallIsDefined) {
  std::string body;
  for (const char* n : emitted_names)
    body += std::string("/") + n + " where{pop}{(MISSING " + n + "\n)print}ifelse\n";
  std::string out, err;
  int st = run_gs(prologue_document(body), "nullpage", "/dev/null", out, err);
  EXPECT_EQ(st, 0) << err;
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  // The second half ties the list to the gallery: a name added to emitted_names needs an entry
  // there as well, unless it is one of the base names below.
  std::set<std::string> shown;
  for (const GalleryEntry& e : gallery) shown.insert(e.name);
  for (const char* n : emitted_names) {
    std::string s = n;
    bool base = s == "show" || s == "dlw" || s == "M" || s == "RM" || s == "RL" || s == "RC" ||
                s == "T" || s == "F0" || s == "mkfontext";
    EXPECT_TRUE(base || shown.count(s)) << s << " has no gallery entry";
  }
}

// All glyphs on one page, for people to look at: engraver-glyphs.png in the
// build folder.
TEST_F(Gallery, MontageForReview) {
  constexpr int cols = 10, cell_w = 72, cell_h = 100;
  // Rounds up, so 101 entries take 11 rows.
  int rows = static_cast<int>((gallery.size() + cols - 1) / cols);
  int w = cols * cell_w, h = rows * cell_h;
  std::string body = "%%Page: 1 1\n";
  for (size_t i = 0; i < gallery.size(); ++i) {
    int cx = static_cast<int>(i % cols) * cell_w + 22;
    // Row 0 goes at the top: with three rows h is 300, so entry 0 has its origin at y = 250 and
    // entry 10 at y = 150.
    int cy = h - static_cast<int>(i / cols + 1) * cell_h + 50;
    // The inner gsave confines the grey to the staff behind the glyph, which is then drawn in the
    // page's own colour.
    body += "gsave " + std::to_string(cx) + " " + std::to_string(cy) + " T " +
            "gsave 0.75 setgray 64 -18 0 staff grestore " + gallery_call(gallery[i]) +
            "grestore gsave /Helvetica 7 selectfont " + std::to_string(cx - 18) + " " +
            std::to_string(cy - 40) + " M (" + gallery[i].name + ") show grestore clear\n";
  }
  body += "showpage\n";
  // Written outside dir, so TearDown does not delete it.
  std::string png = std::string(LIRN_BIN_DIR) + "/../engraver-glyphs.png";
  std::string out, err;
  std::string size = "-dDEVICEWIDTHPOINTS=" + std::to_string(w) + " -dDEVICEHEIGHTPOINTS=" +
                     std::to_string(h) + " -dFIXEDMEDIA -r150";
  int st = run_gs(prologue_document(body), "png16m", png, out, err, size);
  EXPECT_EQ(st, 0) << err;
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fs::exists(png));
}

}  // namespace

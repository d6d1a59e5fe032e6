// lirn's "save as postscript..." of the example song and of a long generated
// score: the pages render cleanly and are kept under build/sheet-pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <string>

#include "tests/engraver/export/lirn_export.h"
#include "tests/engraver/export/page_check.h"
#include "tests/support/capture.h"

namespace {

const std::string pages_dir = LIRN_PAGES_DIR;
const std::string examples = std::string(LIRN_SOURCE_DIR) + "/examples/";

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

struct SheetMusicExport : ::testing::Test {
  MessageCapture msgs;
  LirnExport lirn;
  // Exports to pages_dir/<stem>.ps and checks the pages; the count of staff
  // line sets on each page.
  std::vector<int> export_pages(const std::string& stem) {
    std::string ps = pages_dir + "/" + stem + ".ps";
    std::filesystem::create_directories(pages_dir);
    EXPECT_TRUE(lirn.save(ps)) << joined(msgs.copy());
    EXPECT_EQ(lirn.result, "postscript file created");
    SheetPages p = check_pages(ps, pages_dir, stem);
    EXPECT_EQ(page_faults(p), std::vector<std::string>{});
    return p.staves;
  }
};

TEST_F(SheetMusicExport, TheExampleSong) {
  ASSERT_TRUE(lirn.load_song(examples + "waltz.sco", examples + "waltz.scr")) << joined(msgs.copy());
  std::vector<int> staves = export_pages("waltz");
  // Four voices of 16 measures of 3/4: one page of whole systems of four staves.
  ASSERT_EQ(staves.size(), 1u);
  EXPECT_GE(staves[0], 8);
  EXPECT_EQ(staves[0] % 4, 0);
  EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
  std::string text = read_file(pages_dir + "/waltz.ps");
  EXPECT_NE(text.find("(waltz)"), std::string::npos);     // the title
  EXPECT_NE(text.find("(3) (4) "), std::string::npos);    // 3/4 time
}

// The script's out-par settings reach the export: key, transposition,
// rehearsal marks.
TEST_F(SheetMusicExport, TheScriptsOutParSettings) {
  ASSERT_TRUE(lirn.load_song(examples + "waltz.sco", examples + "waltz.scr"));
  std::string script = read_file(examples + "waltz.scr") + "out-par key:D transp-0:2,0,0,0,0,0 annotate:1,3\n";
  ASSERT_TRUE(lirn.app.run_script(script.c_str())) << joined(msgs.copy());
  std::string abc = pages_dir + "/waltz-out-par.abc";
  std::filesystem::create_directories(pages_dir);
  ASSERT_TRUE(lirn.save(abc));
  std::string text = read_file(abc);
  EXPECT_NE(text.find("\nK:D\n"), std::string::npos) << text;
  EXPECT_NE(text.find("V:black0\n[K:E]"), std::string::npos) << text;  // black, two semitones up
  EXPECT_NE(text.find("V:red0\n[K:D]"), std::string::npos) << text;
  EXPECT_NE(text.find("|\"^A\""), std::string::npos) << text;
  EXPECT_NE(text.find("|\"^B\""), std::string::npos) << text;
  EXPECT_EQ(export_pages("waltz-out-par").size(), 1u);
}

// A header file named by the script opens the document in place of the
// writer's own header.
TEST_F(SheetMusicExport, TheScriptsHeaderFile) {
  TempDir tmp;
  std::string header = tmp.file("h.abc");
  // The scale inside the tune: format lines before it would stay for the
  // engraver's later exports in this process.
  write_file(header, "X:1\nT:From the header\n%%scale 0.8\nM:3/4\nL:1/16\nK:C\n");
  ASSERT_TRUE(lirn.load_song(examples + "waltz.sco", examples + "waltz.scr"));
  std::string script = read_file(examples + "waltz.scr") + "out-par header:" + header + "\n";
  ASSERT_TRUE(lirn.app.run_script(script.c_str())) << joined(msgs.copy());
  EXPECT_EQ(export_pages("waltz-header").size(), 1u);
  std::string ps = read_file(pages_dir + "/waltz-header.ps");
  EXPECT_NE(ps.find("(From the header)"), std::string::npos);
  EXPECT_NE(ps.find("0.80000 dup scale"), std::string::npos);
}

TEST_F(SheetMusicExport, RehearsalMarksShowOnThePage) {
  ASSERT_TRUE(lirn.load_song(examples + "waltz.sco", examples + "waltz.scr"));
  std::string script = read_file(examples + "waltz.scr") + "out-par annotate:1,3\n";
  ASSERT_TRUE(lirn.app.run_script(script.c_str()));
  EXPECT_EQ(export_pages("waltz-marks").size(), 1u);
  std::string ps = read_file(pages_dir + "/waltz-marks.ps");
  EXPECT_NE(ps.find("(A)"), std::string::npos);
  EXPECT_NE(ps.find("(B)"), std::string::npos);
}

TEST_F(SheetMusicExport, SystemsStartWithBracketNamesAndMeasureNumbers) {
  lirn.four_voices(32);
  std::vector<int> staves = export_pages("system-starts");
  int systems = std::accumulate(staves.begin(), staves.end(), 0) / 4;
  ASSERT_GE(systems, 2);
  std::string ps = read_file(pages_dir + "/system-starts.ps");
  int brackets = 0;
  for (size_t at = ps.find(" bracket\n"); at != std::string::npos; at = ps.find(" bracket\n", at + 1)) ++brackets;
  EXPECT_EQ(brackets, systems);
  EXPECT_NE(ps.find("(black-0) cshow"), std::string::npos);  // full names on the first system
  int previous = 1, numbers = 0;
  for (size_t at = ps.find(" M ("); at != std::string::npos; at = ps.find(" M (", at + 1)) {
    size_t end = ps.find(") show", at);
    std::string n = ps.substr(at + 4, end == std::string::npos ? 0 : end - at - 4);
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) continue;
    EXPECT_GT(std::stoi(n), previous);
    previous = std::stoi(n);
    ++numbers;
  }
  EXPECT_EQ(numbers, systems - 1);
}

// Pages of systems of per_system staves are full but the last: the count of
// systems on each page.
std::vector<int> full_pages(const std::vector<int>& staves, int per_system) {
  std::vector<int> systems;
  for (int n : staves) {
    EXPECT_EQ(n % per_system, 0) << n;
    systems.push_back(n / per_system);
  }
  if (systems.empty()) return systems;
  int full = systems[0], all = std::accumulate(systems.begin(), systems.end(), 0);
  for (size_t i = 0; i + 1 < systems.size(); ++i) EXPECT_NEAR(systems[i], full, 1) << "page " << i + 1;
  EXPECT_LE(systems.back(), full);
  EXPECT_EQ(static_cast<int>(systems.size()), (all + full - 1) / full);
  return systems;
}

// 256 measures of four voices on four staves.
TEST_F(SheetMusicExport, FourVoicesOf256Measures) {
  lirn.four_voices(256);
  std::vector<int> systems = full_pages(export_pages("four-voices"), 4);
  ASSERT_GE(systems.size(), 2u);
  EXPECT_GE(systems[0], 4);
  EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
}

// The melody alone: many systems of one staff to a page.
TEST_F(SheetMusicExport, OneVoiceOf256Measures) {
  lirn.four_voices(256, 1);
  std::vector<int> systems = full_pages(export_pages("one-voice"), 1);
  ASSERT_GE(systems.size(), 2u);
  EXPECT_GE(systems[0], 12);
  EXPECT_EQ(msgs.copy(), std::vector<std::string>{});
}

}  // namespace

// The installed data files are what their readers accept.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score/data_dirs.h"
#include "sound/msynth_patch.h"
#include "sound/msynth_patch_file.h"
#include "sound/wave_read.h"
#include "sound/wave_samples.h"
#include "sound/wavebuf.h"
#include "tests/support/alert_capture.h"
#include "tests/support/capture.h"

namespace {

// The source tree's data, not the copies in the build tree. The last tests compare those copies
// with these files.
const std::string data = std::string(LIRN_SOURCE_DIR) + "/data";

TEST(InstalledData, PatchesLoadAndParse) {
  AlertCapture alerts;
  PatchList list;
  // The first folder does not exist, and load must still succeed, without an alert, on the patches
  // of the shared folder. These are then marked as shared.
  ASSERT_TRUE(list.load("/nonexistent-dir", {data}));
  // last is the highest index, so 3 stands for at least four patches.
  ASSERT_GE(list.last, 3);
  for (int i = 0; i <= list.last; ++i) {
    MSynthPatch p;
    EXPECT_TRUE(p.parse(0, list.entries[i].patch)) << list.entries[i].name;
    EXPECT_TRUE(list.entries[i].shared);
  }
  EXPECT_TRUE(alerts.copy().empty());
}

TEST(InstalledData, SamplesAreMono16Bit44100) {
  // Catches the alerts from here on. A sample passes when read_wave_file accepts it and no alert
  // was raised; the header fields are not compared here.
  AlertCapture alerts;
  for (const char* name : {"1-pluck.wav", "2-bell.wav", "3-drum.wav", "4-hihat.wav"}) {
    WaveBuf b;
    ASSERT_TRUE(read_wave_file((data + "/samples").c_str(), name, &b)) << name;
    EXPECT_GT(b.length(), 4000) << name;
  }
  EXPECT_TRUE(alerts.copy().empty());
}

// Each entry: a name (quoted when it holds blanks), notes 0..23 separated
// by commas, and optionally chord, scale or no.
TEST(InstalledData, ChordsAndScalesAreWellFormed) {
  std::ifstream f(data + "/chords-and-scales");
  ASSERT_TRUE(f);
  std::string line;
  int entries = 0, chords = 0, scales = 0;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string name, rest;
    if (line[0] == '"') {
      // The search starts at 1 to skip the opening quote. For "my scale" 0,2,4 scale the closing
      // quote is at 9, the name is the 8 characters from 1, and the rest begins with the blank
      // before the notes.
      size_t q = line.find('"', 1);
      ASSERT_NE(q, std::string::npos) << line;
      name = line.substr(1, q - 1);
      rest = line.substr(q + 1);
    } else {
      size_t b = line.find(' ');
      ASSERT_NE(b, std::string::npos) << line;
      name = line.substr(0, b);
      rest = line.substr(b);
    }
    EXPECT_LE(name.size(), 30u) << line;
    std::istringstream in(rest);
    // Reading stops at blanks, so the notes must be one word. "0, 4" would give the notes "0," and
    // the type "4", and fail both the count and the type check. Without a third word type stays
    // empty, which is allowed.
    std::string notes, type;
    in >> notes >> type;
    std::istringstream nl(notes);
    std::string n;
    int count = 0;
    while (std::getline(nl, n, ',')) {
      // stoi throws on an empty or non-numeric item, which gtest reports as a failure of this
      // test.
      int v = std::stoi(n);
      EXPECT_TRUE(v >= 0 && v < 24) << line;
      ++count;
    }
    EXPECT_GE(count, 2) << line;
    EXPECT_TRUE(type.empty() || type == "chord" || type == "scale" || type == "no") << line;
    // The keys window names a chord by its root and the name after the first character.
    if (type == "chord" && name.find(' ') == std::string::npos) {
      // With the root D the chord "Cm7" is shown as "Dm7", so the character replaced must be the
      // C.
      EXPECT_EQ(name[0], 'C') << line;
    }
    // The comparison adds 0 or 1. An entry with the type "no" or none counts only in entries.
    chords += type == "chord";
    scales += type == "scale";
    ++entries;
  }
  EXPECT_LE(entries, 100);
  EXPECT_GT(chords, 5);
  EXPECT_GT(scales, 5);
}

TEST(InstalledData, ManualNamesEveryScriptCommandAndMenuEntry) {
  std::ifstream f(data + "/doc/lirn-man.html");
  // If the manual cannot be opened the string stays empty, and every search below fails with its
  // word.
  std::stringstream s;
  s << f.rdbuf();
  std::string html = s.str();
  for (const char* word : {"add",
                           "take",
                           "take-nc",
                           "put",
                           "out-par",
                           "set",
                           "sample-dir",
                           "extended-syntax",
                           "exit",
                           "transp-G",
                           "annotate",
                           "nupq",
                           "midi-instr-G",
                           "midi-perc-G",
                           "single-voice",
                           "abc-header",
                           "load scorefile...",
                           "save as MIDI...",
                           "read MIDI file...",
                           "gm-map",
                           "monosynth-patches",
                           "chords-and-scales",
                           "tonescan",
                           "notemod"})
    EXPECT_NE(html.find(word), std::string::npos) << word;
  // The doctype is 15 characters long and must be the very first thing in the file.
  EXPECT_EQ(html.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(html.find("</html>"), std::string::npos);
}

}  // namespace

// The build tree is laid out as an install, so programs run from it find
// their data beside their own folder before /usr.
TEST(InstalledData, TheBuildTreeHoldsTheDataWhereTheProgramsLook) {
  char buf[PATH_MAX];
  // The paths below are compared as text, so the ".." must be resolved first. realpath also fails
  // when the folder is missing, and the assert then keeps buf from being used.
  ASSERT_NE(realpath(LIRN_BIN_DIR "/../share", buf), nullptr);
  const std::string share = buf;
  // The order is the search order: the build's own folder comes before /usr, and shared_data_dir
  // gives the first.
  ASSERT_EQ(shared_data_dirs().size(), 2u);
  EXPECT_EQ(shared_data_dirs()[0], share + "/lirn");
  EXPECT_EQ(shared_data_dirs()[1], "/usr/share/lirn");
  EXPECT_EQ(shared_data_dir(), share + "/lirn");
  EXPECT_EQ(manual_page(), share + "/doc/lirn/lirn-man.html");
  EXPECT_EQ(shared_sample_dir(), share + "/lirn/samples");
  for (const char* f : {"chords-and-scales", "monosynth-patches"})
    EXPECT_EQ(read_file(shared_data_dir() + "/" + f), read_file(data + "/" + f)) << f;
  EXPECT_EQ(read_file(manual_page()), read_file(data + "/doc/lirn-man.html"));
  SampleLists l;
  ASSERT_TRUE(l.dirs.add_dir(shared_sample_dir().c_str()));
  EXPECT_EQ(l.dirs.dirs[0].colour, SampleListColour::blue);
  ASSERT_TRUE(l.dirs.rescan());
  // Index 3 is the last of four samples, as many as the sample test above names.
  EXPECT_EQ(l.samples.last, 3);
}

// The last two names are joined by "or" without a comma, earlier ones by commas; an empty list
// gives an empty text.
TEST(InstalledData, FolderListsForMessages) {
  struct {
    std::vector<std::string> dirs;
    const char* text;
  } cases[] = {{{}, ""}, {{"a"}, "a"}, {{"a", "b"}, "a or b"}, {{"a", "b", "c"}, "a, b or c"}};
  for (const auto& c : cases) EXPECT_EQ(dirs_text(c.dirs), c.text);
}

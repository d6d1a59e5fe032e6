// The file, import/export and help commands on temporary folders, with the
// main window stood in by hooks that record what it would show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/file_cmds.h"
#include "engraver/engrave.h"
#include "midifiles/file_hooks.h"
#include "midifiles/midi_out.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/mixer.h"
#include "sound/player.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "tests/midifiles/midi_bytes.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {

// The hook lambdas below capture nothing, so what they share with the tests stands here at
// namespace scope. SetUp clears the texts and the start column for each test.
std::vector<std::string> shown;
// Owned by the fixture: SetUp makes it anew and TearDown deletes it and sets it back to null.
Score* music = nullptr;
int range_start = 0;
// Atomic because the wave export test polls it while a player thread runs.
std::atomic<bool> done_seen{false};

struct FileCmds : ModelTest {
  App a;
  MessageCapture msgs;
  TempDir dir;
  std::string old_cwd;
  void SetUp() override {
    ModelTest::SetUp();
    // With a null buffer getcwd allocates the string itself, so it has to be freed after the copy.
    // The folder is remembered because commands given a path with a folder change the working one.
    char* c = getcwd(nullptr, 0);
    old_cwd = c;
    free(c);
    shown.clear();
    range_start = 0;
    music = new Score(nullptr, music_len0, kind_music);
    a.hooks.prompt_result = [](const char* t) { shown.push_back(t); };
    // Just the music view has a score here; asking for another view gives null.
    a.hooks.view_score = [](int v) { return v == music_view_nr ? music : nullptr; };
    a.hooks.play_range = [](int, int* s, int* e) {
      *s = range_start;
      *e = 0;
    };
    a.files.ask_edit = [](const char* t) { shown.push_back(std::string("cyan: ") + t); };
    a.files.score_line = [](const char* n) { shown.push_back(std::string("score line: ") + n); };
  }
  void TearDown() override {
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder by the time dir goes away.
    if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cwd";
    delete music;
    music = nullptr;
    ModelTest::TearDown();
  }
  // Puts n one-column notes on the even columns, black and red in turn. notes(8) fills columns 0
  // to 14, so the music ends after 15 columns; the wave test counts on that. A failed ASSERT
  // leaves just this helper, not the test that called it.
  void notes(int n) {
    for (int i = 0; i < n; ++i) {
      GenNote g{};
      g.line = 20 + i % 10;
      g.col = 2 * i;
      g.dur = 1;
      g.colour = i % 2;
      g.stacc = true;
      ASSERT_TRUE(place_note(music, g));
    }
  }
  // Compares whole texts, prefix included: an edit prompt is found as "cyan: edit ...". Texts pile
  // up during a test, so this tells that something was shown, not when.
  bool showed(const std::string& s) const {
    for (const auto& x : shown)
      if (x == s) return true;
    return false;
  }
};

TEST_F(FileCmds, MidiExportOfTheMusicScore) {
  notes(8);
  std::string out = dir.file("out.mid");
  ASSERT_TRUE(midi_export_cmd(out.c_str())) << msgs.copy().size();
  std::string f = read_file(out);
  ASSERT_GT(f.size(), 14u);
  EXPECT_EQ(f.substr(0, 4), "MThd");
  // Bytes 10 and 11 of a MIDI header hold the track count, high byte first, so byte 11 is enough
  // for small counts. notes() uses two colours, which with the tempo track makes 3.
  EXPECT_EQ(f[11], 3);  // tempo track and the black and red tracks
  EXPECT_TRUE(showed("midi file created"));
  // The export borrows the player, so afterwards the task must be audio again and nothing may be
  // left playing.
  EXPECT_EQ(a.play.task.load(), task_audio);
  EXPECT_FALSE(a.play.is_playing.load());
}

TEST_F(FileCmds, MidiExportRefusesTempoZeroAndKeepsAFileOnAnEmptyScore) {
  std::string out = dir.file("out.mid");
  write_file(out, "old");
  a.tempo_setting = 0;
  EXPECT_FALSE(midi_export_cmd(out.c_str()));
  EXPECT_TRUE(msgs.has("tempo 0: nothing exported"));
  // A usable tempo again, so that the missing notes are now the reason for the refusal.
  a.tempo_setting = 11;
  EXPECT_FALSE(midi_export_cmd(out.c_str()));  // no notes
  EXPECT_TRUE(msgs.has("empty score")) << msgs.copy().size();
  // Both refusals must come before the target is opened for writing, or the old content would be
  // lost.
  EXPECT_EQ(read_file(out), "old");
  EXPECT_FALSE(midi_out().is_open());
  EXPECT_EQ(a.play.task.load(), task_audio);
}

TEST_F(FileCmds, PostscriptCommandWritesAbcForAnAbcName) {
  notes(4);
  // The four notes sit in columns 0, 2, 4 and 6, so a start at 8 would leave nothing to write.
  // Finding the black voice in the file shows that the export really went back to column 0.
  range_start = 8;
  std::string abc = dir.file("song.abc");
  ASSERT_TRUE(ps_export_cmd(abc.c_str()));
  EXPECT_TRUE(msgs.has("warning: start has been set to 0"));
  std::string t = read_file(abc);
  EXPECT_EQ(t.substr(0, 4), "X:1\n");
  EXPECT_NE(t.find("V:black0\n[K:C]"), std::string::npos) << t;  // from column 0 on
  EXPECT_TRUE(showed("abc file created"));
  // Without an engraver the PostScript name gives a message and no file.
  EXPECT_FALSE(ps_export_cmd(dir.file("song.ps").c_str()));
  EXPECT_TRUE(msgs.has("postscript: no engraver in this build (save as .abc instead)"));
  EXPECT_EQ(std::fopen(dir.file("song.ps").c_str(), "r"), nullptr);
}

TEST_F(FileCmds, PostscriptCommandEngravesSheetMusic) {
  notes(4);
  // The hook is global and outlives this test. It is set back to null before the result is
  // asserted, since a failing ASSERT returns at once and would leave the engraver in place for the
  // test that expects none.
  file_hooks.engrave_abc = engrave_abc;
  std::string ps = dir.file("song.ps");
  // An existing file has to be replaced by the new document.
  write_file(ps, "old");
  bool ok = ps_export_cmd(ps.c_str());
  file_hooks.engrave_abc = nullptr;
  ASSERT_TRUE(ok);
  EXPECT_TRUE(showed("postscript file created"));
  std::string t = read_file(ps);
  EXPECT_EQ(t.substr(0, 11), "%!PS-Adobe-");
  EXPECT_NE(t.find("%%Creator: staffset"), std::string::npos);
  // Written under a temporary name, the document still names its own file.
  EXPECT_NE(t.find("%%Title: " + ps + "\n"), std::string::npos) << t.substr(0, 200);
  EXPECT_NE(t.find("%%EOF"), std::string::npos);
  // Skipping ends the test here; the checks above have already run without Ghostscript.
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs not installed";
  std::string err = dir.file("gs.err");
  // The nullpage device interprets every page but draws nothing. Complaints go to the error file,
  // which must stay empty, because the exit status alone would not show a warning.
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + ps + "' >'" + err + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(read_file(err), "");
}

// The player thread posts 'done' through the mixer ring; the test drains it.
TEST_F(FileCmds, WaveExportRendersAt44100UnderAnotherRate) {
  notes(8);
  alloc_sound_bufs();
  unsigned frames44 = 0;
  // The order matters: the 44100 pass stores its frame count, and the 48000 pass must render
  // exactly as many.
  for (int rate : {44100, 48000}) {
    sample_rate = rate;
    set_rate_consts();
    // Without this reset the second pass would see the first one's flag and not wait at all.
    done_seen = false;
    set_uev_post([](int tag, int, int) {
      if (tag == 'done') done_seen = true;
    });
    std::string out = dir.file("out" + std::to_string(rate) + ".wav");
    ASSERT_TRUE(wave_export_cmd(out.c_str()));
    // Waits at most 1000 x 10 ms, about 10 seconds. The ring has to be drained inside the loop,
    // since the event that ends the wait comes through it.
    for (int i = 0; i < 1000 && !done_seen; ++i) {
      drain_mixer_ring();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(done_seen);
    EXPECT_TRUE(finish_play());
    set_uev_post(nullptr);
    // The file is rendered at 44100, but the program's own rate must be back afterwards.
    EXPECT_EQ(sample_rate, rate);
    std::string w = read_file(out);
    ASSERT_GT(w.size(), 44u);
    // Reads n bytes at an offset, low byte first as WAV stores them, by starting from the highest.
    // The bytes 44 AC 00 00 become 0x0000AC44, which is 44100.
    auto le = [&](size_t at, int n) {
      unsigned v = 0;
      for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(w[at + i]);
      return v;
    };
    // In the 44-byte header, offset 22 holds the channels, 24 the rate and 40 the size of the
    // sound data in bytes. A frame is two channels of two bytes, hence the division by 4 below.
    EXPECT_EQ(le(22, 2), 2u);
    EXPECT_EQ(le(24, 4), 44100u);
    // 15 columns at tempo 11 are 15 x 3 x 22050 / 11 frames, plus the release.
    unsigned frames = le(40, 4) / 4;
    // In whole numbers the bounds are 90204 and 96218 frames, so the release may add less than one
    // more column.
    EXPECT_GE(frames, 15 * 3 * 22050 / 11u) << rate;
    EXPECT_LT(frames, 16 * 3 * 22050 / 11u) << rate;
    if (rate == 44100)
      frames44 = frames;
    else
      EXPECT_EQ(frames, frames44);
    // A second opinion on the header from SoX, where it is installed. Each option prints one line:
    // rate, channels, then samples per channel.
    if (std::system("command -v soxi >/dev/null 2>&1") == 0) {
      std::string info;
      for (const char* opt : {"-r", "-c", "-s"})
        info += command_output("soxi " + std::string(opt) + " " + out);
      EXPECT_EQ(info, "44100\n2\n" + std::to_string(frames) + "\n");
    }
  }
  // The loop ends at 48000; the rate is global, so later tests need it put back together with the
  // constants derived from it.
  sample_rate = 44100;
  set_rate_consts();
}

TEST_F(FileCmds, MidiImportWritesTheTemplateThenReadsWithTheMap) {
  std::string mid = dir.file("in.mid"), map = dir.file("in.gm-map");
  // One track: program 40, then note 60 held for 96 ticks.
  Bytes f = cat(
      {smf_header(1, 96), smf_track({{0, {0xC0, 40}}, {0, {0x90, 60, 90}}, {96, {0x80, 60, 0}}})});
  write_file(mid, std::string(f.begin(), f.end()));
  // With no map beside the MIDI file, the first import writes a template and asks for it to be
  // edited. It succeeds, yet no tune is made.
  ASSERT_TRUE(midi_import_cmd(mid.c_str()));
  EXPECT_TRUE(showed("cyan: edit " + map));
  EXPECT_EQ(a.score_name, dir.file("in.sco"));
  EXPECT_EQ(a.script_name, dir.file("in.scr"));
  // Programs count from 0 in the file but from 1 in the map, so 40 is listed as 41.
  EXPECT_NE(read_file(map).find("\"Violin\" (41)"), std::string::npos);
  EXPECT_EQ(scores.count(), 0);
  EXPECT_EQ(a.midi_name, mid);  // proposed again for the import with the map
  // Stands in for the user's edit of the template; the same command now finds a map and makes the
  // tune it names.
  write_file(map, "set format:2 key:C acc:flat tinc:1.5\nchannel=1 time=0 x (1) red violin 0\n");
  ASSERT_TRUE(midi_import_cmd(mid.c_str()));
  EXPECT_TRUE(showed("midi file read"));
  EXPECT_EQ(a.midi_name, mid);
  EXPECT_EQ(a.meter, 12);
  EXPECT_NE(scores.find("violin"), nullptr);
  EXPECT_TRUE(msgs.has("warning: non-standard meter value 12") == false);
}

TEST_F(FileCmds, ScoreFilesSaveLoadAndFolders) {
  new_tune("t1");
  std::string sub = dir.file("sub");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  std::string path = sub + "/song.sco";
  ASSERT_TRUE(save_score_cmd(path.c_str()));
  EXPECT_TRUE(showed("scorefile saved"));
  EXPECT_EQ(a.score_name, "song.sco");  // the folder became the working one
  EXPECT_TRUE(showed("score line: song.sco"));
  // Adding keeps what is there, even a tune of the same name, so the count goes to 2. Loading
  // replaces everything, which brings it back to 1.
  ASSERT_TRUE(add_score_cmd("song.sco"));
  EXPECT_EQ(scores.count(), 2);
  ASSERT_TRUE(load_score_cmd("song.sco"));
  EXPECT_EQ(scores.count(), 1);
  // A missing file keeps the tunes; the name stays changed.
  EXPECT_FALSE(load_score_cmd("typo.sco"));
  EXPECT_EQ(scores.count(), 1);
  EXPECT_EQ(a.score_name, "typo.sco");
  EXPECT_FALSE(set_dir_cmd("no-such-dir"));
  EXPECT_TRUE(msgs.has("directory 'no-such-dir' not accessable"));
  ASSERT_TRUE(set_dir_cmd(".."));
  EXPECT_TRUE(showed("current dir"));
  std::string longname(120, 'x');
  EXPECT_FALSE(save_score_cmd(longname.c_str()));
}

TEST_F(FileCmds, ChooserListsFoldersAndScoreFilesSorted) {
  for (const char* d : {"b-dir", "a-dir", ".hidden"}) mkdir(dir.file(d).c_str(), 0755);
  for (const char* f : {"z.sco", "a.sco", "x.sco.bak", "s.scr", ".sco", "plain"})
    write_file(dir.file(f), "");
  struct Case {
    // The suffix must end the name, so x.sco.bak is left out. Hidden folders are dropped while the
    // parent folder stays, but a file named just .sco still counts as a score.
    int kind;
    std::vector<std::string> want;
  } cases[] = {{chooser_dir, {"..", "a-dir", "b-dir"}},
               {chooser_sco, {".sco", "a.sco", "z.sco"}},
               {chooser_scr, {"s.scr"}}};
  for (const Case& c : cases) {
    std::vector<std::string> got;
    EXPECT_TRUE(chooser_entries(c.kind, dir.path.c_str(), got));
    EXPECT_EQ(got, c.want) << c.kind;
  }
  std::vector<std::string> got;
  EXPECT_FALSE(chooser_entries('xyz', dir.path.c_str(), got));
  EXPECT_TRUE(msgs.has("fill_menu?"));
  EXPECT_FALSE(chooser_entries(chooser_sco, dir.file("none").c_str(), got));
  EXPECT_TRUE(msgs.has("files: current dir not opened"));
  EXPECT_FALSE(chooser_entries(chooser_dir, dir.file("none").c_str(), got));
  EXPECT_TRUE(msgs.has("dirs: current dir not opened"));
}

// Polls for up to 5 seconds, for results that come from a child process at a time of its own.
bool wait_for(const std::function<bool()>& f) {
  for (int i = 0; i < 500; ++i) {
    if (f()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(FileCmds, ManualStartsTheBrowserWithoutAShell) {
  std::string stub = dir.file("browser"), log = dir.file("args");
  // The stub writes its argument count and each argument, every one followed by a bar. The log
  // gets its final name by a move within the folder, so the polling test can't read a half-written
  // one.
  write_file(stub, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " + log + ".tmp\nmv " + log + ".tmp " +
                       log + "\n");
  chmod(stub.c_str(), 0755);
  // A shell would split this name at the spaces and run parts of it. Started directly, the browser
  // gets it as one argument, unchanged.
  std::string page = dir.file("a page; $(touch pwned) 'x'.html");
  start_help(stub, page);
  ASSERT_TRUE(wait_for([&] { return !read_file(log).empty(); }));
  EXPECT_EQ(read_file(log), "1|" + page + "|");
  EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
  // The default page, through the same path.
  std::remove(log.c_str());
  start_help(stub);
  ASSERT_TRUE(wait_for([&] { return !read_file(log).empty(); }));
  EXPECT_EQ(read_file(log), "1|" + manual_page() + "|");
  const std::string hint = "Browser for help-page not available (hint: modify .lirnrc)";
  start_help(dir.file("no-such-browser"));
  EXPECT_TRUE(msgs.has(hint));
  // Drops the hint from the missing browser, so that the next one found must come from the failing
  // run.
  msgs.lines.clear();
  // This browser does start, so its failure is known only after it ends; hence the wait below.
  write_file(stub, "#!/bin/sh\nexit 3\n");
  start_help(stub);
  EXPECT_TRUE(wait_for([&] { return msgs.has("the manual: " + manual_page()); }));
  EXPECT_TRUE(msgs.has(hint));
  EXPECT_TRUE(msgs.has("help_browser = " + stub + " (in ~/.lirnrc): it ended with an error"));
}

// The play marks go back to none only when another script replaces notes.
TEST_F(FileCmds, ReadScriptLoadsItsScoreAndKeepsMarksUnlessAnotherScriptReplacesNotes) {
  // Static so that the hook lambdas can use it without a capture, and therefore cleared by hand.
  static std::vector<std::string> calls;
  calls.clear();
  EXPECT_FALSE(read_script_cmd(dir.file("a.scr").c_str()));  // no score a.sco, no interpreter
  EXPECT_TRUE(msgs.has("file '" + dir.file("a.sco") + "' not found")) << msgs.copy().size();
  write_file(dir.file("a.sco"), "4m8\n7m0e0g0k0 \"t1\" \n");
  a.score_name.clear();
  // The score named after the script is read before the interpreter is called for, so t1 is there
  // although the command fails.
  EXPECT_FALSE(read_script_cmd(dir.file("a.scr").c_str()));
  EXPECT_TRUE(msgs.has("read script: no script interpreter in this build"));
  EXPECT_NE(scores.find("t1"), nullptr);
  a.files.read_script = [](const char* p) {
    calls.push_back(std::string("read ") + p);
    app->music->last_col = 5;  // the script put notes into the music score
    return true;
  };
  a.files.set_play_marks = [](int s, int e) {
    calls.push_back(std::to_string(s) + "," + std::to_string(e));
  };
  std::string b = dir.file("b.scr");
  ASSERT_TRUE(read_script_cmd(b.c_str()));
  EXPECT_EQ(a.script_name, "b.scr");  // the folder became the working one
  ASSERT_TRUE(read_script_cmd("b.scr"));
  ASSERT_TRUE(read_script_cmd("c.scr"));
  // The first read resets no marks, as no script has put in notes yet, and the second repeats the
  // same script. The third is another script over existing notes, so the marks go to 0,-1 just
  // before it is read.
  EXPECT_EQ(calls, (std::vector<std::string>{"read " + b, "read b.scr", "0,-1", "read c.scr"}));
  EXPECT_TRUE(showed("read"));
}

TEST_F(FileCmds, ReadScriptNeverReplacesUnsavedTunes) {
  write_file(dir.file("c.sco"), "4m8\n7m0e0g0k0 \"theirs\" \n");
  a.files.read_script = [](const char*) { return true; };
  Score* mine = new Score("mine", tune_len0, kind_tune);
  scores.add(mine);
  a.score_name.clear();
  a.tunes_saved = false;  // a note was drawn
  EXPECT_FALSE(read_script_cmd(dir.file("c.scr").c_str()));
  EXPECT_TRUE(msgs.has("read script: the tunes are not saved; save them, or load " + dir.file("c.sco") + ", first"));
  // The refusal must leave everything as it was: the drawn tune, the list and the empty score
  // name.
  EXPECT_EQ(scores.find("mine"), mine);
  EXPECT_EQ(scores.find("theirs"), nullptr);
  EXPECT_TRUE(a.score_name.empty());
  a.tunes_saved = true;  // saved, or nothing was changed
  ASSERT_TRUE(read_script_cmd(dir.file("c.scr").c_str()));
  EXPECT_NE(scores.find("theirs"), nullptr);
}

TEST(About, ThreeLines) {
  auto l = about_lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], "      Lirn - the Gastmoor Music Composer");
  EXPECT_EQ(l[1], "");
  // The first 11 characters are the fixed part; what follows the colon is left open.
  EXPECT_EQ(l[2].substr(0, 11), "version#66:");
}

}  // namespace

/*
 * Runs the App's score file calls on files in a temporary folder and checks what reaches the user
 * interface. SetUp replaces the App's hooks with lambdas that append short words to one shared
 * string, so a test compares the calls, their arguments and their order in one go. The tunes,
 * their names and the note pool are global, so the fixture resets them around each test. Most
 * tests load a first file, clear the string, then make the call under test. Messages are caught
 * separately by a MessageCapture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "score/score.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/tune_gen.h"

namespace {

// At file scope because the hook lambdas capture nothing. It outlives a test, so SetUp clears it,
// and a test clears it again before the call it wants to see alone.
std::string events;

struct AppFile : ModelTest {
  App a;
  TempDir dir;
  // The base SetUp goes first, so the model is empty before the events are cleared and the hooks
  // set; whatever the reset may trigger is not recorded.
  void SetUp() override {
    ModelTest::SetUp();
    events.clear();
    a.hooks.clear_selection = [] { events += "sel "; };
    a.hooks.empty_views = [] { events += "empty "; };
    a.hooks.delete_tune_buttons = [] { events += "del "; };
    // The returned pointer is only a non-null token. No button exists behind it, so nothing in
    // these tests may dereference it.
    a.hooks.add_tune_button = [](const char* label) {
      events += std::string("but:") + label + " ";
      return reinterpret_cast<RButton*>(1);
    };
    a.hooks.show_tune = [](int view, Score* sc) {
      events += "show" + std::to_string(view) + ":" + tune_name(sc) + " ";
    };
    a.hooks.reset_tunes_scroll = [](int range) { events += "scroll:" + std::to_string(range) + " "; };
    // The position is the slider's step, not the meter: the tests see meter 6 at 0, 8 at 1 and 12
    // at 2, and -1 for a meter that has no step.
    a.hooks.set_meter_slider = [](int meter, int pos) {
      events += "meter:" + std::to_string(meter) + "@" + std::to_string(pos) + " ";
    };
  }
};

TEST_F(AppFile, LoadShowsTunesAndButtons) {
  write_file(dir.file("s.sco"), "4m12\n7m0e0g0k0 \"one\" \n7m0e0g0k0 \"\" \n7m0e0g0k0 \"three\" \n");
  ASSERT_TRUE(a.load_sco(dir.file("s.sco").c_str(), false));
  EXPECT_EQ(a.meter, 12);
  // An empty name is shown as "?". Only the first two tunes go into views. The scroll range is 14
  // for each tune plus 14: three tunes give 56 here, and four give 70 after the add below.
  EXPECT_EQ(events, "del sel empty meter:12@2 but:one but:? but:three show0:one show1:? scroll:56 ");
  events.clear();
  write_file(dir.file("more.sco"), "4m6\n7m0e0g0k0 \"four\" \n");
  ASSERT_TRUE(a.load_sco(dir.file("more.sco").c_str(), true));
  EXPECT_EQ(a.meter, 12);  // adding keeps the global meter
  // Adding deletes no buttons and empties no views; just the new tune gets a button.
  EXPECT_EQ(events, "sel meter:12@2 but:four scroll:70 ");
  EXPECT_EQ(scores.count(), 4);
}

TEST_F(AppFile, FailedLoadKeepsTheTunesTheUserHad) {
  MessageCapture msgs;
  write_file(dir.file("mine.sco"), "4m6\n7m0e8g0k0 \"x\" 2L27N0d2i0s0c0g0 2L20N2d4i1s0c2g0\n7m0e8g0k0 \"y\"\n");
  ASSERT_TRUE(a.load_sco(dir.file("mine.sco").c_str(), false));
  const std::string saved = dir.file("saved.sco");
  ASSERT_TRUE(a.save_sco(saved.c_str()));
  // The saved text is the reference for the whole model, notes included, so the comparison after
  // the failed load covers more than names and the meter.
  const std::string before = read_file(saved);
  events.clear();
  // A bad file (an unknown code after two tunes and another meter) leaves the tunes as they were.
  write_file(dir.file("bad.sco"), "4m8 7m0e0g0k0 \"a\" 7m0e0g0k0 \"b\" 9x");
  EXPECT_FALSE(a.load_sco(dir.file("bad.sco").c_str(), false));
  EXPECT_TRUE(msgs.has("unknown code 9"));
  EXPECT_TRUE(msgs.has("file '" + dir.file("bad.sco") + "' not loaded: the tunes are as they were"));
  // The meter 8 of the bad file never reaches the slider. What is shown is the restored state:
  // meter 6 and the buttons x and y, with no trace of a and b.
  EXPECT_EQ(events, "del sel empty empty meter:6@0 empty but:x but:y scroll:42 ");
  EXPECT_EQ(a.meter, 6);
  ASSERT_TRUE(a.save_sco(saved.c_str()));
  EXPECT_EQ(read_file(saved), before);
  events.clear();
  // The text breaks off inside a note. In add mode nothing is rolled back, so c joins x and y, and
  // three tunes give scroll:56.
  write_file(dir.file("bad2.sco"), "7m0e0g0k0 \"c\" 2L");
  EXPECT_FALSE(a.load_sco(dir.file("bad2.sco").c_str(), true));
  EXPECT_EQ(events, "sel meter:6@0 but:c scroll:56 ");  // a failed add keeps what it read
  events.clear();
  EXPECT_FALSE(a.load_sco(dir.file("absent.sco").c_str(), true));
  EXPECT_TRUE(msgs.has("file '" + dir.file("absent.sco") + "' not found"));
  // The tune count is unchanged at three, so the range is again 56.
  EXPECT_EQ(events, "sel scroll:56 ");
  EXPECT_FALSE(a.read_sco(dir.path.c_str(), true));  // a folder is no score file
  EXPECT_TRUE(msgs.has("'" + dir.path + "' is not a regular file: not read"));
}

// With no earlier tunes there is nothing to go back to, so a and b stay, together with the file's
// meter 8.
TEST_F(AppFile, FailedLoadWithNoTunesShowsWhatWasRead) {
  MessageCapture msgs;
  write_file(dir.file("bad.sco"), "4m8 7m0e0g0k0 \"a\" 7m0e0g0k0 \"b\" 9x");
  EXPECT_FALSE(a.load_sco(dir.file("bad.sco").c_str(), false));
  EXPECT_TRUE(msgs.has("unknown code 9"));
  EXPECT_EQ(events, "del sel empty meter:8@1 empty but:a but:b scroll:42 ");
}

// Bytes no score file holds: the file is refused with one message before
// anything of the tunes, their buttons or the views is touched.
TEST_F(AppFile, AFileThatIsNoScoreTextChangesNothing) {
  write_file(dir.file("mine.sco"), "4m8\n7m0e0g0k0 \"x\" 2L27N0d2i0s0c0g0 \n");
  ASSERT_TRUE(a.load_sco(dir.file("mine.sco").c_str(), false));
  std::string noise;
  // 251 is prime and does not divide 7919, so each run of 251 bytes holds all values from 0 to 250
  // once. The first byte is a NUL.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919) % 251);
  // The NULs are appended as std::string objects, since a plain literal would be cut at its first
  // NUL on conversion.
  const std::string cases[] = {
      std::string(4096, '\0'),
      noise,
      "4m8\n7m0e0g0k0 \"y\" " + std::string(50, '\0'),  // a good start
      "4m8\n7m0e0g0k0 \"y\" \x1b[2J",
  };
  for (bool add : {false, true})
    for (const std::string& text : cases) {
      write_file(dir.file("bad.sco"), text);
      // Made anew in each round, so the exact comparison of lines also proves that there was just
      // one message.
      MessageCapture msgs;
      events.clear();
      EXPECT_FALSE(a.load_sco(dir.file("bad.sco").c_str(), add));
      EXPECT_EQ(msgs.lines, std::vector<std::string>{"file '" + dir.file("bad.sco") + "' is not a score file"});
      // One tune gives 14 + 14 = 28. A "del" or "empty" here would mean that the old state was
      // touched before the refusal.
      EXPECT_EQ(events, "sel scroll:28 ");
      ASSERT_EQ(scores.count(), 1);
      EXPECT_STREQ(tune_name(scores.items[0]), "x");
    }
  // Blanks, tabs and CR line ends are text.
  write_file(dir.file("dos.sco"), "4m8\r\n7m0e0g0k0\t\"z\" 2L27N0d2i0s0c0g0\r\n");
  EXPECT_TRUE(a.load_sco(dir.file("dos.sco").c_str(), false));
  EXPECT_STREQ(tune_name(scores.items[0]), "z");
}

TEST_F(AppFile, NonStandardMeterWarns) {
  MessageCapture msgs;
  write_file(dir.file("m.sco"), "4m7\n");
  // Called directly, read_sco reports the selection, views and meter, but no buttons or scroll
  // range; those come with load_sco. A file without tunes still counts as read.
  EXPECT_TRUE(a.read_sco(dir.file("m.sco").c_str(), false));
  EXPECT_EQ(msgs.lines, std::vector<std::string>{"warning: non-standard meter value 7"});
  EXPECT_EQ(events, "sel empty meter:7@-1 ");
}

TEST_F(AppFile, LoadForgetsTheOldTunesAndScratchChains) {
  gen_tunes(3, GenOptions{});
  a.cur_tune = scores.items[0];
  // This chain hangs on the scratch score, outside the tunes list, yet takes its section from the
  // tune half of the pool. The read must cut it too, or head would keep a link into storage given
  // up for the new tunes.
  Section* head = a.scratch->get_section(0, 0);
  head->set_cat(cat_note);
  head->find_or_add(nullptr, kind_tune)->set_cat(cat_note);
  write_file(dir.file("s.sco"), "7m0e0g0k0 \"x\" 2L0N0d1i0s0c1g0 2L0N0d1i0s0c2g0");
  ASSERT_TRUE(a.read_sco(dir.file("s.sco").c_str(), false));
  EXPECT_EQ(a.cur_tune, nullptr);
  EXPECT_EQ(scores.count(), 1);
  // Index 0 is the last name in use: the three generated names are gone and "x" is the only one.
  EXPECT_EQ(tn.last, 0);
  EXPECT_EQ(head->cat(), cat_empty);
  EXPECT_EQ(head->next(), nullptr);
}

TEST_F(AppFile, SaveAndLoadRoundTrip) {
  gen_tunes(11, GenOptions{6, 80, 200, 8});
  a.meter = 16;
  std::string before = write_sco_string(16);
  std::string path = dir.file("song.sco");
  ASSERT_TRUE(a.save_sco(path.c_str()));
  EXPECT_EQ(read_file(path), before);
  ASSERT_TRUE(a.load_sco(path.c_str(), false));
  EXPECT_EQ(write_sco_string(a.meter), before);
  // One directory entry means that the save left no temporary file beside the score.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(AppFile, SaveKeepsTheModeOfTheOldFile) {
  std::string path = dir.file("song.sco");
  write_file(path, "old");
  // Set by chmod because the mode of a newly created file depends on the umask.
  chmod(path.c_str(), 0640);
  ASSERT_TRUE(a.save_sco(path.c_str()));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(read_file(path), "4m8\n");
}

TEST_F(AppFile, FailedSaveLeavesTheOldFile) {
  MessageCapture msgs;
  std::string missing = dir.file("no/such/dir.sco");
  EXPECT_FALSE(a.save_sco(missing.c_str()));
  EXPECT_TRUE(msgs.has("file '" + missing + "' not writable: No such file or directory"));
  EXPECT_FALSE(a.save_sco(dir.path.c_str()));  // a folder is no score file
  // Root passes the permission check on the folder, so the save would succeed there.
  if (geteuid() != 0) {
    std::string path = dir.file("kept.sco");
    write_file(path, "old text");
    chmod(dir.path.c_str(), 0500);  // no temporary file can be made beside it
    EXPECT_FALSE(a.save_sco(path.c_str()));
    chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(read_file(path), "old text");
  }
  // A full device: every write fails, nothing replaces the target.
  EXPECT_FALSE(a.save_sco("/dev/full"));  // not a regular file
}

TEST_F(AppFile, NameWithDoubleQuoteStaysReadable) {
  auto* sc = new Score("plain", 40, kind_tune);
  scores.add(sc);
  auto* other = new Score("next", 40, kind_tune);
  scores.add(other);
  // A double quote ends a name in the file, so the save writes single quotes instead. The second
  // tune shows that the reader is still in step after the changed name.
  tn.replace(sc->name_ind, "a \"quoted\" name");
  std::string path = dir.file("q.sco");
  ASSERT_TRUE(a.save_sco(path.c_str()));
  ASSERT_TRUE(a.read_sco(path.c_str(), false));
  ASSERT_EQ(scores.count(), 2);
  EXPECT_STREQ(tune_name(scores.items[0]), "a 'quoted' name");
  EXPECT_STREQ(tune_name(scores.items[1]), "next");
}

}  // namespace

namespace {

RButton* deleted_button = nullptr;

TEST_F(AppFile, RemovingTheCurrentTuneClearsItAndItsButton) {
  a.hooks.delete_tune_button = [](RButton* but) { deleted_button = but; };
  auto* sc = new Score("gone", 40, kind_tune);
  scores.add(sc);
  // Just a recognisable value to compare with; the hook stores it and never follows it.
  sc->rbut = reinterpret_cast<RButton*>(5);
  a.cur_tune = sc;
  a.play_score = sc;
  scores.remove(sc);
  EXPECT_EQ(a.cur_tune, nullptr);
  EXPECT_EQ(a.play_score, nullptr);
  EXPECT_EQ(deleted_button, reinterpret_cast<RButton*>(5));
}

}  // namespace

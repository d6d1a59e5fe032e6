/*
 * Checks how read_conf turns .lirnrc in the home folder into the global conf and a list of
 * messages, also for missing, malformed, binary and non-regular files. The fixture points HOME at
 * a temporary folder and puts conf back to its built-in values before and after a test, since both
 * belong to the whole process. Tests prepare the file or HOME, call read, then look at the
 * messages and at conf.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/config.h"
#include "tests/support/capture.h"

namespace {
struct ConfTest : testing::Test {
  TempDir home;
  std::string old_home;
  bool had_home = false;
  void SetUp() override {
    if (const char* h = std::getenv("HOME")) {
      old_home = h;
      had_home = true;
    }
    setenv("HOME", home.path.c_str(), 1);
    conf = Config();
  }
  void TearDown() override {
    if (had_home) setenv("HOME", old_home.c_str(), 1);
    conf = Config();
  }
  // room is the number of messages read_conf may store, so it must not exceed the eight strings
  // here; the returned count says how many were filled.
  std::vector<std::string> read(int room = 4) {
    std::string msgs[8];
    int n = read_conf(msgs, room);
    return std::vector<std::string>(msgs, msgs + n);
  }
  std::string path() const { return home.file(".lirnrc"); }
};
}  // namespace

TEST_F(ConfTest, MissingFileWritesTheDefaultAndKeepsBuiltInSettings) {
  auto msgs = read();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], "A default configuration file has been created:");
  EXPECT_EQ(msgs[1], path());
  EXPECT_EQ(read_file(path()), default_conf_text);
  EXPECT_EQ(conf.output_port, port_alsa);
  EXPECT_EQ(conf.midi_mode, midi_raw);
  // The written file selects jack from the next start, without remarks.
  EXPECT_TRUE(read().empty());
  // conf was not reset between the two reads, so these values come from the file written by the
  // first.
  EXPECT_EQ(conf.output_port, port_jack);
  EXPECT_EQ(conf.midi_mode, midi_seq);
  EXPECT_EQ(conf.font_size, 10);
  EXPECT_EQ(conf.help_browser, "epiphany");
}

TEST_F(ConfTest, Values) {
  struct Case {
    const char* text;
    int font_size;
    const char* browser;
    int port;
    std::vector<std::string> msgs;
  };
  const std::string unexpected = "conf file .lirnrc: unexpected item '-new-tab'";
  // Font sizes are held within 7 to 12: 20 becomes 12, 3 becomes 7, and a word without digits also
  // ends at 7. An unexpected item or a wrong version stops the reading, so the font_size after it
  // stays 10, while an obsolete name or a bad output_port value costs one warning and the next
  // lines still count.
  const Case cases[] = {
      {"font_size = 20\n", 12, "epiphany", port_alsa, {}},
      {"font_size = 3\n", 7, "epiphany", port_alsa, {}},
      {"font_size = big\n", 7, "epiphany", port_alsa, {}},
      {"font_size=8\n", 8, "epiphany", port_alsa, {}},
      {"font_size 9\n", 9, "epiphany", port_alsa, {}},
      {"# comment\nfont_size = 11 # trailing\n\n", 11, "epiphany", port_alsa, {}},
      {"help_browser = firefox -new-tab\nfont_size = 8\n", 10, "firefox", port_alsa, {unexpected}},
      {"ptr_adjust = 3\nfont_size = 8\n", 8, "epiphany", port_alsa,
       {"Warning: obsolete in .lirnrc: ptr_adjust"}},
      {"conf_version = 1.6\nfont_size = 8\n", 10, "epiphany", port_alsa,
       {"Warning: wrong version .lirnrc file (expected: conf_version = 1.7-A)"}},
      {"output_port = pulse\nfont_size = 8\noutput_port = jack\n", 8, "epiphany", port_jack,
       {"Warning: in .lirnrc: output_port must be 'jack' or 'alsa'"}},
      {"midi_mode = usb\n", 10, "epiphany", port_alsa,
       {"Warning: in .lirnrc: midi_mode must be 'dev' or 'jack'"}},
      {"", 10, "epiphany", port_alsa, {}},
      {"font_size = 8", 8, "epiphany", port_alsa, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reading changes just the settings a file names, so without this a row would inherit values
    // from the row before.
    conf = Config();
    write_file(path(), c.text);
    EXPECT_EQ(read(), c.msgs);
    EXPECT_EQ(conf.font_size, c.font_size);
    EXPECT_EQ(conf.help_browser, c.browser);
    EXPECT_EQ(conf.output_port, c.port);
  }
}

TEST_F(ConfTest, MessagesBeyondTheRoomAreDropped) {
  // Three warnings for two places: the third is lost, but the font_size line behind it must still
  // be read.
  write_file(path(), "ptr_adjust 1\nptr_adjust 2\nptr_adjust 3\nfont_size 12\n");
  EXPECT_EQ(read(2).size(), 2u);
  EXPECT_EQ(conf.font_size, 12);
}

TEST_F(ConfTest, BinaryAndHugeFilesStopAtTheFirstUnknownWord) {
  // The length 14 takes in the literal's closing zero byte: four odd bytes, a space, seven
  // letters, a newline and the zero.
  std::string bin("\x01\x02\xff\xfe garbage\n", 14);
  write_file(path(), bin + std::string(1 << 20, 'x'));
  auto msgs = read();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].rfind("conf file .lirnrc: unexpected item", 0), 0u);
  EXPECT_EQ(conf.font_size, 10);
}

TEST_F(ConfTest, NoRegularFileIsNeverReadNorOverwritten) {
  struct Case {
    const char* what;
    std::function<int()> make;
    bool (*kind)(mode_t);
  };
  const Case cases[] = {
      {"folder", [&] { return mkdir(path().c_str(), 0755); }, [](mode_t m) { return S_ISDIR(m); }},
      {"pipe", [&] { return mkfifo(path().c_str(), 0644); }, [](mode_t m) { return S_ISFIFO(m); }},
      {"endless device", [&] { return symlink("/dev/zero", path().c_str()); }, [](mode_t m) { return S_ISCHR(m); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.make(), 0) << c.what;
    auto msgs = read();  // answered at once: a pipe without writer does not hold it
    ASSERT_EQ(msgs.size(), 1u) << c.what;
    EXPECT_EQ(msgs[0], "conf file " + path() + " is not a regular file: built-in settings");
    EXPECT_EQ(conf.font_size, 10);
    struct stat st;
    // stat follows the symbolic link, so the device row sees /dev/zero; a link replaced by a
    // written file would show as regular.
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_TRUE(c.kind(st.st_mode)) << c.what;
    std::filesystem::remove(path());
  }
}

TEST_F(ConfTest, HomeUnsetOrEmptyGivesBuiltInSettings) {
  for (bool unset : {true, false}) {
    if (unset) unsetenv("HOME");
    else setenv("HOME", "", 1);
    auto msgs = read();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_NE(msgs[0].find("HOME"), std::string::npos);
    EXPECT_EQ(conf.font_size, 10);
  }
}

TEST_F(ConfTest, LongHomeIsNotCut) {
  std::string deep = home.path;
  // Eight levels of 31 characters add 248, and "/.lirnrc" 8 more, so the whole path is longer than
  // 256 characters.
  for (int i = 0; i < 8; ++i) {
    deep += "/" + std::string(30, static_cast<char>('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  }
  setenv("HOME", deep.c_str(), 1);
  auto msgs = read();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[1], deep + "/.lirnrc");
  EXPECT_EQ(read_file(deep + "/.lirnrc"), default_conf_text);
}

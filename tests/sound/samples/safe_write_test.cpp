/*
 * Tests saving through SafeFile, which writes aside and puts the new content in place only at
 * commit. The parameterised tests run once with an unnamed temporary file and once with a hidden
 * named one, chosen by a static flag. The others cover a killed writer, links and modes, abandoned
 * writes, long names and targets that are not regular files. The common pattern is to write "old",
 * attempt a save and then look at both the content and the folder.
 */
#include "score/safe_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

// Every name in the folder, hidden ones too, sorted.
std::vector<std::string> all_entries(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

// Both ways of writing aside: the unnamed file, and the hidden named file of
// file systems without one.
struct TempKind : testing::TestWithParam<bool> {
  // The flag is set before the test body opens a SafeFile. Where the file system has no unnamed
  // files, that variant is skipped and only the named one runs.
  void SetUp() override {
    if (GetParam() && !makes_unnamed_files(TempDir().path)) GTEST_SKIP() << "no unnamed files here";
    SafeFile::unnamed_temp = GetParam();
  }
  // The flag is static and outlives the test, so it goes back to true for the tests that run
  // later.
  void TearDown() override { SafeFile::unnamed_temp = true; }
};
INSTANTIATE_TEST_SUITE_P(SafeFile, TempKind, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(TempKind, WhileWritingTheFolderHoldsTheOldFileAndAtMostAHiddenOne) {
  TempDir dir;
  const std::string old_file = dir.file("out"), new_file = dir.file("fresh");
  write_file(old_file, "old");
  // The first round replaces an existing file, the second creates one. In both, "out" is the only
  // visible name before the commit, since "fresh" does not exist until its own commit.
  for (const std::string& path : {old_file, new_file}) {
    SafeFile f;
    ASSERT_TRUE(f.open(path.c_str()));
    ASSERT_TRUE(f.write("new", 3));
    std::vector<std::string> seen = all_entries(dir.path);
    if (GetParam()) {
      EXPECT_EQ(seen, std::vector<std::string>{"out"});
    } else {
      // The hidden file and "out"; the dot sorts before letters, so the hidden name comes first.
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[0].rfind(".lirn-tmp-", 0), 0u);
    }
    EXPECT_NE(read_file(path), "new");
    ASSERT_TRUE(f.commit());
  }
  EXPECT_EQ(all_entries(dir.path), (std::vector<std::string>{"fresh", "out"}));
  EXPECT_EQ(read_file(old_file), "new");
  EXPECT_EQ(read_file(new_file), "new");
  struct stat st;
  ASSERT_EQ(stat(new_file.c_str(), &st), 0);
  // umask can be read only by setting it, so a value is set and the earlier one put back at once.
  mode_t mask = umask(022);
  umask(mask);
  // A new file gets the ordinary creation mode: with a mask of 022 that is 0644.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// A relative name keeps to the folder it named when opened (the working
// directory can change during a long export).
TEST_P(TempKind, ARelativeNameLandsInTheFolderOfTheOpen) {
  TempDir first, second;
  std::string home = std::filesystem::current_path();
  ASSERT_EQ(chdir(first.path.c_str()), 0);
  SafeFile f;
  // Results are kept in variables and asserted only after the last chdir, because an ASSERT that
  // failed earlier would leave the process in a temporary folder for the tests that follow.
  bool opened = f.open("out.wav") && f.write("new", 3);
  EXPECT_EQ(chdir(second.path.c_str()), 0);
  bool committed = f.commit();
  EXPECT_EQ(chdir(home.c_str()), 0);
  ASSERT_TRUE(opened && committed);
  EXPECT_EQ(read_file(first.file("out.wav")), "new");
  EXPECT_EQ(all_entries(first.path), std::vector<std::string>{"out.wav"});
  EXPECT_TRUE(all_entries(second.path).empty());
}

// A full disk or a file-size limit: the write fails with its reason and the
// old file stays, whether the text went through the stream or write().
TEST_P(TempKind, AWriteBeyondTheLimitKeepsTheOldFileAndTellsWhy) {
  TempDir dir;
  const std::string file = dir.file("out");
  write_file(file, "old");
  const std::string text(4000, 'x');
  for (bool stream : {true, false}) {
    SafeFile f;
    {
      FileSizeLimit limit(1000);
      ASSERT_TRUE(f.open(file.c_str()));
      // The 4000 characters may wait in the stream's buffer, so fputs can seem to succeed; the
      // error has to show at commit. write() reports it directly, and commit must fail after that
      // too.
      if (stream) std::fputs(text.c_str(), f.stream());
      else EXPECT_FALSE(f.write(text.data(), text.size()));
      EXPECT_FALSE(f.commit());
    }
    EXPECT_STREQ(f.reason(), "File too large");
    EXPECT_EQ(read_file(file), "old");
    EXPECT_EQ(all_entries(dir.path), std::vector<std::string>{"out"});
  }
}

// A program killed while writing leaves nothing but the earlier file.
TEST(SafeFile, AKilledWriterLeavesOnlyTheOldFile) {
  TempDir dir;
  // SIGKILL lets no destructor run, so a named temporary file would stay behind. An unnamed one is
  // released by the kernel when the process dies.
  if (!makes_unnamed_files(dir.path)) GTEST_SKIP() << "no unnamed files here";
  const std::string file = dir.file("out.wav");
  write_file(file, "old");
  pid_t pid = fork();
  if (pid == 0) {
    SafeFile f;
    std::string block(1 << 20, 'x');
    if (f.open(file.c_str()) && f.write(block.data(), block.size())) kill(getpid(), SIGKILL);
    // Reached only if the open or the write failed; the parent then sees a normal exit and its
    // WIFSIGNALED check fails. _exit keeps the child from running the exit handlers and flushing
    // the stdio buffers copied from the parent.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(all_entries(dir.path), std::vector<std::string>{"out.wav"});
  EXPECT_EQ(read_file(file), "old");
}

TEST(SafeFile, ReplacesTheFileKeepingItsModeAndLinks) {
  TempDir dir;
  std::string file = dir.file("patches"), link = dir.file("link");
  write_file(file, "old");
  // 0640 differs from the 0644 a new file gets under the common mask 022, so finding it again
  // shows that the mode was carried over.
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(write_file_safely(link.c_str(), "new text", 8));
  struct stat st;
  // lstat looks at the link itself and the stat below at its target, so a save that replaced the
  // link with a regular file would be noticed.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // the link still points at the file
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_file(file), "new text");
}

TEST(SafeFile, AbandonedOrFailedWritesLeaveTheOldFile) {
  TempDir dir;
  std::string file = dir.file("out");
  write_file(file, "old");
  {
    // The inner block ends the SafeFile's life without a commit, which has to discard the seven
    // bytes.
    SafeFile f;
    ASSERT_TRUE(f.open(file.c_str()));
    ASSERT_TRUE(f.write("partial", 7));
  }  // dropped without commit
  EXPECT_EQ(read_file(file), "old");
  SafeFile f;
  ASSERT_TRUE(f.open(file.c_str()));
  EXPECT_TRUE(f.write("abc", 3));
  EXPECT_FALSE(f.write_at(-5, "x", 1));  // a failed write spoils the whole file
  EXPECT_FALSE(f.write("def", 3));
  EXPECT_FALSE(f.commit());
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(dir_entries(dir.path), std::vector<std::string>{"out"});  // no temporary file left
}

TEST(SafeFile, ATargetWithALongNameIsSaved) {
  TempDir dir;
  // Names are commonly limited to 255 bytes. The 250 here leave no room for a prefix such as the
  // ten characters of ".lirn-tmp-", so a temporary name cannot be built by adding it to the
  // target's name.
  std::string file = dir.file(std::string(250, 'n'));
  write_file(file, "old");
  ASSERT_TRUE(write_file_safely(file.c_str(), "new", 3));
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(dir_entries(dir.path).size(), 1u);
}

TEST(SafeFile, PipesAndFoldersAreRefusedWithoutBlocking) {
  TempDir dir;
  std::string fifo = dir.file("fifo"), folder = dir.file("folder");
  // Opening a pipe for writing normally blocks until a reader comes, and there is none here: a
  // save that did so would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  for (const std::string& path : {fifo, folder}) {
    std::string why;
    EXPECT_FALSE(write_file_safely(path.c_str(), "x", 1, &why)) << path;
    EXPECT_EQ(why, "not a regular file") << path;
  }
  struct stat st;
  // The refusal must also leave the pipe in place, not swap it for a regular file.
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

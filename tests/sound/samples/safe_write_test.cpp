#include "score/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/sound/samples/wave_fixture.h"
#include "tests/support/capture.h"

namespace {

TEST(SafeFile, ReplacesTheFileKeepingItsModeAndLinks) {
  TempDir dir;
  std::string file = dir.file("patches"), link = dir.file("link");
  write_file(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_TRUE(write_file_safely(link.c_str(), "new text", 8));
  struct stat st;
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
  std::string file = dir.file(std::string(250, 'n'));
  write_file(file, "old");
  ASSERT_TRUE(write_file_safely(file.c_str(), "new", 3));
  EXPECT_EQ(read_file(file), "new");
  EXPECT_EQ(dir_entries(dir.path).size(), 1u);
}

TEST(SafeFile, PipesAndFoldersAreRefusedWithoutBlocking) {
  TempDir dir;
  std::string fifo = dir.file("fifo"), folder = dir.file("folder");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  for (const std::string& path : {fifo, folder}) {
    std::string why;
    EXPECT_FALSE(write_file_safely(path.c_str(), "x", 1, &why)) << path;
    EXPECT_EQ(why, "not a regular file") << path;
  }
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace

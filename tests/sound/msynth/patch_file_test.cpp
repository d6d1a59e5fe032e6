/*
 * Checks that a patch list written to a folder reads back the same, and pins down what loading and
 * saving do when files are absent, unreadable, malformed or overfull. Each test works in temporary
 * folders of its own: a list is filled by add() or from a hand-written file, goes through save()
 * or load(), and is then compared entry by entry. MessageCapture has to exist before the call
 * whose messages are checked. In these tests `last` is the index of the final entry, so 0 means
 * one patch and -1 an empty list.
 */
#include "sound/msynth_patch_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "sound/msynth_patch.h"
#include "tests/support/capture.h"

namespace {

TEST(PatchFile, SavedListLoadsBackUnchanged) {
  TempDir work, shared;
  PatchList list;
  ASSERT_TRUE(list.add("bass", msynth_default_patch));
  ASSERT_TRUE(list.add("lead", "F5,88681,a28,a98,f489981,555,aaaa2,6,aaaa88,f7121,8"));
  MessageCapture alerts;
  ASSERT_TRUE(list.save(work.path.c_str()));
  std::string path = work.file(patch_file_name);
  EXPECT_TRUE(alerts.has("file: " + path));
  // Names are padded so that the patch starts at the 22nd character: "bass" is followed by 17
  // spaces.
  EXPECT_EQ(read_file(path), std::string("bass                 ") + msynth_default_patch +
                                 "\nlead                 F5,88681,a28,a98,f489981,555,aaaa2,6,aaaa88,f7121,8\n");
  PatchList back;
  ASSERT_TRUE(back.load(work.path.c_str(), {shared.path}));
  ASSERT_EQ(back.last, 1);
  for (int i = 0; i <= 1; ++i) {
    EXPECT_STREQ(back.entries[i].name, list.entries[i].name);
    EXPECT_STREQ(back.entries[i].patch, list.entries[i].patch);
    EXPECT_FALSE(back.entries[i].shared);
    MSynthPatch p;
    EXPECT_TRUE(p.parse(0, back.entries[i].patch));
  }
  // Saving again over the file gives the same text.
  ASSERT_TRUE(back.save(work.path.c_str()));
  // Each line takes 21 characters for the padded name, 51 for the patch and 1 for the newline, 73
  // together.
  EXPECT_EQ(read_file(path).size(), 2 * 73u);
}

TEST(PatchFile, SharedDirectoryIsTheFallback) {
  TempDir work, shared;
  // A single space is enough between name and patch; the padding that save() writes is not needed
  // for reading.
  write_file(shared.file(patch_file_name), "organ F2_814,a2598,f480181,345,a9872,6,123456,f712,8\n");
  PatchList list;
  TempDir none;
  // The shared folders are searched in order.
  ASSERT_TRUE(list.load(work.path.c_str(), {none.file("x"), shared.path}));
  ASSERT_EQ(list.last, 0);
  EXPECT_TRUE(list.entries[0].shared);
  EXPECT_STREQ(list.entries[0].name, "organ");

  MessageCapture alerts;
  EXPECT_FALSE(list.load(none.file("a").c_str(), {none.file("b"), none.file("c")}));
  // Cut at 99 characters as every message.
  const std::string want = "file monosynth-patches not found in " + none.file("a") + " or in " + none.file("b") +
                           " or " + none.file("c");
  EXPECT_TRUE(alerts.has(want.substr(0, 99))) << want;
  EXPECT_EQ(list.last, 0);  // the list is kept
}

TEST(PatchFile, FoldersAreMissingAndReadErrorsKeepTheList) {
  TempDir work, shared;
  // A folder bearing the patch file's name counts as no file at all, so the search goes on to the
  // shared folder.
  ASSERT_EQ(mkdir(work.file(patch_file_name).c_str(), 0755), 0);
  write_file(shared.file(patch_file_name), "organ F5,1\n");
  PatchList list;
  ASSERT_TRUE(list.load(work.path.c_str(), {shared.path}));
  ASSERT_EQ(list.last, 0);
  EXPECT_TRUE(list.entries[0].shared);

  // Reading this file fails after it was opened.
  TempDir broken;
  std::string path = broken.file(patch_file_name);
  // Opening /proc/self/mem succeeds, but reading at offset 0 fails because nothing is mapped at
  // that address. Unlike the folder above, this ends the load with an error: the valid shared file
  // is not tried and the earlier "organ" entry stays.
  ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
  MessageCapture alerts;
  EXPECT_FALSE(list.load(broken.path.c_str(), {shared.path}));
  EXPECT_TRUE(alerts.has("file " + path + " not readable"));
  ASSERT_EQ(list.last, 0);
  EXPECT_STREQ(list.entries[0].name, "organ");
}

TEST(PatchFile, OddLinesAndLongWordsAreHandled) {
  TempDir work;
  std::string long_name(120, 'n'), long_patch(130, 'p');
  write_file(work.file(patch_file_name), "\n  one   F5,1  extra words\nlonely\n" + long_name + " " +
                                              long_patch + "\nlast F5,2");
  PatchList list;
  MessageCapture alerts;
  ASSERT_TRUE(list.load(work.path.c_str(), {work.path}));
  EXPECT_TRUE(alerts.has("monosynth-patches: line 3: no patch after 'lonely'"));
  ASSERT_EQ(list.last, 2);
  EXPECT_STREQ(list.entries[0].name, "one");
  EXPECT_STREQ(list.entries[0].patch, "F5,1");
  // Overlong words are cut, the name to 50 characters and the patch to 100, and the entry is kept.
  EXPECT_EQ(std::string(list.entries[1].name), long_name.substr(0, 50));
  EXPECT_EQ(std::string(list.entries[1].patch), long_patch.substr(0, 100));
  EXPECT_STREQ(list.entries[2].patch, "F5,2");
}

TEST(PatchFile, AtMost99PatchesAreKept) {
  TempDir work;
  std::string text;
  for (int i = 0; i < 120; ++i) text.append("p").append(std::to_string(i)).append(" ").append(msynth_default_patch).append("\n");
  write_file(work.file(patch_file_name), text);
  PatchList list;
  MessageCapture alerts;
  ASSERT_TRUE(list.load(work.path.c_str(), {work.path}));
  // Entries 0 to 98 make 99 patches; p99 to p119 are dropped, yet the load succeeds.
  EXPECT_EQ(list.last, 98);
  EXPECT_TRUE(alerts.has("patches > 100"));
  EXPECT_STREQ(list.entries[98].name, "p98");
  EXPECT_FALSE(list.add("NEW", msynth_default_patch));
  EXPECT_EQ(list.last, 98);
}

TEST(PatchFile, FailedOrEmptySavesKeepTheOldFile) {
  TempDir work;
  // An old file is put in place first, to show that saving an empty list fails without truncating
  // it.
  write_file(work.file(patch_file_name), "keep F5,1\n");
  PatchList empty;
  MessageCapture alerts;
  EXPECT_FALSE(empty.save(work.path.c_str()));
  EXPECT_TRUE(alerts.has("0 patches"));
  EXPECT_EQ(read_file(work.file(patch_file_name)), "keep F5,1\n");

  PatchList list;
  list.add("x", msynth_default_patch);
  std::string missing = work.file("no-such-dir");
  EXPECT_FALSE(list.save(missing.c_str()));
  EXPECT_TRUE(alerts.has("file " + missing + "/monosynth-patches not opened: No such file or directory"));
}

TEST(PatchFile, NamesThatWouldNotReadBackAreRefused) {
  PatchList list;
  // A blank separates name from patch in the file, so "my bass" would read back as name "my" with
  // patch "bass".
  for (const char* name : {"my bass", "tab\tname", ""}) {
    MessageCapture msgs;
    EXPECT_FALSE(list.add(name, msynth_default_patch)) << name;
    EXPECT_EQ(msgs.lines.size(), 1u) << name;
  }
  EXPECT_EQ(list.last, -1);
  ASSERT_TRUE(list.add("my_bass", msynth_default_patch));
  TempDir work, shared;
  ASSERT_TRUE(list.save(work.path.c_str()));
  PatchList back;
  ASSERT_TRUE(back.load(work.path.c_str(), {shared.path}));
  ASSERT_EQ(back.last, 0);
  EXPECT_STREQ(back.entries[0].name, "my_bass");
  EXPECT_STREQ(back.entries[0].patch, msynth_default_patch);
}

}  // namespace

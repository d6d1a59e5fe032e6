// Opening files to read: only regular files, never waiting on a pipe.
#include "score/input_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/capture.h"

namespace {

// The capture lives as long as the test, so an empty list at the end means that no call printed
// anything.
struct InputFile : testing::Test {
  TempDir dir;
  MessageCapture msgs;
};

TEST_F(InputFile, ARegularFileIsOpenedAndRead) {
  write_file(dir.file("a.sco"), "4m8\n");
  // Starts as the opposite of the expected answer, so the check fails if the call leaves it unset.
  // The other tests do the same.
  InputOpen how = InputOpen::cannot_open;
  FILE* f = open_input_quiet(dir.file("a.sco").c_str(), &how);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(how, InputOpen::opened);
  char buf[8] = {};
  // Four of the eight zeroed bytes are filled, so buf stays NUL-terminated for the string
  // comparison.
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 4u);
  EXPECT_STREQ(buf, "4m8\n");
  std::fclose(f);
  EXPECT_TRUE(msgs.lines.empty());
}

TEST_F(InputFile, AMissingFileGetsTheCallersMessageOnly) {
  const std::string missing = dir.file("gone.sco");
  InputOpen how = InputOpen::opened;
  EXPECT_EQ(open_input_quiet(missing.c_str(), &how), nullptr);
  EXPECT_EQ(how, InputOpen::cannot_open);
  // The reason must still be in errno after the call returns, for callers that want to report it.
  EXPECT_EQ(errno, ENOENT);
  // A null format asks for silence.
  EXPECT_EQ(open_input(missing.c_str(), nullptr), nullptr);
  EXPECT_TRUE(msgs.lines.empty());
  EXPECT_EQ(open_input(missing.c_str(), "file '%s' not found"), nullptr);
  EXPECT_EQ(msgs.lines, std::vector<std::string>{"file '" + missing + "' not found"});
}

// Each is answered at once: a pipe without a writer, a device without end,
// a folder and a socket are all refused before they are read.
TEST_F(InputFile, WhatIsNoRegularFileIsRefusedWithItsName) {
  const std::string pipe = dir.file("pipe"), zero = dir.file("zero"), folder = dir.file("folder"),
                    sock = dir.file("sock");
  // A plain blocking open for reading would hang here, as no writer ever comes.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // A link needs no special rights, unlike making a device node.
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The temporary path must fit in sun_path, 108 bytes on Linux; the zeroed struct supplies the
  // final NUL. The bind below creates the socket file.
  std::strncpy(addr.sun_path, sock.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  for (const std::string& path : {pipe, zero, folder, sock, std::string("/dev/null")}) {
    InputOpen how = InputOpen::opened;
    EXPECT_EQ(open_input_quiet(path.c_str(), &how), nullptr) << path;
    EXPECT_EQ(how, InputOpen::not_regular) << path;
    msgs.lines.clear();
    EXPECT_EQ(open_input(path.c_str(), "file '%s' not found"), nullptr) << path;
    // The caller's "not found" text is not used here: the path exists, and the fixed message says
    // what is wrong with it.
    EXPECT_EQ(msgs.lines, std::vector<std::string>{"'" + path + "' is not a regular file: not read"});
  }
  close(s);
}

}  // namespace

/*
 * Runs the built notemod program on small score files and checks its exit status, its printed text
 * and the file nm.sco it leaves behind. Each test has its own temporary directory, where it writes
 * the input, starts the program through the fixture's run() and reads the result back. Tables of
 * cases cover the options, the record rewriting and the malformed records. The later tests turn to
 * the file system: links to the output, pipes, devices and failed writes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/capture.h"

namespace {

// LIRN_BIN_DIR must be a string literal from the build, as it is joined to "/notemod" by literal
// concatenation.
const std::string notemod = LIRN_BIN_DIR "/notemod";

struct Notemod : ::testing::Test {
  TempDir dir;
  // Takes the arguments by value, so putting the program path in front leaves the caller's list
  // alone. File names in the arguments are relative to dir.
  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), notemod);
    return run_program(dir.path, args);
  }
  std::string output() const { return read_file(dir.file("nm.sco")); }
  bool output_exists() const { return access(dir.file("nm.sco").c_str(), F_OK) == 0; }
};

struct ArgCase {
  std::vector<std::string> args;
  std::string out;
};

// None of these errors may create nm.sco, which is checked once after all the cases. The name
// nm.sco is refused as input even though no such file exists here.
TEST_F(Notemod, CommandLineErrorsEndWithStatusOne) {
  write_file(dir.file("in.sco"), "4m8");
  ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
  const ArgCase cases[] = {
      {{}, "input file missing\n"},
      {{"-nmh"}, "input file missing\n"},
      {{"in.sco"}, "what must be done?\n"},
      {{"in.sco", "-nms"}, "number after -nms missing\n"},
      {{"-nm", "in.sco"}, "notemod: option should be -nmh, -nmd, -nmq or -nms <n>\n"},
      {{"-nmx", "in.sco"}, "notemod: option should be -nmh, -nmd, -nmq or -nms <n>\n"},
      {{"-nmh", "nm.sco"}, "please rename input file nm.sco\n"},
      {{"-nmh", "missing.sco"}, "Input file missing.sco could not be opened\n"},
      {{"-nmh", "folder"}, "'folder' is not a regular file: not read\n"},
  };
  for (const ArgCase& c : cases) {
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_EQ(r.out, c.out);
  }
  EXPECT_FALSE(output_exists());
}

TEST_F(Notemod, HelpPrintsUsageAndFailsEvenAfterValidOptions) {
  write_file(dir.file("in.sco"), "4m8");
  RunResult r = run({"-nmh", "in.sco", "-h"});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("Usage:\n  notemod <options> <score-file>\nOptions:\n", 0), 0u);
  EXPECT_NE(r.out.find("  -hi  : with -nms, accidentals will be sharp's\n"
                       "Modified score file written to nm.sco\n"),
            std::string::npos);
  EXPECT_FALSE(output_exists());
}

struct ModeCase {
  std::vector<std::string> opts;
  std::string in;
  std::string out;
};

TEST_F(Notemod, ModesRewriteRecords) {
  const std::string tune = "4m8\n7m0e32g1k3 \"my tune\" ";
  // The 4m record is written without a blank after it, so an expected "4m162L20N10" is "4m16"
  // followed by "2L20N10".
  const ModeCase cases[] = {
      {{"-nmh"}, "2L20N5d1i0s0c0g0 ", ""},
      {{"-nmh"}, "4m8 2L20N5d3i0s0c0g0 2L20N5d1i0s2c0g0 ", "4m42L20N2d1i0s0c0g0 2L20N2d1i0s2c0g0 "},
      {{"-nmd"}, tune + "2L20N5d3i0s0c1g2 ", "4m16\n7m0e64g1k3 \"my tune\" 2L20N10d6i0s0c1g2 "},
      {{"-nmd"}, "4m8 2L20N5d3i0s2c0g0 ", "4m162L20N10d3i0s2c0g0 "},
      {{"-nmh"}, tune, "4m4\n7m0e16g1k3 \"my tune\" "},
      {{"-nmq"}, tune + "2L20N5d3i0s0c0g0p-2,4D1,2 ", "4m8\n7m0e32g1k3 \"my tune\" 2L20N5d3i0s0c0g0 "},
      {{"-nmh"}, "4m8 2L20N6d4i0s1c0g0p1,2 ", "4m42L20N3d2i0s1c0g0 "},
      // The p and D parts are dropped in every mode.
      {{"-nmh"}, "4m8 2L20N6d4i0s0c0g0p1,2D1,1 ", "4m42L20N3d2i0s0c0g0 "},
      {{"-nmd"}, "4m8 2L20N5d3i0s0c0g0p-2,4D1,2 ", "4m162L20N10d6i0s0c0g0 "},
      {{"-nms", "1"}, "4m8 2L27N0d2i0s0c2g0p1,3D2,1 ", "4m82L26N0d2i2s0c2g0 "},
      {{"-nms", "1"}, tune + "2L27N0d2i0s0c2g0 ", "4m8\n7m0e32g1k0 \"my tune\" 2L26N0d2i2s0c2g0 "},
      {{"-nms", "1", "-hi"}, "4m8 2L27N0d2i0s0c2g0 ", "4m82L27N0d2i1s0c2g0 "},
      {{"-nms", "-12"}, "4m8 2L27N0d2i0s0c2g0 2L27N1d2i0s2c2g0 ", "4m82L34N0d2i0s0c2g0 2L27N1d2i0s2c2g0 "},
      // Off the score after the shift: only that note goes.
      {{"-nms", "1"}, "4m8 2L0N0d1i0s0c0g0 2L5N0d1i0s0c0g0 ", "4m82L4N0d1i2s0c0g0 "},
      {{"-nms", "-1"}, "4m8 2L44N0d1i0s0c0g0 ", "4m82L44N0d1i2s0c0g0 "},
      {{"-nms", "-2"}, "4m8 2L44N0d1i0s0c0g0 ", "4m8"},
      {{"-nms", "5"}, "4m8 2L-3N0d1i0s0c0g0 2L50N0d1i0s0c0g0 ", "4m8"},
      {{"-nms", "+127"}, "4m8 2L20N0d1i0s0c0g0 ", "4m8"},
      {{"-nmh"}, "4m8", "4m4"},
      {{"-nmq"}, "4m8", "4m8"},
      // Later options replace earlier ones.
      {{"-nmh", "-nmd"}, "4m8", "4m16"},
      {{"-nmhx"}, "4m8", "4m4"},
  };
  // All cases share one directory, so every run after the first must replace the nm.sco of the
  // case before, not add to it.
  for (const ModeCase& c : cases) {
    write_file(dir.file("in.sco"), c.in);
    std::vector<std::string> args = c.opts;
    args.push_back("in.sco");
    RunResult r = run(args);
    EXPECT_EQ(r.status, 0) << c.in << "\n" << r.out;
    EXPECT_EQ(r.out, "Output file: nm.sco\n");
    EXPECT_EQ(output(), c.out) << c.in;
    // The input file must come through unchanged.
    EXPECT_EQ(read_file(dir.file("in.sco")), c.in);
  }
}

TEST_F(Notemod, ShiftMustBeAWholeNumberOfAtMost127) {
  write_file(dir.file("in.sco"), "4m8 2L20N0d1i0s0c0g0 ");
  // The last two are the largest 32-bit int and a number beyond it: overflow must lead to the
  // usage text, not wrap round to a shift in range.
  for (const char* shift : {"abc", "", "5x", "1.5", "128", "-128", "2147483647", "99999999999"}) {
    RunResult r = run({"-nms", shift, "in.sco"});
    EXPECT_EQ(r.status, 1) << shift;
    EXPECT_EQ(r.out.rfind("Usage:\n  notemod <options> <score-file>\n", 0), 0u) << shift;
    EXPECT_FALSE(output_exists()) << shift;
  }
}

TEST_F(Notemod, TabsCarriageReturnsAndFormFeedsAreBlanks) {
  // The quoted name holds no blank, so replacing blanks changes only the separators and the
  // expected output stays the same. The final record follows a newline, which covers the line end
  // as a separator too.
  const std::string twin = "4m8\n7m0e32g1k3 \"tune\" 2L20N5d3i0s0c0g0 2L22N6d4i0s0c0g0\n2L24N8d2i0s0c0g0 \n";
  auto with = [&](char from, const std::string& to) {
    std::string s;
    for (char c : twin) s += c == from ? to : std::string(1, c);
    return s;
  };
  for (const char* mode : {"-nmh", "-nmq"}) {
    write_file(dir.file("in.sco"), twin);
    ASSERT_EQ(run({mode, "in.sco"}).status, 0);
    const std::string expected = output();
    // Makes sure the reference output reaches the last record; otherwise two copies cut short at
    // the same place would compare equal. The pattern stops at N because -nmh changes the number
    // after it.
    ASSERT_NE(expected.find("2L24N"), std::string::npos) << expected;
    for (const std::string& in : {with(' ', "\t"), with('\n', "\r\n"), with(' ', "\f"), with(' ', " \t \r")}) {
      write_file(dir.file("in.sco"), in);
      RunResult r = run({mode, "in.sco"});
      EXPECT_EQ(r.status, 0) << mode << " " << in;
      EXPECT_EQ(r.out, "Output file: nm.sco\n");
      EXPECT_EQ(output(), expected) << mode << " " << in;
    }
  }
}

TEST_F(Notemod, LastFileNameWins) {
  write_file(dir.file("a.sco"), "4m6");
  write_file(dir.file("b.sco"), "4m8");
  RunResult r = run({"-nmq", "a.sco", "b.sco"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(output(), "4m8");
}

// A word without a leading number counts as opcode 0. Values must fit an int both as read and
// after scaling: 2000000000 fits, but -nmd would make it 4000000000, above 2147483647. The case
// with a NUL gives its length explicitly, since a string built from a plain literal would end at
// that byte.
TEST_F(Notemod, BadRecordsStopTheCopy) {
  const ModeCase cases[] = {
      {{"-nmq"}, "4m8 9x ", "notemod: unknown opcode 9\n"},
      {{"-nmq"}, "4m8 hello ", "notemod: unknown opcode 0\n"},
      {{"-nmq"}, "4m8 2L20N0d1i0s0 ", "bad code: 2L20N0d1i0s0\n"},
      {{"-nmq"}, "4mx ", "bad code: 4mx\n"},
      {{"-nmq"}, "7m0e0g0 \"t\" ", "bad code: 7m0e0g0\n"},
      {{"-nmq"}, "7m0e0g0k0 \"\" ", "missing text\n"},
      {{"-nmq"}, "7m0e0g0k0 noquote ", "missing text\n"},
      {{"-nmq"}, "7m0e0g0k0", "missing text\n"},
      {{"-nmq"}, "2L20N99999999999d1i0s0c0g0 ", "bad code: 2L20N99999999999d1i0s0c0g0\n"},
      {{"-nmd"}, "2L20N2000000000d1i0s0c0g0 ", "bad code: 2L20N2000000000d1i0s0c0g0\n"},
      {{"-nmd"}, "4m2000000000", "bad code: 4m2000000000\n"},
      {{"-nmq"}, "2L20N0d1i0s0c0g0p99999999999,0 ", "bad code: 2L20N0d1i0s0c0g0p99999999999,0\n"},
      // A NUL byte does not end the input early.
      {{"-nmq"}, std::string("4m8 \0x 2L1N0d1i0s0c0g0 ", 24), "notemod: unknown opcode 0\n"},
  };
  for (const ModeCase& c : cases) {
    write_file(dir.file("in.sco"), c.in);
    std::vector<std::string> args = c.opts;
    args.push_back("in.sco");
    RunResult r = run(args);
    EXPECT_EQ(r.status, 1) << c.in;
    EXPECT_EQ(r.out, c.out) << c.in;
  }
}

// An error in a record ends the copy with status 1 but still leaves nm.sco holding what came
// before it. The valid record after 9x is not copied.
TEST_F(Notemod, RecordsBeforeAnErrorStayInTheOutput) {
  write_file(dir.file("in.sco"), "4m8\n7m0e0g0k0 \"t\" 2L1N0d1i0s0c0g0 9x 2L2N0d1i0s0c0g0 ");
  RunResult r = run({"-nmq", "in.sco"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(output(), "4m8\n7m0e0g0k0 \"t\" 2L1N0d1i0s0c0g0 ");
}

TEST_F(Notemod, LongNamesAndWords) {
  // A name over 50 characters leaves its rest in the input, read as the next word.
  std::string name(60, 'n');
  // Of the 60 letters 50 are taken as the name; the other 10 are read as a word without a number,
  // hence opcode 0.
  write_file(dir.file("in.sco"), "4m8\n7m0e0g0k0 \"" + name + "\" ");
  RunResult r = run({"-nmq", "in.sco"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "notemod: unknown opcode 0\n");

  // A word over 100 characters is cut by the word reader; the cut word is
  // copied and its unread rest comes next.
  write_file(dir.file("in.sco"), "4m8 2L1N0d1i0s0c0g" + std::string(120, '0') + " ");
  r = run({"-nmq", "in.sco"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "rword: buf overflow\nnotemod: unknown opcode 0\n");
  EXPECT_EQ(output(), "4m82L1N0d1i0s0c0g0 ");
}

// The output is recognised by the file itself, not by its spelling: a path with ./, a hard link
// and a symbolic link all lead to nm.sco. With -nmh any rewrite would show, since 4m8 would become
// 4m4.
TEST_F(Notemod, RefusesEveryNameOfTheOutputFile) {
  const std::string content = "4m8\n7m0e0g0k0 \"t\" 2L1N0d2i0s0c0g0 ";
  write_file(dir.file("nm.sco"), content);
  ASSERT_EQ(link(dir.file("nm.sco").c_str(), dir.file("hard.sco").c_str()), 0);
  ASSERT_EQ(symlink("nm.sco", dir.file("soft.sco").c_str()), 0);
  for (const char* name : {"./nm.sco", "hard.sco", "soft.sco"}) {
    RunResult r = run({"-nmh", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "please rename input file nm.sco\n") << name;
    EXPECT_EQ(output(), content) << name;
  }
}

TEST_F(Notemod, FailedWriteIsNotReportedAsSuccess) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  write_file(dir.file("in.sco"), "4m8");
  // On Linux every write to /dev/full fails with "No space left on device". With buffered output
  // so short a text may fail only at the flush or close, so those results count as well.
  ASSERT_EQ(symlink("/dev/full", dir.file("nm.sco").c_str()), 0);
  RunResult r = run({"-nmq", "in.sco"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Output file nm.sco could not be written: No space left on device\n");
}

TEST_F(Notemod, UnwritableOutput) {
  write_file(dir.file("in.sco"), "4m8");
  // A directory in place of nm.sco blocks the output even for root, whom file permissions would
  // not stop.
  ASSERT_EQ(mkdir(dir.file("nm.sco").c_str(), 0755), 0);
  RunResult r = run({"-nmq", "in.sco"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Output file nm.sco could not be opened: not a regular file\n");
}

// Opening a pipe that has no writer would normally block, and /dev/zero never ends. The file type
// therefore has to be checked before reading, or the test would hang.
TEST_F(Notemod, APipeOrEndlessInputIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(dir.file("p.sco").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.file("z.sco").c_str()), 0);
  for (const std::string name : {"p.sco", "z.sco"}) {
    RunResult r = run({"-nmq", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "'" + name + "' is not a regular file: not read\n");
  }
  EXPECT_FALSE(output_exists());
}

TEST_F(Notemod, AFullDiskKeepsTheEarlierOutput) {
  std::string in = "4m8\n7m0e0g0k0 \"t\" ";
  // The 200 records come to about 3.7 kB, well over the 1024 passed to run_program below, and -nmq
  // copies them at full size.
  for (int i = 0; i < 200; ++i) in += "2L27N" + std::to_string(i) + "d1i0s0c0g0 ";
  write_file(dir.file("in.sco"), in);
  write_file(dir.file("nm.sco"), "earlier");
  // "File too large" is the system's text for a write beyond a file size limit. Unlike a bad
  // record, which leaves the part already copied, a failed write must keep the old nm.sco whole.
  RunResult r = run_program(dir.path, {notemod, "-nmq", "in.sco"}, 1024);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Output file nm.sco could not be written: File too large\n");
  EXPECT_EQ(output(), "earlier");
  // The two entries are in.sco and nm.sco. The empty braces make a default directory_iterator,
  // which is the end iterator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 2);  // nothing left beside them
}

}  // namespace

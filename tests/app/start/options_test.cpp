/*
 * Runs the command-line parser over a table of argument lists and checks the helpers that work on
 * score file names: extension swaps, base names and the change into a file's directory. Each
 * argument list goes through parse(), which builds the argv that parse_options() expects, and the
 * resulting Options is compared field by field. The directory test changes the working directory
 * of the whole process, so it must restore the old one before it ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"
#include "tests/support/capture.h"

namespace {
Options parse(std::vector<const char*> args) {
  // Index 0 of argv is the program name, so an empty list still gives argc 1. args is a copy,
  // which leaves the table row unchanged.
  args.insert(args.begin(), "lirn");
  return parse_options(static_cast<int>(args.size()), args.data());
}
}  // namespace

TEST(LirnOptions, Table) {
  struct Case {
    std::vector<const char*> args;
    OptAction action;
    std::string file, error;
    bool debug, verbose, nt, nc, mm;
  };
  // -db sets debug and verbose, -Xlog just debug. With two file names the last wins, and -h gives
  // usage without an error although an unknown option follows it.
  const Case cases[] = {
      {{}, OptAction::run, "", "", false, false, false, false, false},
      {{"-db"}, OptAction::run, "", "", true, true, false, false, false},
      {{"-Xlog"}, OptAction::run, "", "", true, false, false, false, false},
      {{"-nt", "-nc", "-mm"}, OptAction::run, "", "", false, false, true, true, true},
      {{"a.sco", "b.sco"}, OptAction::run, "b.sco", "", false, false, false, false, false},
      {{"-x"}, OptAction::error, "", "Unexpected option -x (use -h for help)", false, false, false, false, false},
      {{"-dbx"}, OptAction::error, "", "Unexpected option -dbx (use -h for help)", false, false, false, false, false},
      {{"-h", "-x"}, OptAction::usage, "", "", false, false, false, false, false},
      {{"-V"}, OptAction::version, "", "", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Options o = parse(c.args);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(o.action, c.action);
    EXPECT_EQ(o.file, c.file);
    EXPECT_EQ(o.error, c.error);
    EXPECT_EQ(o.debug, c.debug);
    EXPECT_EQ(o.verbose, c.verbose);
    EXPECT_EQ(o.no_def_tunes, c.nt);
    EXPECT_EQ(o.no_jack_connect, c.nc);
    EXPECT_EQ(o.print_midi, c.mm);
  }
}

TEST(LirnOptions, OverlongFileNameIsRefusedNotCut) {
  std::string name(150, 'a');
  name += ".sco";
  Options o = parse({name.c_str()});
  EXPECT_EQ(o.action, OptAction::error);
  EXPECT_TRUE(o.file.empty());
}

TEST(FileNames, ExtensionsStayInTheBaseName) {
  struct Case {
    const char* name;
    bool script;
    const char* sco;
    const char* base;
  };
  // A dot in a directory is no extension, and just the last extension is replaced:
  // a.b/song.scr.bak becomes a.b/song.scr.sco.
  const Case cases[] = {
      {"song.scr", true, "song.sco", "song"},
      {"dir/song.scr", true, "dir/song.sco", "song"},
      {"a.b/song", false, "a.b/song.sco", "song"},
      {"a.b/song.scr.bak", false, "a.b/song.scr.sco", "song.scr"},
      {"song", false, "song.sco", "song"},
      {"song.scrx", false, "song.sco", "song"},
      {"/x.sco", false, "/x.sco", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_script_name(c.name), c.script);
    EXPECT_EQ(with_ext(c.name, ".sco"), c.sco);
    EXPECT_EQ(base_no_ext(c.name), c.base);
  }
}

TEST(FileNames, ChdirToFile) {
  char* old = getcwd(nullptr, 0);
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub.d").c_str(), 0755), 0);
  std::string name = dir.file("sub.d") + "/song.scr";
  EXPECT_TRUE(chdir_to_file(name));
  EXPECT_EQ(name, "song.scr");
  char* now = getcwd(nullptr, 0);
  // getcwd() reports a path without symbolic links, so the expected path is resolved too before
  // the two are compared.
  char* want = realpath(dir.file("sub.d").c_str(), nullptr);
  EXPECT_STREQ(now, want);
  std::string tail = cwd_tail();
  EXPECT_LE(tail.size(), 27u);
  EXPECT_EQ(std::string(want).substr(std::string(want).size() - tail.size()), tail);

  std::string plain = "song.sco";  // no directory: nothing changes
  EXPECT_TRUE(chdir_to_file(plain));
  EXPECT_EQ(plain, "song.sco");
  std::string missing = dir.file("nowhere") + "/song.sco";
  EXPECT_FALSE(chdir_to_file(missing));
  // A failed change must leave the name whole, since the caller still needs its directory part.
  EXPECT_EQ(missing, dir.file("nowhere") + "/song.sco");
  free(want);
  free(now);
  ASSERT_EQ(chdir(old), 0);
  free(old);
}

TEST(FileNames, ScoBasename) {
  // sco_basename() takes no argument; it reads the score_name of the App made here.
  App a;
  for (auto [name, base] : {std::pair{"song.sco", "song"}, {"d.x/tune", "tune"}, {"", ""}}) {
    a.score_name = name;
    EXPECT_STREQ(sco_basename(), base);
  }
}

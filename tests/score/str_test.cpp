/*
 * Checks the fixed-size string type Str and the small integer, character and tag helpers that go
 * with it. Words are split off either from text in memory with strtok, where the caller keeps the
 * position between calls, or from a file with rword, which goes on from the file's own position.
 * Both leave the word in the Str and the delimiter that ended it in sep, and both skip comments
 * once cmt is set. Overflows are reported as messages, so a MessageCapture has to exist before the
 * call that raises them.
 */
#include "score/str.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/case_name.h"

namespace {

// Exactly 100 characters fit. One more and the text is cut to 99, not to 100, and the cut flag is
// set.
TEST(StrCopy, KeepsHundredCharactersAndCutsTheHundredAndFirst) {
  MessageCapture msgs;
  Str s;
  std::string hundred(100, 'x');
  s.cpy(hundred.c_str());
  EXPECT_EQ(std::string(s.s), hundred);
  EXPECT_FALSE(s.cut);
  EXPECT_TRUE(msgs.lines.empty());

  s.cpy((hundred + "y").c_str());
  EXPECT_EQ(std::string(s.s), std::string(99, 'x'));
  EXPECT_TRUE(s.cut);
  EXPECT_TRUE(msgs.has("cpy: buf overflow"));
}

TEST(StrCopy, CatAppendsAndNullEmpties) {
  MessageCapture msgs;
  Str s("abc");
  s.cat("def");
  EXPECT_EQ(std::string(s.s), "abcdef");
  // 6 + 95 = 101 characters is one too many, so the result is cut to 99 as in cpy.
  s.cat(std::string(95, 'z').c_str());
  EXPECT_EQ(s.len(), 99);
  EXPECT_TRUE(msgs.has("cat: buf overflow"));
  // Appending a null pointer empties the string and does not leave it unchanged.
  s.cat(nullptr);
  EXPECT_TRUE(s.empty());
  Str n(nullptr);
  EXPECT_TRUE(n.empty());
}

// The words are the results of successive calls. A sep of 0 means that the text ended, and a cmt
// of 0 is used where no comment character is wanted.
struct TokCase {
  const char* text;
  const char* delims;
  char cmt;
  std::vector<std::pair<std::string, char>> words;  // word, sep
};

class StrTok : public ::testing::TestWithParam<TokCase> {};

TEST_P(StrTok, SplitsWordsAndReportsTheDelimiter) {
  const TokCase& c = GetParam();
  Str s;
  s.cmt = c.cmt;
  // One position serves all calls of a row. A row may ask for more words than the text has, and
  // each further call must give an empty word with sep 0.
  int pos = 0;
  for (const auto& [word, sep] : c.words) {
    s.strtok(c.text, c.delims, &pos);
    EXPECT_EQ(std::string(s.s), word) << c.text;
    EXPECT_EQ(s.sep, sep) << c.text << " word " << word;
  }
}

// Blanks in front of another delimiter are absorbed by it, so "time : 3" ends its first word with
// ':' and not with a blank. Two semicolons enclose an empty word, while repeated tabs count as one
// gap. Tabs split only if they are among the delimiters: "a\tb" stays whole without them. Blanks
// at the end of the text give sep 0, and a comment behind a word gives that word the newline as
// its delimiter.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrTok,
    ::testing::Values(
        TokCase{"add tune1 ;", " ;\n", 0, {{"add", ' '}, {"tune1", ';'}, {"", 0}}},
        TokCase{"time : 3", " :\n", 0, {{"time", ':'}, {"3", 0}}},
        TokCase{"# comment\nput x", " \n", '#', {{"", '\n'}, {"put", ' '}, {"x", 0}}},
        TokCase{"a;;b", " ;\n", 0, {{"a", ';'}, {"", ';'}, {"b", 0}}},
        TokCase{"set x # rest", " \n", '#', {{"set", ' '}, {"x", 0}}},
        TokCase{"set x # rest\nnext", " \n", '#', {{"set", ' '}, {"x", '\n'}, {"next", 0}}},
        // The comment ends the text: the word behind it is not read again.
        TokCase{"set x # rest", " \n", '#', {{"set", ' '}, {"x", 0}, {"", 0}, {"", 0}}},
        TokCase{"a\t\tb", " \t\n", 0, {{"a", '\t'}, {"b", 0}}},
        TokCase{"a\tb c", " \n", 0, {{"a\tb", ' '}, {"c", 0}}},
        TokCase{"word   ", " ;\n", 0, {{"word", 0}}},
        TokCase{"", " \n", 0, {{"", 0}}}),
    LIRN_CASE_NAME(text));

TEST(StrTokEdge, CommentAfterWordAdvancesBehindNewline) {
  Str s;
  s.cmt = '#';
  const char* text = "x # c\nput";
  int pos = 0;
  s.strtok(text, " \n", &pos);
  // The position moves over the comment and its newline to index 6, so the next call starts
  // directly at "put".
  EXPECT_EQ(std::string(text + pos), "put");
}

// strtok keeps 100 characters of a word that is too long, where cpy keeps 99.
TEST(StrTokEdge, OverLongWordKeepsHundredAndEnds) {
  MessageCapture msgs;
  std::string text(150, 'w');
  Str s;
  int pos = 0;
  s.strtok(text.c_str(), " ", &pos);
  EXPECT_EQ(s.len(), 100);
  EXPECT_EQ(s.sep, 0);
  EXPECT_TRUE(msgs.has("strtok: buf overflow"));
}

// The report starts at 100 characters, although a word of that length is kept in full. From there
// on sep is 0 even with a blank behind the word, so a caller sees the end of the text.
TEST(StrTokEdge, WordsOfHundredCharactersOrMoreAreReported) {
  struct Case {
    int length;
    bool reported;
  } cases[] = {{99, false}, {100, true}, {101, true}};
  for (const Case& c : cases) {
    MessageCapture msgs;
    std::string text = std::string(c.length, 'w') + " next";
    Str s;
    int pos = 0;
    s.strtok(text.c_str(), " ", &pos);
    EXPECT_EQ(s.len(), std::min(c.length, 100)) << c.length;
    EXPECT_EQ(msgs.has("strtok: buf overflow"), c.reported) << c.length;
    EXPECT_EQ(s.sep, c.reported ? 0 : ' ') << c.length;
  }
}

// Index 10 lies behind the end of the three-character text; the old content must stay.
TEST(StrTokEdge, PositionPastTheEndIsReportedAndChangesNothing) {
  MessageCapture msgs;
  Str s("keep");
  int pos = 10;
  s.strtok("abc", " ", &pos);
  EXPECT_EQ(std::string(s.s), "keep");
  EXPECT_TRUE(msgs.has("strtok: string=\"abc\", index=10"));
}

// Makes n calls of rword on the text and collects each word with its separator. One Str is used
// throughout, so a word that did not replace the previous one would show.
std::vector<std::pair<std::string, char>> read_words(const std::string& content, const char* delims,
                                                     char cmt, int n) {
  // The cast is harmless because the stream is opened for reading only. It reads from the
  // content's own memory and is closed before the function returns.
  FILE* f = fmemopen(const_cast<char*>(content.data()), content.size(), "r");
  std::vector<std::pair<std::string, char>> out;
  Str s;
  s.cmt = cmt;
  for (int i = 0; i < n; ++i) {
    s.rword(f, delims);
    out.emplace_back(s.s, s.sep);
  }
  std::fclose(f);
  return out;
}

// The end of the file is reported as Str::eof, and reading again gives an empty word with the same
// separator.
TEST(StrRword, WordAtEndOfFileWithoutNewline) {
  auto w = read_words("4m8", " \n", 0, 2);
  EXPECT_EQ(w[0], std::make_pair(std::string("4m8"), Str::eof));
  EXPECT_EQ(w[1], std::make_pair(std::string(""), Str::eof));
}

// The newline wins over the blanks before it, so a caller can tell the last word of a line.
TEST(StrRword, BlanksBeforeNewlineGiveTheNewline) {
  auto w = read_words("first  \nsecond\n", " \n", 0, 3);
  EXPECT_EQ(w[0], std::make_pair(std::string("first"), '\n'));
  EXPECT_EQ(w[1], std::make_pair(std::string("second"), '\n'));
  EXPECT_EQ(w[2], std::make_pair(std::string(""), Str::eof));
}

// Skipping the blanks means reading one character too far; without putting back the 'b' the second
// word would lose it.
TEST(StrRword, BlankBeforeWordIsPushedBack) {
  auto w = read_words("a  b", " \n", 0, 2);
  EXPECT_EQ(w[0], std::make_pair(std::string("a"), ' '));
  EXPECT_EQ(w[1], std::make_pair(std::string("b"), Str::eof));
}

// A comment line at the start yields no word at all, unlike strtok, which gives an empty word
// ending in a newline.
TEST(StrRword, CommentsAreSkipped) {
  auto w = read_words("# head\nkey = 1 # tail\nnext", " \n", '#', 4);
  EXPECT_EQ(w[0].first, "key");
  EXPECT_EQ(w[1].first, "=");
  EXPECT_EQ(w[2], std::make_pair(std::string("1"), '\n'));
  EXPECT_EQ(w[3], std::make_pair(std::string("next"), Str::eof));
}

TEST(StrRword, OverLongWordIsCutAndTheRestStaysUnread) {
  MessageCapture msgs;
  std::string content(120, 'a');
  content += " b";
  auto w = read_words(content, " \n", 0, 2);
  EXPECT_EQ(w[0].first, std::string(99, 'a'));
  EXPECT_TRUE(msgs.has("rword: buf overflow"));
  // The next call goes on inside the same run of letters and does not skip to the "b".
  EXPECT_EQ(w[1].first, std::string(20, 'a'));
}

TEST(StrNames, PathOperations) {
  Str p("/a/b/c.sco");
  EXPECT_STREQ(p.get_dir(), "/a/b");
  EXPECT_STREQ(p.strip_dir(), "c.sco");
  EXPECT_STREQ(p.get_ext(), ".sco");
  Str q("c.sco");
  EXPECT_EQ(q.get_dir(), nullptr);
  Str r("/x/y");
  // Copied into strings at once, so the comparison does not depend on where get_dir keeps its
  // result.
  std::string d1 = p.get_dir();
  std::string d2 = r.get_dir();
  EXPECT_EQ(d1, "/a/b");
  EXPECT_EQ(d2, "/x");
  EXPECT_STREQ(Str("/x").get_dir(), "/");
  // A dot in a directory name does not start an extension.
  EXPECT_EQ(Str("dir.d/file").get_ext(), nullptr);
}

// An existing extension is replaced and a missing one appended; the dot in "my.dir" must not be
// taken for its start.
TEST(StrNames, NewExt) {
  Str a("song.scr");
  a.new_ext(".sco");
  EXPECT_STREQ(a.s, "song.sco");
  Str b("song");
  b.new_ext(".sco");
  EXPECT_STREQ(b.s, "song.sco");
  Str c("my.dir/song");
  c.new_ext(".sco");
  EXPECT_STREQ(c.s, "my.dir/song.sco");
}

TEST(StrCompare, EqualityFindAndFromInt) {
  Str s("gis");
  EXPECT_TRUE(s == "gis");
  EXPECT_TRUE(s != "gi");
  EXPECT_FALSE(s == nullptr);
  const char* names[] = {"a", "gis", "gis"};
  // The first match counts: "gis" is also at index 2, but 1 is returned.
  EXPECT_EQ(s.find_in(names, 3), 1);
  EXPECT_EQ(Str("h").find_in(names, 3), -1);
  Str n;
  EXPECT_STREQ(n.from_int(-42), "-42");
}

TEST(IntFuncs, Table) {
  EXPECT_EQ(imin(3, -2), -2);
  EXPECT_EQ(imax(3, -2), 3);
  EXPECT_EQ(minmax(0, 5, 3), 3);
  EXPECT_EQ(minmax(2, 1, 3), 2);
  // The limits are crossed here: 4 is above hi = 3 and gives 3, whereas testing lo first would
  // give 5.
  EXPECT_EQ(minmax(5, 4, 3), 3);  // hi tested first
  EXPECT_EQ(minmax(0, 2, 3), 2);
  const char* t = "abcb";
  EXPECT_EQ(find_char(t, 'b'), t + 1);
  EXPECT_EQ(find_char(t, 'z'), nullptr);
  // The terminating zero is not found, unlike with the standard strchr.
  EXPECT_EQ(find_char(t, 0), nullptr);
}

TEST(IntFuncs, Tag2Str) {
  EXPECT_STREQ(tag2str('repm'), "repm");
  // A tag of three characters leaves one byte of the integer zero, which must not end up in the
  // text or cut it short.
  EXPECT_STREQ(tag2str('scv'), "scv");
  EXPECT_STREQ(tag2str(0), "");
}

}  // namespace

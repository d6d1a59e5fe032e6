// Documents: line ends, tunes, pseudo-comments, text blocks, history lines
// and the position in messages.
#include <gtest/gtest.h>

#include "tests/engraver/parse/parse_fixture.h"

namespace {

// Flattens the symbols, in document order, into strings that can be compared in one go.
std::vector<std::string> texts(const Parsed& p) {
  std::vector<std::string> v;
  for (const AbcSymbol* s : p.symbols()) v.emplace_back(s->text);
  return v;
}

TEST(Document, LineEndsAndLineNumbers) {
  struct Row {
    const char* name;
    std::string text;
  };
  const Row rows[] = {
      {"LF", "X:1\nT:a\nK:C\n"},
      {"CR", "X:1\rT:a\rK:C\r"},
      {"CRLF", "X:1\r\nT:a\r\nK:C\r\n"},
      {"no final newline", "X:1\nT:a\nK:C"},
  };
  for (const Row& r : rows) {
    Parsed p(r.text);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"X:1", "T:a", "K:C"})) << r.name;
    EXPECT_EQ(p.field('K')->line, 3) << r.name;
    EXPECT_EQ(p.field('K')->state, ParseState::header) << r.name;
    EXPECT_TRUE(p.cap.all().empty()) << r.name;
  }
}

TEST(Document, EmptyLinesEndTunesButNotTheDocumentHeader) {
  Parsed p("%%scale 0.7\n\n\nX:1\nT:one\nK:C\nabc|\n\nX:2\nT:two\nK:G\n");
  EXPECT_EQ(p.tunes(), 2);
  // The setting before the first X: is kept in the first tune's list, directly in front of the X:
  // symbol.
  EXPECT_EQ(p.first->first->next, p.field('X'));
  // The empty lines are counted too: the second X: comes after eight lines, three of them empty.
  EXPECT_EQ(p.field('X', 1)->line, 9);
  EXPECT_EQ(p.kind(SymKind::pseudo)->state, ParseState::outside);
  EXPECT_TRUE(p.cap.all().empty());
}

TEST(Document, CommentsAndTrailingComments) {
  // A percent sign after a backslash does not start a comment, and the backslash stays in the
  // text. Blanks before a real comment are cut off, and a line that is all comment gives no
  // symbol.
  Parsed p("X:1 % ref\n% a comment line\nT:Title \\% not a comment % comment\n%%scale 0.7 % why\nK:C\n");
  EXPECT_EQ(texts(p),
            (std::vector<std::string>{"X:1", "T:Title \\% not a comment", "%%scale 0.7", "K:C"}));
}

TEST(Document, LeadingBlanksAreSkipped) {
  Parsed p("  X:1\n\tK:C\n");
  EXPECT_EQ(texts(p), (std::vector<std::string>{"X:1", "K:C"}));
}

TEST(Document, StateMessages) {
  struct Row {
    std::string text;
    const char* message;
  };
  const Row rows[] = {
      {"X:1\nT:a\n", "unexpected EOF in header definition (line:2)"},
      {"X:1\nK:C\nX:2\nK:C\n", "Previous tune not closed properly (line:3)"},
      {"T:no ref\nK:C\n", "T: without X: (line 1)"},
  };
  for (const Row& r : rows) {
    Parsed p(r.text);
    EXPECT_TRUE(p.cap.has(r.message)) << r.text << (p.cap.all().empty() ? "" : " got " + p.cap.all().front());
  }
  // A T: without X: is reported but still opens a tune, so its K: leads on to the body.
  Parsed t("T:no ref\nK:C\nabc\n");
  EXPECT_EQ(t.parser.state(), ParseState::body);
}

// Inside a block an empty line does not end the tune, and a line starting with %% is plain text.
// The music line after the block makes no symbol here.
TEST(Document, TextBlocksKeepTheirLines) {
  Parsed p("X:1\nK:C\n%%begintext justify\nsome words\n\n%%more\n%%endtext\nabc\n");
  EXPECT_EQ(texts(p), (std::vector<std::string>{"X:1", "K:C", "%%begintext justify", "some words",
                                                "", "%%more", "%%endtext"}));
  for (const AbcSymbol* s : p.symbols())
    if (s->line >= 3) {
      EXPECT_EQ(s->kind, SymKind::pseudo);
    }
  // The block may also be written with the %%fmt prefix, in either case.
  Parsed fmt("%%fmt begintext\nline\n%%FMT endtext\n");
  EXPECT_EQ(texts(fmt).size(), 3u);
  EXPECT_TRUE(fmt.cap.all().empty());
}

// The missing end is reported with the last line read, and the parser is back outside a tune.
TEST(Document, TextBlockWithoutEnd) {
  Parsed p("X:1\nK:C\n%%begintext\nwords\n");
  EXPECT_TRUE(p.cap.has("EOF while parsing %%begintext pseudo-comment (line:4)"));
  EXPECT_EQ(p.parser.state(), ParseState::outside);
}

// Only continuation lines have the kind history; the H: lines themselves do not. A new field or a
// pseudo-comment ends the continuation, and an H: in the body has none, so "dropped" is not
// collected.
TEST(Document, HistoryContinuationLines) {
  Parsed p("X:1\nH:first\nsecond\nthird\nT:title\nH:again\nmore\n%%scale 1\nK:C\nH:body\ndropped\n");
  std::vector<std::string> history;
  for (const AbcSymbol* s : p.symbols())
    if (s->kind == SymKind::history) history.emplace_back(s->text);
  EXPECT_EQ(history, (std::vector<std::string>{"second", "third", "more"}));
  EXPECT_TRUE(p.field('T'));
  EXPECT_TRUE(p.kind(SymKind::pseudo));
  EXPECT_EQ(p.field('H', 2)->state, ParseState::body);
  Parsed last("X:1\nK:C\nabc\n\nX:2\nK:C\n\nX:3\nH:last line");
  EXPECT_EQ(last.cap.all(), (std::vector<std::string>{"unexpected EOF in header definition (line:9)"}));
}

TEST(Document, MessagePositions) {
  Parsed p("X:1\nK:C xyz\n");
  // Characters count from 0 at the start of the line: in "K:C xyz" the x is number 4.
  EXPECT_TRUE(p.cap.has("Unknown token in key specifier (line:2 char:4)"));
}

TEST(Document, OddBytesAndLongLines) {
  std::string doc = "X:1\nT:";
  doc += std::string(200 * 1024, 'a');
  doc += "\nK:C\n";
  // The length is given explicitly: two characters of "T:" and four odd bytes.
  doc += std::string("T:\x01\x02\x7f\xff", 6);
  doc += "\n";
  // push_back is needed because appending "\0" as a literal would add nothing.
  doc.push_back('\0');
  doc += "after NUL\n";
  Parsed p(doc);
  ASSERT_TRUE(p.field('T'));
  // The text keeps its field prefix, hence the 2 on top of the 200 * 1024 letters.
  EXPECT_EQ(std::string(p.field('T')->text).size(), 200 * 1024 + 2);
  EXPECT_EQ(p.field('K')->line, 3);
}

// Walks the list forwards and checks each back link against the symbol just visited, so the first
// must have a null prev and the last must be the tune's last.
TEST(Document, SymbolsAreLinkedBothWays) {
  Parsed p("X:1\nT:a\nM:3/4\nK:C\n");
  const AbcSymbol* prev = nullptr;
  for (const AbcSymbol* s = p.first->first; s; s = s->next) {
    EXPECT_EQ(s->prev, prev);
    EXPECT_EQ(s->tune, p.first);
    // A symbol without a comment has an empty string, not a null pointer.
    EXPECT_STREQ(s->comment, "");
    prev = s;
  }
  EXPECT_EQ(p.first->last, prev);
}

}  // namespace

// The PostScript file: header and footer fields, page frame, and whole
// exports through engrave_abc with the state a run keeps between them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "engraver/engrave.h"
#include "engraver/internal_error.h"
#include "engraver/tune_info.h"
#include "tests/engraver/output/out_fixture.h"

namespace {

using PageText = OutFixture;

// $P0 gives the number on even pages only and $P1 on odd ones, while tabs part the left, middle
// and right fields. Page 1 therefore has an empty left field and a 1 on the right, page 2 the
// reverse. The run's counter ends at 3, ready for the next page.
TEST_F(PageText, HeaderFieldsByPageParity) {
  run.format.header = "$P0\t\t$P1";
  open();
  out.put("%% one\n");
  out.new_page();
  std::string ps = finish();
  size_t page2 = ps.find("%%Page: 2 2");
  ASSERT_NE(page2, std::string::npos);
  std::string p1 = ps.substr(0, page2);
  std::string p2 = ps.substr(page2);
  EXPECT_NE(p1.find("12.0 F3 28.4 2.0 M () show\n575.1 2.0 M (1) lshow\n"), std::string::npos);
  EXPECT_NE(p2.find("28.4 2.0 M (2) show\n575.1 2.0 M () lshow\n"), std::string::npos);
  EXPECT_EQ(run.page_number, 3);
}

// Covers the fields for file name, first title and program name. An unknown letter such as $X
// prints itself, $$ prints one dollar sign and a lone $ at the end vanishes. The accent escape
// becomes the single byte 351 (octal), and a backslash is doubled in the PostScript string.
TEST_F(PageText, FieldsAndEscapes) {
  path = temp("a(b).ps");
  TuneInfo info;
  // The texts are converted as titles are; the name is only escaped.
  info.titles = {"T(1)\\'e"};
  out.set_tune_info(&info);
  run.format.header = "$F|$T|$V|$X|$$|Caf\\'e\\\\|end$";
  open();
  out.put("%% x\n");
  std::string ps = finish();
  std::string name = path.substr(0, path.find("a(b)")) + "a\\(b\\).ps";
  std::string expect = "(" + name + "|T\\(1\\)\351|staffset|X|$|Caf\351\\\\|end) cshow\n";
  EXPECT_NE(ps.find(expect), std::string::npos) << ps.substr(ps.find("%%Page:"), 300);
}

TEST_F(PageText, DateField) {
  run.format.footer = "$D";
  open();
  out.put("%% x\n");
  std::string ps = finish();
  // Month and day, year and time, as the creation date of the header.
  size_t c = ps.find("%%CreationDate: ");
  ASSERT_NE(c, std::string::npos);
  // The 16 skips the comment's keyword and its space. Taking the expected date from the file
  // itself keeps the test independent of the clock.
  std::string date = ps.substr(c + 16, ps.find('\n', c) - c - 16);
  EXPECT_EQ(date.size(), 18u) << date;
  EXPECT_NE(ps.find("(" + date + ") cshow"), std::string::npos);
}

// A backslash and n in the format text starts a second line, which without tabs is centred. The
// closing move of 12 points, one line of the font, lowers the page's origin past it.
TEST_F(PageText, TwoLineHeaderTakesOneLineOfThePage) {
  run.format.header = "left\tmiddle\tright\\nsecond";
  run.format.footer = "foot";
  open();
  out.put("%% x\n");
  std::string ps = finish();
  EXPECT_NE(ps.find("28.4 2.0 M (left) show\n306.0 2.0 M (middle) cshow\n"
                    "575.1 2.0 M (right) lshow\n306.0 -10.0 M (second) cshow\n0 -12.0 T\n"),
            std::string::npos);
  // Footer: its size below the usable height, 2 points up.
  EXPECT_NE(ps.find("12.0 F3 306.0 -773.7 M (foot) cshow\n"), std::string::npos);
}

// A control byte in shown text becomes an octal escape, but in a PostScript line it becomes a
// space: the byte, the space and the form feed before %%EOF give three spaces. Thus %%EOF never
// gets to start a line there. The literal is split before b, which would otherwise count as a
// digit of the hex escape.
TEST_F(PageText, ControlBytesInTextAndPostScriptLines) {
  run.format.header = std::string("a\x01") + "b";
  run.user_postscript = {std::string("/x 1 def\x01 \x0c%%EOF")};
  open();
  out.put("%% x\n");
  std::string ps = finish();
  EXPECT_NE(ps.find("(a\\001b) cshow"), std::string::npos);
  EXPECT_NE(ps.find("/x 1 def   %%EOF\n"), std::string::npos);
  EXPECT_EQ(ps.find('\x01'), std::string::npos);
}

// The page is turned, so the height comes from the paper's 612 points less 14.175 at top and
// bottom, and the centre lies at 396, half of 792.
TEST_F(PageText, Landscape) {
  run.format.landscape = 1;
  run.format.header = "h";
  open();
  out.put("%% x\n");
  EXPECT_NEAR(out.page_space_left(), 612 - 2 * 14.175, 1e-3);
  std::string ps = finish();
  EXPECT_NE(ps.find("%%PageOrientation: Landscape\ngsave 90 rotate 0 -14.2 T\n12.0 F3 396.0 2.0 M (h) cshow\n"),
            std::string::npos);
}

TEST_F(PageText, WriteFailuresAreReported) {
  path = "/dev/full";
  open();
  // This device opens normally but refuses data with a full-disk error, so something must really
  // be written and flushed before close can report it.
  out.put_text(std::string(1 << 16, 'x'));
  out.flush();
  EXPECT_FALSE(out.close());
  EXPECT_TRUE(cap.has("Write error on output file /dev/full"));
}

// Whole exports. Each test keeps its own run state, as a run of the program does.
struct Export : ::testing::Test {
  MsgCapture cap;
  EngraverRun run;
  TempFiles temp;
  int engrave(const std::string& abc, const std::string& path) {
    return engrave_abc_in(run, abc.c_str(), path.c_str());
  }
};

// A document with only format lines is no failure: the result is ok, with a message and a file
// without header or pages.
TEST_F(Export, NoTuneWritesOnlyTheTrailer) {
  std::string path = temp("empty.ps");
  EXPECT_EQ(engrave("%%scale 0.7\n", path), engrave_ok);
  EXPECT_EQ(read_file(path), "%%Trailer\n%%Pages: 0\n%%EOF\n");
  EXPECT_TRUE(cap.has("No tunes written to output file"));
}

// The first path fails on creation, the second opens and fails only on writing, so the two return
// different codes. The last export shows that the same run works on after both.
TEST_F(Export, OutputFailures) {
  std::string missing = temp("no/such/dir.ps");
  EXPECT_EQ(engrave("X:1\nK:C\n", missing), engrave_cannot_create);
  EXPECT_TRUE(cap.has("Cannot create output file " + missing));
  EXPECT_EQ(engrave("X:1\nK:C\n", "/dev/full"), engrave_write_failed);
  EXPECT_EQ(engrave("X:1\nK:C\n", temp("fine.ps")), engrave_ok);
}

// The tune comment takes the number and the first title. A control byte in it becomes a space, and
// its parentheses stay unescaped since this is no PostScript string.
TEST_F(Export, TitleLineAndTuneComment) {
  std::string path = temp("title.ps");
  EXPECT_EQ(engrave("X:7\nT:Fi\x01rst (one)\nT:Sub\nK:C\n", path), engrave_ok);
  std::string ps = read_file(path);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n%%Title: " + path + "\n%%Creator: staffset\n", 0), 0u);
  EXPECT_NE(ps.find("\n% --- 7 (Fi rst (one)) ---\n0 -14.18 T\n"), std::string::npos);
  EXPECT_EQ(ps.find('\x01'), std::string::npos);
}

// The page comments count from 1 in each file, while $P goes on from the run's counter, so the
// second file shows 2. The PostScript line is read twice by the run but must appear once per file,
// and each file has to define its own fonts.
TEST_F(Export, SecondExportOfTheRun) {
  const std::string abc = "%%header $P\n%%postscript /mine 1 def\n\nX:1\nK:C\n";
  std::string a = temp("first.ps");
  std::string b = temp("second.ps");
  ASSERT_EQ(engrave(abc, a), engrave_ok);
  ASSERT_EQ(engrave(abc, b), engrave_ok);
  std::string pa = read_file(a);
  std::string pb = read_file(b);
  EXPECT_NE(pa.find("%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(pb.find("%%Page: 1 1\n"), std::string::npos);
  EXPECT_NE(pa.find("M (1) cshow"), std::string::npos);
  EXPECT_NE(pb.find("M (2) cshow"), std::string::npos);
  EXPECT_EQ(count_of(pb, "/mine 1 def\n"), 1);
  for (const std::string& ps : {pa, pb}) {
    EXPECT_NE(ps.find("/Times-Roman-ISO /Times-Roman mkfontext\n"), std::string::npos);
    EXPECT_NE(ps.find("/F0{"), std::string::npos);
  }
}

TEST_F(Export, FormatInsideATuneEndsWithIt) {
  ASSERT_EQ(engrave("%%scale 0.5\n\nX:1\n%%topspace 99\n%%measurenb 4\nK:C\n", temp("f.ps")),
            engrave_ok);
  // The scale is set before the tune and outlives the export; topspace is set inside the tune and
  // returns to its default of 14.175.
  EXPECT_FLOAT_EQ(run.format.scale, 0.5f);
  EXPECT_FLOAT_EQ(run.format.topspace, 14.175f);
  // Without the empty line between them, the second tune still starts from the format before the first.
  ASSERT_EQ(engrave("X:1\n%%scale 0.9\nK:C\nX:2\nK:C\n%%topspace 30\n", temp("two.ps")), engrave_ok);
  EXPECT_FLOAT_EQ(run.format.scale, 0.5f);
  EXPECT_FLOAT_EQ(run.format.topspace, 14.175f);
  // Without a tune these lines stand at file level, yet both values are back at 0 after the
  // export, unlike the scale.
  ASSERT_EQ(engrave("%%measurenb 4\n%%measurebox 1\n", temp("g.ps")), engrave_ok);
  EXPECT_EQ(run.format.measurenb, 0);
  EXPECT_EQ(run.format.measurebox, 0);
}

// After an empty line a T: field alone starts a tune. It has no number, hence the two spaces
// before its title.
TEST_F(Export, EveryTuneOfTheDocumentIsProcessed) {
  std::string path = temp("many.ps");
  ASSERT_EQ(engrave("X:1\nT:one\nK:C\n\nX:2\nT:two\nK:C\n\nT:three\nK:C\n", path), engrave_ok);
  std::string ps = read_file(path);
  EXPECT_NE(ps.find("% --- 1 (one) ---"), std::string::npos);
  EXPECT_NE(ps.find("% --- 2 (two) ---"), std::string::npos);
  EXPECT_NE(ps.find("% ---  (three) ---"), std::string::npos);
  EXPECT_FALSE(cap.has("No tunes written to output file"));
}

// 500 bad keys produce 199 messages and the closing notice, 200 in all. The count starts anew with
// the next export, whose single bad key is reported.
TEST_F(Export, MessagesArePerExportAndBounded) {
  std::string abc = "X:1\n";
  for (int i = 0; i < 500; ++i) abc += "K:C xyz\n";
  ASSERT_EQ(engrave(abc, temp("noisy.ps")), engrave_ok);
  EXPECT_EQ(cap.all().size(), size_t{200});
  EXPECT_EQ(cap.all().back(), "Too many messages; the rest are not shown");
  cap.clear();
  ASSERT_EQ(engrave("X:1\nK:C xyz\n", temp("quiet.ps")), engrave_ok);
  EXPECT_EQ(cap.all().size(), 1u);
}

// The last argument decides: with false the error is reported and the call returns, with true it
// throws EngraveAbort after its final message.
TEST(InternalError, StopsOnlyTheExport) {
  MsgCapture cap;
  Messages msg;
  internal_error(msg, "Only one symbol", false);
  EXPECT_EQ(cap.all(), (std::vector<std::string>{"This cannot happen! Internal error: Only one symbol",
                                                 "Trying to continue..."}));
  cap.clear();
  EXPECT_THROW(internal_error(msg, "Symbol not drawn", true), EngraveAbort);
  EXPECT_EQ(cap.all().back(), "Emergency stop");
}

}  // namespace

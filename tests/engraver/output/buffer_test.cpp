// The output buffer: staff fields, line marks and flushing into pages.
#include <gtest/gtest.h>

#include <vector>

#include "engraver/out_buffer.h"
#include "engraver/ps_format.h"
#include "tests/engraver/output/out_fixture.h"

namespace {

// A field is a fixed 12 characters wide, so filling it moves nothing after it. The value is the
// staff's position plus the offset given: 10000 - 99.99 prints as 9900.0. Values too large for the
// width are capped at 999999999.0.
TEST(OutBuffer, StaffFieldsAreFilledInPlace) {
  OutBuffer b;
  b.commit("a \x01 ");  // a stray control byte in user text is not a field
  b.staff_y_field(0, -99.99f);
  b.commit(" M ");
  b.staff_y_field(1, 123.3f);
  b.commit(" ");
  b.staff_y_field(2, 0.5f);
  b.commit(" ");
  b.staff_y_field(7, 1);  // no such staff: stays 0
  const std::vector<float> staff_y = {10000, -20000, 1e12f};
  b.fix_staff_offsets(staff_y);
  EXPECT_EQ(b.text(), std::string("a \x01 ") + "      9900.0 M     -19876.7  999999999.0 " +
                          "         0.0");
}

// The first field lies before the mark and keeps its 0.0; the second becomes 10 + 2.
TEST(OutBuffer, OnlyFieldsAfterTheLastMarkAreFilled) {
  OutBuffer b;
  b.staff_y_field(0, 1);
  b.mark(0, 1);
  b.staff_y_field(0, 2);
  const std::vector<float> staff_y = {10};
  b.fix_staff_offsets(staff_y);
  EXPECT_EQ(b.text(), "         0.0        12.0");
}

TEST(OutBuffer, HundredMarksAtMost) {
  OutBuffer b;
  for (int i = 0; i < BUFFLN; ++i) EXPECT_TRUE(b.mark(0, 1));
  EXPECT_FALSE(b.mark(0, 1));
  b.reset();
  EXPECT_TRUE(b.mark(0, 1));
}

using PsBuffer = OutFixture;

// Music units are scaled by 0.65, so skip(10) lowers y by 6.5. The unscaled 13 points are divided
// by the scale before they are written, giving 20.00 in the output.
TEST_F(PsBuffer, SkipsLowerTheBufferInMusicOrPageUnits) {
  open();
  out.skip(10);
  EXPECT_FLOAT_EQ(out.buffer().y(), -6.5f);
  out.skip_unscaled(13);
  EXPECT_FLOAT_EQ(out.buffer().y(), -19.5f);
  EXPECT_EQ(out.buffer().text(), "0 -10.00 T\n0 -20.00 T\n");
}

TEST_F(PsBuffer, LinesFlowOntoNewPages) {
  open();
  // 763.65 points of page room; each line takes 65 points: 11 lines a page.
  for (int i = 0; i < 30; ++i) {
    out.put("%% line %d\n", i);
    out.skip(100);
    out.mark_line();
  }
  std::string ps = finish();
  EXPECT_EQ(count_of(ps, "%%Page: "), 3);
  EXPECT_EQ(count_of(ps, "%%PageTrailer\ngrestore\nshowpage\n"), 3);
  EXPECT_NE(ps.find("%%Pages: 3\n%%EOF\n"), std::string::npos);
  size_t page2 = ps.find("%%Page: 2 2");
  EXPECT_GT(page2, ps.find("% line 10\n"));
  EXPECT_LT(page2, ps.find("% line 11\n"));
  // Every page sets the scale and margin again.
  EXPECT_EQ(count_of(ps, "0.65000 dup scale\n"), 3);
  EXPECT_EQ(count_of(ps, "43.6 0 T\n"), 3);
}

// Lines l0 to l100 ask for one mark more than the buffer holds. The refused mark costs only a
// possible break point; the text still comes out.
TEST_F(PsBuffer, TheHundredAndFirstMarkKeepsItsText) {
  open();
  out.set_buffering(true);
  out.tune_started();
  for (int i = 0; i < BUFFLN + 1; ++i) {
    out.put("%% l%d\n", i);
    out.mark_line();
  }
  EXPECT_TRUE(cap.has("max number of buffer lines exceeded -- check BUFFLN"));
  std::string ps = finish();
  EXPECT_NE(ps.find("% l100\n"), std::string::npos);
}

// The oversized piece is written whole and buffering is switched off, with a message about page
// breaks.
TEST_F(PsBuffer, APieceLargerThanTheRoomIsKept) {
  open();
  std::string big(BUFFSZ + 50000, 'x');
  out.put_text(big);
  out.check_room();
  EXPECT_TRUE(cap.has("Possibly bad page breaks, BUFFSZ exceeded"));
  EXPECT_FALSE(out.buffering());
  std::string ps = finish();
  EXPECT_NE(ps.find(big), std::string::npos);
}

TEST_F(PsBuffer, SecondTuneThatDoesNotFitStartsANewPage) {
  open();
  out.set_buffering(true);
  out.tune_started();
  out.put("%% first\n");
  out.skip(1000);  // 650 points
  out.mark_line();
  out.flush();
  out.set_buffering(true);
  out.tune_started();
  out.put("%% second\n");
  // Together 650 + 260 = 910 points exceed the page room, though each tune fits alone. Buffering
  // holds the second back until its height is known, so the break falls before it.
  out.skip(400);  // 260 points: no longer fits below the first
  out.mark_line();
  std::string ps = finish();
  size_t page2 = ps.find("%%Page: 2 2");
  ASSERT_NE(page2, std::string::npos);
  EXPECT_LT(ps.find("% first"), page2);
  EXPECT_GT(ps.find("% second"), page2);
}

// The stored selection is written again right after the new page's setup, because each page starts
// from its own graphics state.
TEST_F(PsBuffer, ANewPageRepeatsTheTextFont) {
  open();
  out.put("%% a\n");
  out.set_text_font_selection("10.0 F3 ");
  out.new_page();
  std::string ps = finish();
  EXPECT_NE(ps.find("%%Page: 2 2\ngsave 0 777.8 T\n10.0 F3 \n"), std::string::npos);
}

// The first tune uses the page already begun, so three tunes make three pages with no blank one.
TEST_F(PsBuffer, OnePerPageStartsEveryLaterTuneOnANewPage) {
  run.format.oneperpage = 1;
  open();
  for (int t = 0; t < 3; ++t) {
    out.set_buffering(true);
    out.tune_started();
    out.put("%% tune %d\n", t);
    out.mark_line();
    out.flush();
  }
  EXPECT_EQ(count_of(finish(), "%%Page: "), 3);
}

// Courier is chosen once the header is out, so it gets no definition there: its size 9.0 is kept,
// but the font selected is F0.
TEST_F(PsBuffer, FontsTheFileDoesNotDefineFallBackToTheFirst) {
  open();
  out.put("%% start\n");
  FontChoice late;
  set_font_choice(late, run.fonts, "Courier", 9, out.header_written(), msg);
  out.set_font(late);
  EXPECT_TRUE(cap.has("Font \"Courier\" not predefined; using first in list"));
  out.set_font(run.format.textfont);
  std::string ps = finish();
  EXPECT_NE(ps.find("9.0 F0 10.0 F3 "), std::string::npos);
  EXPECT_NE(ps.find("/F3{dup 0.8 mul /fh exch def /Times-Roman-ISO exch selectfont}!"),
            std::string::npos);
  EXPECT_EQ(ps.find("/F4"), std::string::npos);
}

}  // namespace

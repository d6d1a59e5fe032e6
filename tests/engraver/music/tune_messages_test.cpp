// Messages of tune processing about fields, overlays and staves, with the
// line they name, from whole documents that still engrave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engraver/render_lines.h"
#include "tests/engraver/msg_capture.h"
#include "tests/engraver/render/engrave_check.h"

namespace {

struct TuneMessages : ::testing::Test {
  MsgCapture cap;
  TempFiles temp;
  std::string ps = temp("messages.ps");

  void engrave(const std::string& abc) {
    cap.clear();
    engrave_checked(abc, ps, temp);
  }
};

TEST_F(TuneMessages, FieldsWithoutUseAreNamedWithWhereTheyStand) {
  struct Case {
    const char* abc;
    std::vector<std::string> messages;
  } cases[] = {
      {"Y:outside\n\nX:1\nT:t\nK:C\nc4|\n", {"global info 'Y:' not treated (line 1)"}},
      {"X:1\nT:t\nY:header\nK:C\nc4|\n", {"header info 'Y:' not treated (line 3)"}},
      {"X:1\nT:t\nK:C\nc4|\nY:body\nc4|\n", {"tune info 'Y:' not treated (line 5)"}},
      {"X:1\nT:t\nK:C\nc2 [Y:inline] c2|\n", {"embedded info 'Y:' not treated (line 4)"}},
      // Fields read elsewhere or without effect on the page say nothing.
      {"X:1\nT:t\nE:8\nF:file\nG:group\nI:abc\nu:ignored\nK:C\nc4|\nd: .\nw: la\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abc);
    engrave(c.abc);
    EXPECT_EQ(cap.all(), c.messages);
  }
}

// A '(&' of one voice and a '&' in another: the overlay is not closed and
// starts with the measure instead.
TEST_F(TuneMessages, AnOverlayStartOfAnotherVoiceIsNotClosed) {
  engrave("X:1\nT:t\nM:2/4\nL:1/8\nK:C\nV:1\ncd (&ef [V:2] CD & EF|\nV:2\nGA Bc|\n");
  EXPECT_TRUE(cap.has("Voice overlay not closed (line 7)"));
}

// The bars an overlay voice is given carry the line of the music they come from.
TEST_F(TuneMessages, OverlayBarsNameTheirLine) {
  engrave("X:1\nT:t\nM:2/4\nL:1/8\nK:C\nc2 d2 e2 f2 & g2|cdef|\n");
  ASSERT_FALSE(cap.all().empty());
  for (const std::string& m : cap.all()) EXPECT_NE(m.find("(line 6)"), std::string::npos) << m;
}

// A 17th voice of its own staff has none left: it shares the 16th.
TEST_F(TuneMessages, ASeventeenthStaffFromAVoiceFieldSharesTheLast) {
  std::string dump;
  set_layout_dump_target(&dump);
  std::string abc = "X:1\nT:t\nM:2/4\nL:1/8\nK:C\n";
  for (int v = 1; v <= 17; ++v) abc += "V:" + std::to_string(v) + "\ncdef|\n";
  engrave(abc);
  set_layout_dump_target(nullptr);
  EXPECT_EQ(cap.all(), std::vector<std::string>{"Too many staves (line 38)"});
  EXPECT_NE(dump.find(" 16:1@"), std::string::npos) << dump;
  // The staves of the first line: 16 positions.
  size_t staff = dump.find(" staff"), end = dump.find(';', staff);
  ASSERT_NE(end, std::string::npos) << dump;
  EXPECT_EQ(std::count(dump.begin() + static_cast<long>(staff) + 6, dump.begin() + static_cast<long>(end), ' '), 16)
      << dump.substr(0, 400);
}

}  // namespace

/*
 * Checks the small building blocks under the score model at their edges: bad indices, equal
 * elements, failed removals, long chains, and numbers that are cut short or too big. Array reports
 * through the message capture while SLL prints to standard output, so the tests collect errors in
 * two different ways.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "score/array.h"
#include "score/scan.h"
#include "score/sll.h"
#include "tests/support/capture.h"

namespace {

TEST(Array, BadIndexUsesElementZero) {
  MessageCapture msgs;
  Array<int, 4> a{};
  a[2] = 7;
  // Index 4 is past the end, so the reference is to element 0 and the 9 lands there; reading a[-1]
  // gives the same element.
  a[4] = 9;
  EXPECT_EQ(a[0], 9);
  EXPECT_EQ(a[2], 7);
  EXPECT_EQ(a[-1], 9);
  EXPECT_TRUE(msgs.has("Array: index=4 (>=4)"));
  EXPECT_TRUE(msgs.has("Array: index=-1 (>=4)"));
}

std::string list_text(const SLL<int>& l) {
  std::string out;
  for (auto* n = l.lis; n; n = n->nxt) out += std::to_string(n->d) + " ";
  return out;
}

// Takes a plain function pointer, so the lambdas passed in capture nothing and build their own
// lists. Those lists are destroyed before the capture ends.
std::string captured_stdout(void (*fn)()) {
  testing::internal::CaptureStdout();
  fn();
  return testing::internal::GetCapturedStdout();
}

TEST(SLL, OrderedInsertSkipsEqualElements) {
  SLL<int> l;
  // The second 5 and the second 1 are dropped, leaving four nodes out of six values.
  for (int v : {5, 1, 3, 5, 9, 1}) l.insert(v);
  EXPECT_EQ(list_text(l), "1 3 5 9 ");
  l.prepend(0);
  EXPECT_EQ(list_text(l), "0 1 3 5 9 ");
}

TEST(SLL, RemoveReturnsTheFollowingNode) {
  SLL<int> l;
  for (int v : {1, 2, 3}) l.insert(v);
  // Removing by node returns the node after it, so a loop can go on from there; removing by value
  // returns a bool.
  auto* next = l.remove(l.lis->nxt);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->d, 3);
  EXPECT_EQ(list_text(l), "1 3 ");
  EXPECT_TRUE(l.remove(3));
  EXPECT_EQ(list_text(l), "1 ");
}

TEST(SLL, FailedRemovalsPrintTheirMessages) {
  EXPECT_EQ(captured_stdout([] {
              SLL<int> l;
              EXPECT_EQ(l.remove(l.lis), nullptr);
            }),
            "SLL: lis=0\n");
  EXPECT_EQ(captured_stdout([] {
              SLL<int> l, other;
              l.insert(1);
              other.insert(2);
              EXPECT_EQ(l.remove(other.lis), nullptr);
            }),
            "SLL: remove: ptr not found\n");
  EXPECT_EQ(captured_stdout([] {
              SLL<int> l;
              l.insert(1);
              EXPECT_FALSE(l.remove(4));
            }),
            "SLL: remove: elm not found\n");
}

TEST(SLL, LongChainsAreFreedWithoutRecursion) {
  SLL<int> l;
  // One call frame per node would exhaust the stack at a million nodes.
  for (int i = 0; i < 1000000; ++i) l.prepend(i);
  l.reset();
  EXPECT_TRUE(l.empty());
}

TEST(Scan, ValuesCountedFromTheLeft) {
  // count is the number of values stored. The leading %*u is matched but not stored, so "4m8"
  // counts 1. Scanning stops at the first mismatch, as at the \r after five values, and a number
  // too big for int sets overflow without being counted.
  struct Case {
    const char* text;
    const char* fmt;
    int count;
    bool overflow;
    int first;
  } cases[] = {
      {"2L20N5d1i0s0c0g0", "%*uL%dN%dd%di%ds%dc%dg%dp%d,%dD%d,%d", 7, false, 20},
      {"2L20N5d1i0s0c0g0p-2,4D1,0", "%*uL%dN%dd%di%ds%dc%dg%dp%d,%dD%d,%d", 11, false, 20},
      {"2L20N0d1i0s0\r", "%*uL%dN%dd%di%ds%dc%dg%d", 5, false, 20},
      {"2L-3N0", "%*uL%dN%d", 2, false, -3},
      {"2L99999999999N0", "%*uL%dN%d", 0, true, 0},
      {"2Lx", "%*uL%d", 0, false, 0},
      {"4m8", "%*um%d", 1, false, 8},
      {"4m", "%*um%d", 0, false, 0},
      {"7m0e16g1k3", "%*um%de%dg%dk%d", 4, false, 0},
  };
  for (const Case& c : cases) {
    int v[11] = {};
    ScanResult r = scan_fields(c.text, c.fmt, v, 11);
    EXPECT_EQ(r.count, c.count) << c.text;
    EXPECT_EQ(r.overflow, c.overflow) << c.text;
    if (c.count) {
      EXPECT_EQ(v[0], c.first) << c.text;
    }
  }
}

TEST(Scan, LeadingInt) {
  EXPECT_EQ(leading_int("4m8"), 4);
  EXPECT_EQ(leading_int("x4"), 0);
  // Numbers outside the int range are clamped to its nearest end; text without a leading number
  // gives 0.
  EXPECT_EQ(leading_int("99999999999999999999x"), 2147483647);
  EXPECT_EQ(leading_int("-9999999999999"), -2147483647 - 1);
}

}  // namespace

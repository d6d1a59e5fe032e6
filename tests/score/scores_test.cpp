/*
 * Checks the tune-name table and the list of scores through the fixture's shared tn and scores,
 * including what they report for bad input. The list tests add heap-made scores and look them up
 * by name, index or pointer, while a MessageCapture collects the reports. Removing and swapping
 * call out through the global score_hooks, so those tests install a hook, record its calls in
 * namespace-scope variables and set the hook back to null at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"

namespace {

using TuneList = ModelTest;

TEST_F(TuneList, NameTableDoublesAndCopiesNames) {
  std::string names[120];
  for (int i = 0; i < 120; ++i) {
    names[i] = std::string("n").append(std::to_string(i));
    EXPECT_EQ(tn.add(names[i].c_str()), i);
  }
  EXPECT_EQ(tn.cap, 200);
  // The caller's string changes after the add, so "n7" can come back only from a copy held by the
  // table.
  names[7] = "changed";
  EXPECT_STREQ(tn.name(7), "n7");
  // -1 and 120 lie just outside the stored indexes 0 to 119, and both read as "?".
  EXPECT_STREQ(tn.name(-1), "?");
  EXPECT_STREQ(tn.name(120), "?");
  std::string longname(80, 'x');
  EXPECT_EQ(std::string(tn.name(tn.add(longname.c_str()))), std::string(50, 'x'));
  tn.replace(3, "new");
  EXPECT_STREQ(tn.name(3), "new");
}

// Both add and replace convert the quotes, and each reports it once, hence two messages.
TEST_F(TuneList, DoubleQuotesInNamesBecomeSingleQuotes) {
  MessageCapture msgs;
  int i = tn.add("say \"hi\"");
  EXPECT_STREQ(tn.name(i), "say 'hi'");
  tn.replace(i, "a\"b");
  EXPECT_STREQ(tn.name(i), "a'b");
  EXPECT_EQ(msgs.lines.size(), 2u);
}

TEST_F(TuneList, FindGetIndAndIndexing) {
  MessageCapture msgs;
  EXPECT_EQ(scores[0], nullptr);
  EXPECT_TRUE(msgs.has("Scores::[] ind=0?"));
  auto* a = new Score("a", 40, kind_tune);
  auto* anon = new Score(nullptr, 40, kind_tune);
  auto* b = new Score("b", 40, kind_tune);
  for (Score* s : {a, anon, b}) scores.add(s);
  EXPECT_EQ(scores.find("b"), b);
  EXPECT_EQ(scores.find("?"), anon);
  EXPECT_EQ(scores.find("c"), nullptr);
  EXPECT_EQ(scores.find(""), nullptr);
  EXPECT_TRUE(msgs.has("null name"));
  // With three scores in the list, index 5 is reported and falls back to the first one; the empty
  // list above has none to fall back to and gives null.
  EXPECT_EQ(scores[5], a);
  EXPECT_TRUE(msgs.has("Scores::[] ind=5?"));
  EXPECT_EQ(scores[-1], a);
  EXPECT_EQ(scores.get_ind(b), 2);
  Score stray(nullptr, 40, kind_tune);
  EXPECT_EQ(scores.get_ind(&stray), -1);
  EXPECT_TRUE(msgs.has("Scores::get_ind: sc unknown"));
}

TEST_F(TuneList, ListDoublesWhenFull) {
  for (int i = 0; i < 51; ++i) scores.add(new Score(nullptr, 1, kind_tune));
  EXPECT_EQ(scores.cap, 100);
  EXPECT_EQ(scores.count(), 51);
}

Score* removed = nullptr;
std::string relabels;

TEST_F(TuneList, RemoveClosesTheGapAndTellsTheApplication) {
  score_hooks.tune_removed = [](Score* sc) { removed = sc; };
  auto* a = new Score("a", 40, kind_tune);
  auto* b = new Score("b", 40, kind_tune);
  auto* c = new Score("c", 40, kind_tune);
  for (Score* s : {a, b, c}) scores.add(s);
  scores.remove(b);
  EXPECT_EQ(removed, b);
  EXPECT_EQ(scores.count(), 2);
  EXPECT_EQ(scores.items[1], c);
  MessageCapture msgs;
  Score stray(nullptr, 40, kind_tune);
  // Cleared so that b, left from the first removal, can't hide whether the hook ran for the stray
  // score.
  removed = nullptr;
  scores.remove(&stray);
  EXPECT_EQ(removed, nullptr);
  EXPECT_TRUE(msgs.has("Scores::get_ind: sc unknown"));
  score_hooks.tune_removed = nullptr;
}

TEST_F(TuneList, SwapKeepsButtonsInPlaceAndRelabelsThem) {
  score_hooks.relabel_button = [](RButton* but, const char* label) {
    relabels += std::to_string(reinterpret_cast<intptr_t>(but)) + "=" + label + " ";
  };
  auto* a = new Score("a", 40, kind_tune);
  auto* anon = new Score(nullptr, 40, kind_tune);
  // Small integers serve as button handles; they are compared and printed here, never
  // dereferenced.
  a->rbut = reinterpret_cast<RButton*>(1);
  anon->rbut = reinterpret_cast<RButton*>(2);
  scores.add(a);
  scores.add(anon);
  // The scores trade places but the buttons belong to the positions: anon moves to index 0 and
  // takes button 1, a takes button 2, and both get the label of their new score.
  scores.swap(0, 1);
  EXPECT_EQ(scores.items[0], anon);
  EXPECT_EQ(anon->rbut, reinterpret_cast<RButton*>(1));
  EXPECT_EQ(a->rbut, reinterpret_cast<RButton*>(2));
  EXPECT_EQ(relabels, "1=? 2=a ");
  score_hooks.relabel_button = nullptr;
}

}  // namespace

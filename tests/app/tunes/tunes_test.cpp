// Tune commands on the model, with the tunes list stood in by a list of labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "tests/score/model_fixture.h"
#include "tests/support/capture.h"
#include "toolkit/rbutton.h"

namespace {
// The buttons in row order. They are owned here: del_row() or TearDown() deletes them.
std::vector<RButton*> rows;
std::map<RButton*, std::string> labels;
std::vector<std::string> events;

// The text goes into the labels map, while the button itself gets an empty Label. Its number is
// the row count before the insertion.
RButton* add_row(const char* label) {
  auto* rb = new RButton(static_cast<int>(rows.size()), Label(""), nullptr, nullptr);
  rows.push_back(rb);
  labels[rb] = label;
  return rb;
}
// The button must be in rows, because erasing the end iterator is undefined. Both containers drop
// the pointer before the button is deleted.
void del_row(RButton* rb) {
  rows.erase(std::find(rows.begin(), rows.end(), rb));
  labels.erase(rb);
  delete rb;
}
void relabel(RButton* rb, const char* label) { labels[rb] = label; }

struct Tunes : ModelTest {
  App a;
  MessageCapture msgs;
  // The hooks go in before the two tunes are made, so that their buttons arrive in rows through
  // add_row(). Selecting index 0 then gives the commands a current tune.
  void SetUp() override {
    ModelTest::SetUp();
    rows.clear();
    labels.clear();
    events.clear();
    a.hooks.add_tune_button = add_row;
    a.hooks.delete_tune_button = del_row;
    a.hooks.tune_renamed = [](Score* sc) { relabel(sc->rbut, tune_name(sc)); };
    a.hooks.prompt_result = [](const char* t) { events.push_back(t); };
    a.hooks.score_changed = [] { events.push_back("red"); };
    score_hooks.relabel_button = relabel;
    new_tune("tune1");
    new_tune("tune2");
    a.select_tune(0);
  }
  // CommandSequences calls this by hand between its cases. score_hooks is global, so its pointer
  // is taken out again, and rows is emptied after the deletes so that no button is freed twice.
  void TearDown() override {
    score_hooks.relabel_button = nullptr;
    ModelTest::TearDown();
    for (RButton* rb : rows) delete rb;
    rows.clear();
  }
  // The first word is the command and the rest of the text is its argument, spaces included:
  // 'rename say "hi"' passes 'say "hi"'. For 'up' the argument stays empty.
  void run(const std::string& op) {
    std::istringstream in(op);
    std::string cmd, arg;
    in >> cmd;
    std::getline(in >> std::ws, arg);
    if (cmd == "add") a.add_tune(arg.c_str());
    else if (cmd == "copy") a.copy_tune(arg.c_str());
    else if (cmd == "rename") a.rename_tune(arg.c_str());
    else if (cmd == "sel") a.select_tune(std::stoi(arg));
    else if (cmd == "up") a.move_tune(-1);
    else if (cmd == "down") a.move_tune(1);
    else if (cmd == "del") a.delete_tune();
    else FAIL() << op;
  }
  // Tune names in list order, '|', the button labels in row order, then the current tune.
  std::string state() {
    std::string s;
    // scores.last is the index of the last tune, not a count, hence the <=.
    for (int i = 0; i <= scores.last; ++i) s += std::string(tune_name(scores.items[i])) + " ";
    s += "|";
    for (RButton* rb : rows) s += " " + labels[rb];
    s += " | ";
    s += a.cur_tune ? tune_name(a.cur_tune) : "-";
    s += "@" + std::to_string(a.list_index);
    return s;
  }
};
}  // namespace

TEST_F(Tunes, CommandSequences) {
  struct Case {
    std::vector<std::string> ops;
    std::string state;
  };
  // After 'del' there is no current tune although the index stays 0, so further del, copy and
  // rename commands change nothing until a 'sel'. Copying to an unknown name adds a tune, a move
  // past either end is ignored, names with a quote are refused, and 60 letters are cut to 50. 'sel
  // 7' keeps the current tune but stores the index 7.
  const Case cases[] = {
      {{}, "tune1 tune2 | tune1 tune2 | tune1@0"},
      {{"add x", "add x"}, "tune1 tune2 x x | tune1 tune2 x x | tune1@0"},
      {{"up"}, "tune1 tune2 | tune1 tune2 | tune1@0"},
      {{"down"}, "tune2 tune1 | tune2 tune1 | tune1@1"},
      {{"down", "down"}, "tune2 tune1 | tune2 tune1 | tune1@1"},
      {{"sel 1", "up"}, "tune2 tune1 | tune2 tune1 | tune2@0"},
      {{"rename melody"}, "melody tune2 | melody tune2 | melody@0"},
      {{"copy tune2"}, "tune1 tune2 | tune1 tune2 | tune1@0"},
      {{"copy fresh"}, "tune1 tune2 fresh | tune1 tune2 fresh | tune1@0"},
      {{"del"}, "tune2 | tune2 | -@0"},
      {{"del", "del", "copy y", "rename z"}, "tune2 | tune2 | -@0"},
      {{"del", "sel 0"}, "tune2 | tune2 | tune2@0"},
      {{"sel 7"}, "tune1 tune2 | tune1 tune2 | tune1@7"},
      {{"rename say \"hi\"", "add a\"b", "copy c\"d"}, "tune1 tune2 | tune1 tune2 | tune1@0"},
      {{"rename " + std::string(60, 'n')},
       std::string(50, 'n') + " tune2 | " + std::string(50, 'n') + " tune2 | " + std::string(50, 'n') + "@0"},
  };
  for (const Case& c : cases) {
    // The framework has already set the fixture up once, so each case first tears that state down.
    // The framework's own TearDown() ends the last case.
    TearDown();
    SetUp();
    std::string trace;
    for (const std::string& op : c.ops) trace += op + "; ";
    SCOPED_TRACE(trace);
    for (const std::string& op : c.ops) run(op);
    EXPECT_EQ(state(), c.state);
  }
}

TEST_F(Tunes, CopyFillsTheTargetAndOntoItselfKeepsTheNotes) {
  a.cur_tune->ins_midi_note(0, 6, 20, 1, 0);
  std::string notes = cell_dump(a.cur_tune);
  a.copy_tune("tune2");
  EXPECT_EQ(cell_dump(scores.items[1]), notes);
  // Source and target are one Score here; emptying the target before copying would lose the notes.
  a.copy_tune("tune1");
  EXPECT_EQ(cell_dump(a.cur_tune), notes);
  EXPECT_EQ(msgs.lines.back(), "copy: 'tune1' is the tune itself");
}

TEST_F(Tunes, MessagesAndLamp) {
  run("add x");
  run("rename y");
  EXPECT_EQ(events, (std::vector<std::string>{"tune added", "red", "tune renamed", "red"}));
  run("add q\"");
  EXPECT_TRUE(msgs.has("no '\"' in tune names, please"));
}

TEST_F(Tunes, PlayingTuneIsNotFreedUnderThePlayer) {
  // The playing state is set by hand and no player runs.
  a.play_score = a.cur_tune;
  a.play.is_playing = true;
  run("del");
  // This write would touch freed memory if 'del' had deleted the tune in spite of the flag.
  a.cur_tune->ins_midi_note(0, 6, 20, 1, 0);
  a.select_tune(1);
  a.copy_tune("tune1");  // the target plays
  a.play.is_playing = false;
  EXPECT_EQ(state(), "tune1 tune2 | tune1 tune2 | tune2@1");
  // tune1 still has its note and tune2 is empty. Equal dumps would mean that the refused copy went
  // through.
  EXPECT_NE(cell_dump(scores.items[0]), cell_dump(scores.items[1]));
  EXPECT_TRUE(msgs.has("delete: not while playing"));
  EXPECT_TRUE(msgs.has("copy: not while playing"));
}

TEST_F(Tunes, ClearTuneEmptiesTheActiveViewsTune) {
  // A lambda without captures can read a static but not a local. The value is assigned separately
  // because a static's initialiser runs just once.
  static Score* shown;
  shown = scores.items[1];
  a.hooks.view_score = [](int v) { return v == 1 ? shown : nullptr; };
  shown->ins_midi_note(0, 6, 20, 1, 0);
  std::string empty = cell_dump(scores.items[0]);
  a.active_view = 0;  // shows nothing: only the active state ends
  a.hooks.unset_active = [] { events.push_back("unset"); };
  a.clear_tune();
  EXPECT_NE(cell_dump(shown), empty);
  a.active_view = 1;
  a.clear_tune();
  EXPECT_EQ(cell_dump(shown), empty);
  EXPECT_EQ(events, (std::vector<std::string>{"unset", "red", "unset"}));
}

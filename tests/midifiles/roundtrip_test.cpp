// Export, import and export again: the MIDI bytes are a fixed point, and the
// imported tune holds the notes of the exported one.
#include <gtest/gtest.h>

#include <string>

#include "midifiles/midi_in.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"
#include "tests/midifiles/tune_notes.h"
#include "tests/support/tune_gen.h"

namespace {

void drop(const char*) {}

std::string export_tune(Score* sc, const std::string& path) {
  FillParams p;
  p.task = task_midi;
  play_ctx().midi.set_defaults();
  if (!midi_out().open(path.c_str(), 3, 4, 8, midi_time_factor(11))) return "<not opened>";
  if (!note_bufs().fill_note_bufs(0, 0, sc, p)) {
    midi_out().close();
    return "<not filled>";
  }
  if (!midi_out().export_midi(note_bufs())) return "<not written>";
  return read_file(path);
}

TEST(MidiRoundTrip, ExportImportExportIsAFixedPoint) {
  set_msg_sink(drop);
  TempDir dir;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    reset_model();
    Score* sc = new Score("src", 200, kind_tune);
    scores.add(sc);
    // One colour and group per seed; notes apart so that no two touch.
    int colour = static_cast<int>(seed) % 6, col = 0;
    for (int i = 0; i < 40; ++i) {
      GenNote n{};
      n.line = 5 + (i * 7 + static_cast<int>(seed)) % 35;
      n.col = col;
      n.dur = 1 + (i * 3 + static_cast<int>(seed)) % 5;
      // B and E sharp come back as C and F: only sharps of black keys.
      n.sign = i % 3 == 0 && n.line % 7 != 0 && n.line % 7 != 4 ? 1 : 0;
      n.colour = colour;
      n.group = 1;
      n.stacc = true;
      place_note(sc, n);
      col += n.dur + 1 + i % 2;
    }
    std::vector<TuneNote> a = tune_notes(sc);
    ASSERT_GE(a.size(), 30u);
    std::string first = export_tune(sc, dir.file("a.mid"));
    ASSERT_GT(first.size(), 100u) << first;
    std::string map = "set format:2 key:C acc:sharp\nchannel=1 time=0 x (1) " +
                      std::string(colour == 0   ? "black"
                                  : colour == 1 ? "red"
                                  : colour == 2 ? "blue"
                                  : colour == 3 ? "green"
                                  : colour == 4 ? "purple"
                                                : "brown") +
                      " back 1\n";
    write_bytes(dir.file("a.gm-map"), std::vector<unsigned char>(map.begin(), map.end()));
    MidiIn mi;
    mi.read_mapf = true;
    ASSERT_TRUE(read_mf(mi, (dir.file("a.mid")).c_str(), (dir.file("a.gm-map")).c_str()));
    Score* back = scores.find("back");
    ASSERT_NE(back, nullptr);
    std::vector<TuneNote> b = tune_notes(back);
    EXPECT_EQ(to_string(a), to_string(b)) << seed;
    EXPECT_EQ(export_tune(back, dir.file("b.mid")), first) << seed;
  }
  reset_model();
  set_msg_sink(nullptr);
}

}  // namespace

// Export, import and export again: the MIDI bytes are a fixed point, and the
// imported tune holds the notes of the exported one. Files made here come
// back through the map template of the import and the export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "midifiles/midi_in.h"
#include "midifiles/midi_out.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/scores.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"
#include "tests/midifiles/midi_bytes.h"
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

// The note starts of a file as python3-mido reads its tracks: "quarter key"
// lines, sorted, one per start and key; drums left out (their keys follow the
// colours). Chunks of other kinds are passed over as the standard says; a
// file that mido reads whole is also loaded strictly.
const char* mido_starts =
    "import io, struct, sys, mido\n"
    "from fractions import Fraction\n"
    "from mido.midifiles.midifiles import read_track\n"
    "data = open(sys.argv[1], 'rb').read()\n"
    "assert data[:4] == b'MThd'\n"
    "fmt, ntrks, tpb = struct.unpack('>HHH', data[8:14])\n"
    "pos, found, other, out = 8 + struct.unpack('>I', data[4:8])[0], 0, 0, set()\n"
    "while pos + 8 <= len(data):\n"
    "  size = struct.unpack('>I', data[pos + 4:pos + 8])[0]\n"
    "  if data[pos:pos + 4] != b'MTrk': other += 1\n"
    "  else:\n"
    "    found += 1; now = 0\n"
    "    for e in read_track(io.BytesIO(data[pos:pos + 8 + size]), clip=False):\n"
    "      now += e.time\n"
    "      if e.type == 'note_on' and e.velocity > 0 and e.channel != 9:\n"
    "        out.add((Fraction(now, tpb), e.note))\n"
    "  pos += 8 + size\n"
    "if found == ntrks and not other and pos == len(data): mido.MidiFile(sys.argv[1], clip=False)\n"
    "print(' '.join('%s:%d' % n for n in sorted(out)))\n";

bool have_mido() {
  return std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0;
}

// Channels 1 and 2 both play C4 (60): channel 2 holds it for a measure while
// channel 1 repeats it, then the two play a repeated E4 and G4 chords.
std::vector<Ev> two_channel_part(int ch_a, int ch_b, bool programs, uint32_t q = 96) {
  auto st = [](int s, int ch) { return static_cast<uint8_t>(s | ch); };
  std::vector<Ev> e;
  if (programs) e.push_back({0, {st(0xC0, ch_b), 40}});
  e.push_back({0, {st(0x90, ch_b), 60, 80}});
  for (int i = 0; i < 4; ++i) {
    e.push_back({0, {st(0x90, ch_a), 60, 90}});
    e.push_back({q, {st(0x80, ch_a), 60, 0}});
  }
  e.push_back({0, {st(0x80, ch_b), 60, 0}});
  for (int i = 0; i < 3; ++i) {
    e.push_back({0, {st(0x90, ch_a), 64, 90}});
    e.push_back({0, {st(0x90, ch_b), 67, 90}});
    e.push_back({q / 2, {st(0x80, ch_a), 64, 0}});
    e.push_back({0, {st(0x90, ch_a), 64, 0}});  // running-status style note-off
    e.push_back({0, {st(0x90, ch_a), 64, 90}});
    e.push_back({q / 2, {st(0x80, ch_a), 64, 0}});
    e.push_back({0, {st(0x80, ch_b), 67, 0}});
  }
  return e;
}

// A melody of sixteenths and eighths with repeats.
std::vector<Ev> melody(int ch, uint32_t q = 96) {
  std::vector<Ev> e;
  const int keys[] = {72, 72, 74, 76, 76, 76, 73, 71, 71, 69};
  for (int i = 0; i < 10; ++i) {
    uint8_t k = static_cast<uint8_t>(keys[i]);
    e.push_back({0, {static_cast<uint8_t>(0x90 | ch), k, 100}});
    e.push_back({i % 3 == 0 ? q / 2 : q / 4, {static_cast<uint8_t>(0x80 | ch), k, 0}});
  }
  return e;
}

TEST(MidiRoundTrip, EveryNoteOfAFileComesBackThroughTheTemplateAndTheExport) {
  if (!have_mido()) GTEST_SKIP() << "no python3-mido";
  set_msg_sink(drop);
  TempDir dir;
  write_file(dir.file("starts.py"), mido_starts);
  Bytes tempo = smf_track({{0, {0xFF, 0x58, 4, 4, 2, 24, 8}}, {0, {0xFF, 0x51, 3, 7, 0xA1, 0x20}}});
  std::vector<Ev> both = two_channel_part(0, 1, false);
  std::vector<Ev> mel = melody(2);
  both.insert(both.end(), mel.begin(), mel.end());
  Bytes damaged = smf_track(melody(4));
  damaged[3] = 'x';
  struct {
    const char* what;
    Bytes file;
  } cases[] = {
      {"format 0", cat({smf_header(1, 96, 0), smf_track(both)})},
      {"format 1, programs on one channel",
       cat({smf_header(3, 96), tempo, smf_track(two_channel_part(0, 1, true)),
            smf_track(melody(2))})},
      {"format 1, the channels in two tracks",
       cat({smf_header(3, 480), tempo, smf_track(two_channel_part(5, 0, false, 480)),
            smf_track(melody(6, 480))})},
      {"a chunk of another kind", cat({smf_header(2, 96), smf_chunk("XFIH", {1, 2, 3, 4}),
                                       tempo, smf_track(both)})},
      {"fewer tracks than counted",
       cat({smf_header(4, 96), tempo, smf_track(two_channel_part(0, 1, false))})},
      {"a damaged track tag",
       cat({smf_header(3, 96), tempo, damaged, smf_track(two_channel_part(0, 1, false))})},
  };
  for (const auto& c : cases) {
    reset_model();
    std::string mid = dir.file("in.mid"), map = dir.file("in.gm-map"), out = dir.file("out.mid");
    std::remove(map.c_str());
    write_bytes(mid, c.file);
    MidiIn mi;
    mi.read_mapf = false;
    ASSERT_TRUE(read_mf(mi, mid.c_str(), map.c_str())) << c.what;
    mi.read_mapf = true;
    ASSERT_TRUE(read_mf(mi, mid.c_str(), map.c_str())) << c.what << "\n" << read_file(map);
    Score* back = scores.find("midi");
    ASSERT_NE(back, nullptr) << c.what;
    ASSERT_GT(export_tune(back, out).size(), 100u) << c.what;
    std::string py = "/usr/bin/python3 " + dir.file("starts.py") + " ";
    std::string want = command_output(py + mid + " 2>&1");
    ASSERT_GT(want.size(), 40u) << c.what << want;
    EXPECT_EQ(command_output(py + out + " 2>&1"), want) << c.what;
  }
  reset_model();
  set_msg_sink(nullptr);
}

}  // namespace

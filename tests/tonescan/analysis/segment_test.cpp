// Runs of frames with one MIDI number become the notes of fft.sco.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/tonescan/analysis/recording.h"
#include "tonescan/score_out.h"

namespace {

const std::string header = "4m8\n7m0e0g0k0 \"fft-tune\" ";

// The notes written for the frames' MIDI numbers (0: no pitch), as the
// command-line run segments them.
std::string segmented(const WaveAnalysis& wa, const std::vector<int>& frames) {
  char* text = nullptr;
  size_t size = 0;
  // A memory stream brings text and size up to date on a flush or close, so the string is built
  // after fclose. The buffer then belongs to this function, which frees it.
  FILE* out = open_memstream(&text, &size);
  NoteSegmenter seg;
  start_segmenter(seg, wa, out);
  for (size_t i = 0; i < frames.size(); ++i) segment_frame(seg, int(i), frames[i]);
  // A run that reaches the last frame has no later frame to end it, so the frame count serves as
  // its end: {69, 6} alone ends at 6 and gives one unit.
  finish_segmenter(seg, int(frames.size()));
  std::fclose(out);
  std::string s(text, size);
  std::free(text);
  return s;
}

// Writes the runs out frame by frame: {{69, 2}, {0, 1}} becomes 69, 69, 0.
std::vector<int> run(std::vector<std::pair<int, int>> parts) {
  std::vector<int> v;
  for (auto [midi, count] : parts) v.insert(v.end(), count, midi);
  return v;
}

TEST(Segmenter, RunsOfFramesBecomeNotes) {
  struct Case {
    const char* what;
    int win;
    float dur;
    bool es;
    int signs;
    std::vector<int> frames;
    std::string notes;
  };
  // Without es a frame lasts dur x (win / 2048) / 6 units, and start and length are rounded
  // separately. In the "halves to even" case 69 starts at 3 / 6 = 0.5, written as 0, and 72 at 9 /
  // 6 = 1.5, written as 2. In the "quiet frame" case the second note starts at 7 / 6, written as
  // 1.
  const Case cases[] = {
      {"six frames are one unit", 2048, 1, false, 0, run({{69, 6}}), "2L22N0d1i0s0c0g0 "},
      {"two frames round to 0 and are dropped", 2048, 1, false, 0, run({{69, 2}}), ""},
      {"each frame one unit", 2048, 1, true, 0, run({{69, 2}}), "2L22N0d2i0s0c0g0 "},
      {"a quiet frame splits the tone", 2048, 1, false, 0, run({{69, 6}, {0, 1}, {69, 6}}),
       "2L22N0d1i0s0c0g0 2L22N1d1i0s0c0g0 "},
      {"a new pitch ends the running note", 2048, 1, false, 0, run({{69, 6}, {71, 12}}),
       "2L22N0d1i0s0c0g0 2L21N1d2i0s0c0g0 "},
      {"start times round halves to even", 2048, 1, false, 0, run({{0, 3}, {69, 6}, {72, 6}}),
       "2L22N0d1i0s0c0g0 2L20N2d1i0s0c0g0 "},
      {"dur stretches the units", 2048, 2, false, 0, run({{69, 6}}), "2L22N0d2i0s0c0g0 "},
      {"a larger window makes longer frames", 8192, 1, false, 0, run({{69, 3}}), "2L22N0d2i0s0c0g0 "},
      {"sharps", 2048, 1, false, 1, run({{70, 6}}), "2L22N0d1i1s0c0g0 "},
      {"flats", 2048, 1, false, 2, run({{70, 6}}), "2L21N0d1i2s0c0g0 "},
      {"off the score's lines", 2048, 1, true, 0, run({{127, 6}, {1, 6}}), ""},
      {"no pitch at all", 2048, 1, false, 0, run({{0, 20}}), ""},
  };
  for (const Case& c : cases) {
    // A new WaveAnalysis for each case keeps settings from leaking into the next one.
    WaveAnalysis wa;
    wa.win = c.win;
    wa.dur = c.dur;
    wa.es = c.es;
    wa.signs = c.signs;
    EXPECT_EQ(segmented(wa, c.frames), header + c.notes) << c.what;
  }
}

TEST(Segmenter, NotesStopAtTheLongestScore) {
  Alerts alerts;
  WaveAnalysis wa;
  wa.win = 2048;
  wa.es = true;  // one unit a frame
  // The second note starts at 65530 and would end at 65540, so it is cut to 65536 - 65530 = 6
  // units. The third starts at 65540 and the fourth at 65545, both past the end; one message
  // covers the two.
  EXPECT_EQ(segmented(wa, run({{69, 65530}, {71, 10}, {72, 5}, {74, 5}})),
            header + "2L22N0d65530i0s0c0g0 2L21N65530d6i0s0c0g0 ");
  EXPECT_EQ(alerts.lines(), (std::vector<std::string>{"note at 65530 cut to 6 units (longest score 65536)",
                                                      "notes after score unit 65536 dropped (longest score)"}));
  // A ten-minute tone with -dur 20: 25838 frames of 20/6 unit.
  alerts.clear();
  wa.es = false;
  wa.dur = 20;
  // 25838 x 20 / 6 is about 86127 units, so even a note that starts at 0 can be too long and is
  // cut.
  EXPECT_EQ(segmented(wa, run({{69, 25838}})), header + "2L22N0d65536i0s0c0g0 ");
  EXPECT_EQ(alerts.lines(), std::vector<std::string>{"note at 0 cut to 65536 units (longest score 65536)"});
}

// Window-mode frame results with these MIDI numbers, one score unit a frame.
WaveAnalysis stored(const std::vector<int>& midi) {
  // frames and the size of results are kept equal. With es set, a frame's index is also its start
  // in the score, which makes the expected notes easy to read off.
  WaveAnalysis wa;
  wa.win = 2048;
  wa.es = true;
  wa.frames = int(midi.size());
  wa.results.assign(midi.size(), FrameResult{});
  for (size_t i = 0; i < midi.size(); ++i) wa.results[i].midinr = uint8_t(midi[i]);
  return wa;
}

TEST(Segmenter, StoredResultsOfQuietFramesHaveNoPitch) {
  TempDir dir;
  // Frame 2 keeps its number 69 but is marked quiet, so the run 0..3 splits into N0d2 and N3d1;
  // the two 72s follow at N4, and the final 0 adds nothing.
  WaveAnalysis wa = stored({69, 69, 69, 69, 72, 72, 0});
  wa.results[2].quiet = true;  // hand-assigned or not, a quiet frame ends the note
  wa.results[2].assigned = true;
  const std::string out = dir.file("fft.sco");
  ASSERT_TRUE(write_score_file(wa, out.c_str()));
  EXPECT_EQ(read_file(out), header + "2L22N0d2i0s0c0g0 2L22N3d1i0s0c0g0 2L20N4d2i0s0c0g0 ");
  // Written again from the start with fresh state: the same file.
  ASSERT_TRUE(write_score_file(wa, out.c_str()));
  EXPECT_EQ(read_file(out), header + "2L22N0d2i0s0c0g0 2L22N3d1i0s0c0g0 2L20N4d2i0s0c0g0 ");
}

TEST(Segmenter, WindowWriteFailuresAreReportedAndTheResultsStay) {
  TempDir dir;
  Alerts alerts;
  WaveAnalysis wa = stored({69, 0});
  wa.results[0].assigned = true;
  const std::string missing_dir = dir.file("no/such/dir/fft.sco");
  // The wave file under another name is never written over.
  const std::string wave = dir.file("tone.wav"), link = dir.file("link.sco");
  write_file(wave, "RIFF recording");
  ASSERT_EQ(symlink(wave.c_str(), link.c_str()), 0);
  wa.wave_file = wave;
  struct Case {
    std::string path, message;
  };
  // The three paths fail at different stages: the first can't be opened, /dev/full opens but
  // refuses the data with "no space", and the link leads to wa.wave_file, which a comparison of
  // the path names would miss.
  const Case cases[] = {
      {missing_dir, "Could not open file " + missing_dir + ": No such file or directory"},
      {"/dev/full", "/dev/full not written: No space left on device"},
      {link, link + " is the wave file: not written"},
  };
  for (const Case& c : cases) {
    alerts.clear();
    EXPECT_FALSE(write_score_file(wa, c.path.c_str())) << c.path;
    EXPECT_EQ(alerts.lines(), std::vector<std::string>{c.message});
  }
  // A failed write must not cost the user the hand assignments, so that the score can be saved
  // again elsewhere.
  EXPECT_TRUE(wa.results[0].assigned);
  EXPECT_EQ(wa.results[0].midinr, 69);
  EXPECT_EQ(read_file(wave), "RIFF recording");
}

TEST(Segmenter, AWindowWritePastAFileSizeLimitKeepsTheEarlierFile) {
  TempDir dir;
  Alerts alerts;
  std::vector<int> midi;
  // The pitch alternates between 60 and 67, so each frame is a note of its own. 400 notes of at
  // least 17 bytes come to 6800 or more, well past the limit of 1024.
  for (int i = 0; i < 400; ++i) midi.push_back(60 + i % 2 * 7);
  WaveAnalysis wa = stored(midi);
  const std::string out = dir.file("fft.sco");
  write_file(out, header);
  {
    // The block ends the limit before the second write below, which has to get past 1024 bytes.
    FileSizeLimit limit(1024);
    EXPECT_FALSE(write_score_file(wa, out.c_str()));
  }
  EXPECT_EQ(alerts.lines(), std::vector<std::string>{out + " not written: File too large"});
  EXPECT_EQ(read_file(out), header);
  ASSERT_TRUE(write_score_file(wa, out.c_str()));
  EXPECT_GT(read_file(out).size(), 1024u);
}

}  // namespace

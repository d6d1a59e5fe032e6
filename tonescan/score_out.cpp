/*
 * Joins runs of analysis frames with the same MIDI number into notes and writes them as score
 * text. write_score_file feeds the stored frame results in order through one NoteSegmenter, whose
 * open run is written when the number changes or the frames end. A segmenter has to be started
 * before its first frame and finished after its last, or the final run is lost.
 */
#include "tonescan/score_out.h"

#include <cmath>

#include "score/msg.h"
#include "score/pitch.h"
#include "score/safe_file.h"
#include "score/score.h"

int to_note_time(const NoteSegmenter& seg, int frames) {
  if (seg.wa->es) return frames;
  // At win 2048 and dur 1, k is 1/6: 9 frames give 1.5, rounded to 2 units, while 2 frames give 0
  // and end_note then writes no note.
  return static_cast<int>(std::rint(frames * seg.k));
}

void start_segmenter(NoteSegmenter& seg, const WaveAnalysis& wa, FILE* out) {
  seg = NoteSegmenter{};
  seg.wa = &wa;
  seg.out = out;
  seg.k = wa.win / 2048.0 / 6 * wa.dur;
  std::fputs("4m8\n7m0e0g0k0 \"fft-tune\" ", out);
}

namespace {

void end_note(NoteSegmenter& seg, int frame) {
  int d = frame - seg.start;
  if (d <= 0) return;
  int dur = to_note_time(seg, d);
  int line, sign;
  if (dur <= 0 || !midinr_to_lnr_int(seg.running, line, sign, seg.wa->signs)) return;
  // The score reader takes no note that ends past its longest score.
  const int start = to_note_time(seg, seg.start);
  if (start >= max_score_len) {
    if (!seg.past_cap) report("notes after score unit %d dropped (longest score)", max_score_len);
    seg.past_cap = true;
    return;
  }
  if (dur > max_score_len - start) {
    report("note at %d cut to %d units (longest score %d)", start, max_score_len - start, max_score_len);
    // start is below max_score_len here, so a cut note keeps at least one unit.
    dur = max_score_len - start;
  }
  std::fprintf(seg.out, "2L%dN%dd%di%ds0c0g0 ", line, start, dur, sign);
  ++seg.notes;
}

}  // namespace

void segment_frame(NoteSegmenter& seg, int frame, int midinr) {
  if (seg.wa->debug)
    std::printf("mnr=%d the_mnr=%d time=%d st_t=%d dur=%d n_o=%d\n", midinr, seg.running, frame, seg.start,
                seg.open ? to_note_time(seg, frame - seg.start) : 0, seg.open);
  if (midinr == seg.running && seg.open) return;
  // The old note goes out before running and start are overwritten, as end_note reads both. Number
  // 0 leaves no note open.
  if (seg.open) end_note(seg, frame);
  seg.open = midinr > 0;
  seg.running = midinr;
  seg.start = frame;
}

void finish_segmenter(NoteSegmenter& seg, int frame_count) {
  if (seg.open) end_note(seg, frame_count);
  seg.open = false;
  seg.running = 0;
}

bool write_score_file(const WaveAnalysis& wa, const char* path) {
  // Checked before the output is opened, so that the score cannot replace the recording.
  if (same_file(wa.wave_file.c_str(), path)) {
    report("%s is the wave file: not written", path);
    return false;
  }
  SafeFile out;  // put in place when complete: a failure keeps an earlier file
  if (!out.open(path)) {
    report("Could not open file %s: %s", path, out.reason());
    return false;
  }
  NoteSegmenter seg;
  start_segmenter(seg, wa, out.stream());
  for (int i = 0; i < wa.frames && i < static_cast<int>(wa.results.size()); ++i) {
    const FrameResult& r = wa.results[i];
    segment_frame(seg, i, r.quiet ? 0 : r.midinr);
  }
  finish_segmenter(seg, wa.frames);
  if (!out.commit()) {
    report("%s not written: %s", path, out.reason());
    return false;
  }
  return true;
}

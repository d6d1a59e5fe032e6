// MIDI import of arbitrary bytes, with a map and in template mode: no crash,
// no hang, every tune stays within the score limits, and a template written
// is a map the reader takes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "midifiles/gm_map.h"
#include "midifiles/midi_in.h"
#include "score/msg.h"
#include "score/score.h"
#include "score/scores.h"

namespace {
// Writes the input to a temporary MIDI file and imports it with read_mf, either with a prepared
// map or into a template path. The files are set up once per process; the global scores and tn are
// emptied after each run, so no tune reaches the next input.
void drop(const char*) {}

struct Files {
  std::string dir, mid, map, tmpl;
  Files() {
    char t[] = "/tmp/fuzz-midi-XXXXXX";
    dir = mkdtemp(t);
    mid = dir + "/in.mid";
    map = dir + "/in.gm-map";
    tmpl = dir + "/t.gm-map";
    FILE* f = std::fopen(map.c_str(), "w");
    std::fputs(
        "set format:2 key:D acc:sharp shift:2\n"
        "channel=1 time=0 x (1) red a 0\nchannel=1 time=50 x (1) blue b 1 -3\n"
        "channel=2 time=0 x (1) green a 1\nchannel=10 time=0 P d 2\n",
        f);
    // The remainder goes into the tune name, not the group: channels 3, 4 and 5 fill tunes c0, c1
    // and c2, and later channels share them.
    for (int c = 3; c <= 16; ++c)
      if (c != 10) std::fprintf(f, "channel=%d time=0 x (1) brown c%d 0\n", c, c % 3);
    std::fclose(f);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Files files;
  set_msg_sink(drop);
  if (size == 0) return 0;
  FILE* f = std::fopen(files.mid.c_str(), "wb");
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  MidiIn mi;
  mi.read_mapf = data[0] & 1;
  std::remove(files.tmpl.c_str());
  read_mf(mi, files.mid.c_str(), mi.read_mapf ? files.map.c_str() : files.tmpl.c_str());
  if (!mi.read_mapf) {
    GmMapSettings st;
    GmMap m;
    if (FILE* t = std::fopen(files.tmpl.c_str(), "rb")) {
      std::fclose(t);
      if (!read_gm_map(files.tmpl.c_str(), st, m)) std::abort();
    }
  }
  for (int i = 0; i < scores.count(); ++i)
    if (scores[i]->len > max_score_len) std::abort();
  scores.clear();
  tn.reset();
  return 0;
}

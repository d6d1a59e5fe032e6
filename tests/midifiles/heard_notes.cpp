/*
 * Runs small python3-mido scripts on a MIDI file and compares what they print. Each reader writes
 * its script into dir, runs it and parses the text, so a script that prints nothing gives an empty
 * set or a tempo of 0. The difference text is built from two such sets.
 */
#include "tests/midifiles/heard_notes.h"

#include <cstdlib>
#include <sstream>

#include "tests/support/capture.h"

bool have_mido_and_abc2midi() {
  return std::system("command -v abc2midi >/dev/null 2>&1") == 0 &&
         std::system("/usr/bin/python3 -c 'import mido' 2>/dev/null") == 0;
}

NoteSet heard_notes(const std::string& dir, const std::string& mid, int nupq, int shift_chan1) {
  // Open notes queue by channel and key within one track, and a note-off ends the oldest of them.
  // A note with no note-off is not printed.
  write_file(dir + "/heard.py",
             "import sys, mido\n"
             "m = mido.MidiFile(sys.argv[1])\n"
             "print(m.ticks_per_beat)\n"
             "for t in m.tracks:\n"
             "  now = 0; held = {}\n"
             "  for e in t:\n"
             "    now += e.time\n"
             "    if e.type == 'note_on' and e.velocity > 0:\n"
             "      held.setdefault((e.channel, e.note), []).append(now)\n"
             "    elif e.type in ('note_off', 'note_on') and held.get((e.channel, e.note)):\n"
             "      s = held[(e.channel, e.note)].pop(0); print(e.channel, e.note, s, now - s)\n");
  std::istringstream in(command_output("/usr/bin/python3 " + dir + "/heard.py " + mid));
  NoteSet s;
  long tpb = 0;
  if (!(in >> tpb) || tpb <= 0) return s;
  // Rounds to the nearest unit, halves up: with tpb 480 and nupq 4, tick 121 gives (968 + 480) /
  // 960 = 1.
  auto units = [&](long ticks) { return static_cast<int>((2 * ticks * nupq + tpb) / (2 * tpb)); };
  int ch, key;
  long start, len;
  while (in >> ch >> key >> start >> len)
    s.insert({key + (ch == 1 ? shift_chan1 : 0), units(start), units(len)});
  return s;
}

long first_tempo(const std::string& dir, const std::string& mid) {
  write_file(dir + "/tempo.py",
             "import sys, mido\n"
             "t = [e.tempo for tr in mido.MidiFile(sys.argv[1]).tracks for e in tr if e.type == "
             "'set_tempo']\n"
             "print(t[0] if t else 0)\n");
  std::istringstream in(command_output("/usr/bin/python3 " + dir + "/tempo.py " + mid));
  long us = 0;
  in >> us;
  return us;
}

std::string note_difference(const NoteSet& ours, const NoteSet& theirs) {
  std::string only;
  auto add = [&](const char* who, const std::tuple<int, int, int>& n) {
    only += std::string(" ") + who + ":" + std::to_string(std::get<0>(n)) + "@" +
            std::to_string(std::get<1>(n)) + "/" + std::to_string(std::get<2>(n));
  };
  // The loop visits equal notes one by one, so a note held twice here and once there is named
  // twice.
  for (const auto& n : ours)
    if (ours.count(n) > theirs.count(n)) add("ours", n);
  for (const auto& n : theirs)
    if (theirs.count(n) > ours.count(n)) add("theirs", n);
  return only;
}

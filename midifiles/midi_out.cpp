/*
 * Turns the note events of a play into the bytes of a MIDI file, built in memory and written in
 * one go. A successful open must come first: it checks the time units and resets channels,
 * programs and lists. export_midi then sorts the events into one list per (group, colour) plus one
 * for percussion, writes the header and a tempo track, and gives each non-empty list its own
 * track. The byte writers append to the shared buffer out, and last_time carries the time of the
 * previous event from one delta to the next.
 */
#include "midifiles/midi_out.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "midifiles/file_hooks.h"
#include "midifiles/gm_names.h"
#include "score/msg.h"
#include "sound/note_bufs.h"

namespace {
constexpr int max_nupq = 10000;  // the division (3 x nupq) has 15 bits
constexpr int max_tempo_us = 0xFFFFFF;
constexpr int perc_chan = 9;
// The low four bits of a status byte are free for the channel, so a channel of 0 to 15 can be
// or-ed in.
enum : int { status_on = 0x90, status_off = 0x80, status_ctrl = 0xB0, status_prog = 0xC0 };
enum : int { ctrl_sustain = 64, ctrl_volume = 7, ctrl_pan = 10 };
}  // namespace

MidiOut& midi_out() {
  static MidiOut m;
  return m;
}

// The 0 for a tempo of 0 or less avoids the division and makes open refuse the export.
int midi_time_factor(int tempo) { return tempo > 0 ? 6000000 / tempo : 0; }

bool MidiOut::open(const char* path, int ticks_per_unit_, int nupq_, int meter_, int time_factor_) {
  close();
  // Checked before the file is opened, so refused values leave nothing open.
  if (nupq_ <= 0 || nupq_ > max_nupq || meter_ <= 0 || ticks_per_unit_ <= 0) {
    report("midi: bad time units (nupq %d, meter %d)", nupq_, meter_);
    return false;
  }
  if (time_factor_ <= 0) {
    report("midi: tempo 0, nothing exported");
    return false;
  }
  if (!file.open(path)) {
    report("%s not opened", path);
    return false;
  }
  ticks_per_unit = ticks_per_unit_;
  nupq = nupq_;
  meter = meter_;
  time_factor = time_factor_;
  last_channel = -1;
  warned = false;
  // -1 marks a (group, colour) without a channel yet; as the current program it differs from a
  // real one, so the first note of a track writes its program change.
  for (auto& g : channel_of) std::fill(std::begin(g), std::end(g), -1);
  for (auto& g : cur_program) std::fill(std::begin(g), std::end(g), -1);
  for (auto& g : lists)
    for (auto& l : g) l.clear();
  perc.clear();
  return true;
}

void MidiOut::close() {
  file.abandon();
  for (auto& g : lists)
    for (auto& l : g) l.clear();
  perc.clear();
}

namespace {
// Calls f(event, list) for the events the export writes: list is the
// (group, colour) list index, or -1 for percussion.
template <class F>
void each_exported(const NoteBufs& bufs, F f) {
  // Both highest and last are inclusive indices. An eSleep event ends its voice, while an event
  // with a group or colour out of range is only skipped, percussion included.
  for (int v = 0; v <= bufs.highest && v < max_voices; ++v) {
    const NoteBuf& nb = bufs.voices[v];
    for (int i = 0; i <= nb.last && i < nb.capacity(); ++i) {
      const NoteEvent& e = nb.events[static_cast<size_t>(i)];
      if (e.cat == eSleep) break;
      if (e.group >= midi_groups || e.colour >= midi_colours) continue;
      switch (e.cat) {
        case eSampled:
        case ePhysMod:
          f(e, -1);
          break;
        case eNote:
        case ePortaNote:
        case eSynthNote:
          f(e, e.group * midi_colours + e.colour);
          break;
        default:
          break;
      }
    }
  }
}
}  // namespace

// The lists keep pointers into bufs, so bufs must stay unchanged until the tracks are written. A
// pitched note gives two entries, on and off; a percussion event gives an on only.
void MidiOut::sort_events(const NoteBufs& bufs) {
  // Counted first, so that every list is allocated once.
  size_t count[midi_groups * midi_colours] = {}, nperc = 0;
  each_exported(bufs, [&](const NoteEvent&, int l) { ++(l < 0 ? nperc : count[l]); });
  perc.reserve(nperc);
  for (int l = 0; l < midi_groups * midi_colours; ++l)
    lists[l / midi_colours][l % midi_colours].reserve(2 * count[l]);
  each_exported(bufs, [&](const NoteEvent& e, int l) {
    if (l < 0) {
      perc.push_back({&e, e.act_snr, true});
      return;
    }
    auto& list = lists[l / midi_colours][l % midi_colours];
    list.push_back({&e, e.act_snr, true});
    list.push_back({&e, e.act_snr + e.dur1, false});
  });
  for (auto& g : lists)
    for (auto& l : g) sort_list(l);
  sort_list(perc);
}

// At one time the note-offs of a list come first; otherwise insertion order.
// Each voice's events are in time order already: the list is a few runs in
// order, merged pairwise (a stable sort).
void MidiOut::sort_list(std::vector<MidiEvent>& l) {
  auto before = [](const MidiEvent& a, const MidiEvent& b) {
    return a.time != b.time ? a.time < b.time : (!a.on && b.on);
  };
  // Holds the start of each run and, last, the list's size, so n runs make n + 1 entries. An empty
  // or ordered list ends with two entries and needs no merge.
  std::vector<size_t> runs = {0};
  for (size_t i = 1; i < l.size(); ++i)
    if (before(l[i], l[i - 1])) runs.push_back(i);
  runs.push_back(l.size());
  if (runs.size() <= 2) return;
  scratch.resize(l.size());
  while (runs.size() > 2) {
    std::vector<size_t> merged = {0};
    for (size_t r = 0; r + 1 < runs.size(); r += 2) {
      // An odd run at the end is merged with an empty range, which just copies it to scratch.
      // Bounds 0, 4, 7, 9 become 0, 7, 9 and then 0, 9.
      size_t lo = runs[r], mid = runs[r + 1], hi = r + 2 < runs.size() ? runs[r + 2] : mid;
      std::merge(l.begin() + long(lo), l.begin() + long(mid), l.begin() + long(mid),
                 l.begin() + long(hi), scratch.begin() + long(lo), before);
      merged.push_back(hi);
    }
    l.swap(scratch);
    runs.swap(merged);
  }
}

void MidiOut::put(std::initializer_list<int> bytes) {
  for (int b : bytes) out.push_back(static_cast<unsigned char>(b));
}

void MidiOut::put_text(const char* text) {
  size_t n = std::strlen(text);
  put_varlen(static_cast<unsigned>(n));
  out.insert(out.end(), text, text + n);
}

// Seven bits per byte, highest group first, with the top bit set on all but the last byte: 200 is
// stored as 0x48, 1 and written as 0x81 0x48. Five groups hold 32 bits.
void MidiOut::put_varlen(unsigned v) {
  unsigned char g[5];
  int n = 0;
  do {
    g[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) out.push_back(static_cast<unsigned char>(g[n] | (n ? 0x80 : 0)));
}

// Times must not decrease within a track, since a negative difference would turn into a huge
// unsigned value.
void MidiOut::delta(int time) {
  if (time == last_time) {
    put({0});
    return;
  }
  put_varlen(static_cast<unsigned>(ticks_per_unit * (time - last_time)));
  last_time = time;
}

void MidiOut::tempo_track() {
  start_track();
  MeterFraction mf = meter_fraction(meter, nupq);
  // MIDI stores the denominator as a power of two: 8 gives dd = 3.
  int dd = 0;
  while ((1 << dd) < mf.den) ++dd;
  if ((1 << dd) != mf.den) {
    // No power of two: the nearest number of quarters.
    mf = {std::max(1, (meter + nupq / 2) / nupq), 4};
    dd = 2;
  }
  // Microseconds per quarter note: a tempo argument of 12 gives a factor of 500000, and with nupq
  // 4 also 500000 us, or 120 quarters a minute. The clamp keeps it within the event's three bytes.
  long us = static_cast<long>(nupq) * time_factor / 4;
  int t = static_cast<int>(std::clamp(us, 1L, static_cast<long>(max_tempo_us)));
  // 24 MIDI clocks per click; 8 32nd notes per MIDI quarter note, whatever the grid.
  put({0, 0xFF, 0x58, 4, std::min(mf.num, 255), dd, 0x18, 8});
  put({0, 0xFF, 0x51, 3, t >> 16 & 0xFF, t >> 8 & 0xFF, t & 0xFF});
  end_track();
}

void MidiOut::start_track() {
  out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});  // length set by end_track
  track_at = out.size();
  last_time = 0;
}

void MidiOut::start_perc_track() {
  start_track();
  char name[40];
  std::snprintf(name, sizeof name, "track %d - Percussion", track_nr);
  put({0, 0xFF, 0x03});
  put_text(name);
  put({0, status_prog | perc_chan, 0});
  put({0, status_ctrl | perc_chan, ctrl_volume, 127});
  // No status byte here: running status repeats the control change of the line before.
  put({0, ctrl_pan, 60});
}

void MidiOut::end_track() {
  put({0, 0xFF, 0x2F, 0});
  // The length includes the end-of-track event just added, but not the 8-byte track header. It is
  // stored high byte first: 300 becomes 0, 0, 1, 44.
  size_t n = out.size() - track_at;
  for (int i = 0; i < 4; ++i) out[track_at - 4 + i] = static_cast<unsigned char>(n >> (24 - 8 * i));
}

int MidiOut::channel(bool is_perc, int group, int colour) {
  if (is_perc) return perc_chan;
  int& c = channel_of[group][colour];
  if (c >= 0) return c;
  // Further lists share channel 0. It isn't stored in channel_of, so each of their events comes
  // through here, and warned keeps the report to one.
  if (last_channel == 15) {
    if (!warned) report("midi: channels > 16");
    warned = true;
    return 0;
  }
  // Steps from 8 to 10, leaving 9 to percussion.
  last_channel += last_channel == perc_chan - 1 ? 2 : 1;
  c = last_channel;
  return c;
}

void MidiOut::note_event(const MidiEvent& m, int colour, int group, bool is_perc) {
  const NoteEvent& e = *m.ev;
  int c = channel(is_perc, group, colour);
  int prog = e.midi_instr;
  if (file_hooks.debug)
    std::printf("start=%d col=%d grn=%d sampled=%d instr=%d ampl=%d\n", m.time, colour, group,
                is_perc, prog, e.ampl ? *e.ampl : 0);
  if (is_perc || prog == cur_program[group][colour]) {
    delta(m.time);
  } else {
    if (file_hooks.debug)
      std::printf("instr from %d to %d, chan=%d\n", cur_program[group][colour], prog, c);
    cur_program[group][colour] = prog;
    char name[80];
    std::snprintf(name, sizeof name, "track %d - %s", track_nr, gm_instr_names[prog & 127]);
    // The name, sustain and volume events have delta 0 and so fall at the previous event's time;
    // the time step comes before the pan. The closing 0 is the delta of the note event that
    // follows.
    put({0, 0xFF, 0x03});
    put_text(name);
    put({0, status_ctrl | c, ctrl_sustain, 0});
    put({0, ctrl_volume, 80});
    delta(m.time);
    put({ctrl_pan, pan[colour]});
    put({0, status_prog | c, prog & 127});
    put({0});
  }
  put({(m.on ? status_on : status_off) | c});
  // For percussion the instrument number selects the sound as the key.
  int key = is_perc ? prog : e.midi_key;
  if (key > 127) {
    // The note-off gets the same substitute key 60, so it still ends its note, but only the
    // note-on reports.
    if (m.on) report("midi: bad note");
    key = 60;
  }
  // A velocity of at least 1 is needed because a note-on with velocity 0 means note-off.
  put({key & 127, m.on ? std::clamp<int>(e.velocity, 1, 127) : 0});
}

bool MidiOut::export_midi(const NoteBufs& bufs) {
  if (!file.is_open()) return false;
  sort_events(bufs);
  // The header holds the track count, so it is worked out before any track is written; the 1 is
  // the tempo track.
  int ntrks = 1 + (perc.empty() ? 0 : 1);
  size_t events = perc.size();
  for (auto& g : lists) {
    for (auto& l : g) {
      ntrks += !l.empty();
      events += l.size();
    }
  }
  const int division = ticks_per_unit * nupq;
  // An event takes at most 8 bytes (delta, status, key, velocity); a track
  // opening or a program change under 100.
  out.clear();
  out.reserve(64 + 100 * static_cast<size_t>(ntrks) + 8 * events);
  put({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, ntrks >> 8 & 0xFF, ntrks & 0xFF,
       division >> 8 & 0xFF, division & 0xFF});
  tempo_track();
  track_nr = 0;
  for (int g = 0; g < midi_groups; ++g) {
    for (int col = 0; col < midi_colours; ++col) {
      if (lists[g][col].empty()) continue;
      if (file_hooks.debug) std::printf("-- new track --\n");
      ++track_nr;
      start_track();
      for (const MidiEvent& m : lists[g][col]) note_event(m, col, g, false);
      end_track();
      lists[g][col].clear();
    }
  }
  if (!perc.empty()) {
    ++track_nr;
    start_perc_track();
    for (const MidiEvent& m : perc)
      note_event(m, m.ev->colour % midi_colours, m.ev->group % midi_groups, true);
    end_track();
    perc.clear();
  }
  bool ok = file.write(out.data(), out.size()) && file.commit();
  out.clear();
  if (!ok) {
    report("midi file not written");
    return false;
  }
  show_result("midi file created");
  return true;
}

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
enum : int { status_on = 0x90, status_off = 0x80, status_ctrl = 0xB0, status_prog = 0xC0 };
enum : int { ctrl_sustain = 64, ctrl_volume = 7, ctrl_pan = 10 };
}  // namespace

MidiOut& midi_out() {
  static MidiOut m;
  return m;
}

int midi_time_factor(int tempo) { return tempo > 0 ? 6000000 / tempo : 0; }

bool MidiOut::open(const char* path, int ticks_per_unit_, int nupq_, int meter_, int time_factor_) {
  close();
  if (nupq_ <= 0 || nupq_ > max_nupq || meter_ <= 0 || ticks_per_unit_ <= 0) {
    report("midi: bad time units (nupq %d, meter %d)", nupq_, meter_);
    return false;
  }
  if (time_factor_ <= 0) {
    report("midi: tempo 0, nothing exported");
    return false;
  }
  if (!file.open(path)) {
    report("%s not opened: %s", path, file.reason());
    return false;
  }
  ticks_per_unit = ticks_per_unit_;
  nupq = nupq_;
  meter = meter_;
  time_factor = time_factor_;
  last_channel = -1;
  warned = false;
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

void MidiOut::sort_events(const NoteBufs& bufs) {
  for (int v = 0; v <= bufs.highest && v < max_voices; ++v) {
    const NoteBuf& nb = bufs.voices[v];
    for (int i = 0; i <= nb.last && i < nb.capacity(); ++i) {
      const NoteEvent& e = nb.events[static_cast<size_t>(i)];
      if (e.cat == eSleep) break;
      if (e.group >= midi_groups || e.colour >= midi_colours) continue;
      switch (e.cat) {
        case eSampled:
        case ePhysMod:
          perc.push_back({e.act_snr, &e, true});
          break;
        case eNote:
        case ePortaNote:
        case eSynthNote:
          lists[e.group][e.colour].push_back({e.act_snr, &e, true});
          lists[e.group][e.colour].push_back({e.act_snr + e.dur1, &e, false});
          break;
        default:
          break;
      }
    }
  }
  // At one time the note-offs of a list come first; otherwise insertion order.
  auto before = [](const MidiEvent& a, const MidiEvent& b) {
    return a.time != b.time ? a.time < b.time : (!a.on && b.on);
  };
  for (auto& g : lists)
    for (auto& l : g) std::stable_sort(l.begin(), l.end(), before);
  std::stable_sort(perc.begin(), perc.end(), before);
}

void MidiOut::put(std::initializer_list<int> bytes) {
  for (int b : bytes) track.push_back(static_cast<unsigned char>(b));
}

void MidiOut::put_text(const char* text) {
  size_t n = std::strlen(text);
  put_varlen(static_cast<unsigned>(n));
  track.insert(track.end(), text, text + n);
}

void MidiOut::put_varlen(unsigned v) {
  unsigned char g[5];
  int n = 0;
  do {
    g[n++] = v & 0x7F;
    v >>= 7;
  } while (v);
  while (n--) track.push_back(static_cast<unsigned char>(g[n] | (n ? 0x80 : 0)));
}

void MidiOut::delta(int time) {
  if (time == last_time) {
    put({0});
    return;
  }
  put_varlen(static_cast<unsigned>(ticks_per_unit * (time - last_time)));
  last_time = time;
}

void MidiOut::tempo_track() {
  track.clear();
  MeterFraction mf = meter_fraction(meter, nupq);
  int dd = 0;
  while ((1 << dd) < mf.den) ++dd;
  if ((1 << dd) != mf.den) {
    // No power of two: the nearest number of quarters.
    mf = {std::max(1, (meter + nupq / 2) / nupq), 4};
    dd = 2;
  }
  long us = static_cast<long>(nupq) * time_factor / 4;
  int t = static_cast<int>(std::clamp(us, 1L, static_cast<long>(max_tempo_us)));
  put({0, 0xFF, 0x58, 4, std::min(mf.num, 255), dd, 0x18, std::min(2 * nupq, 255)});
  put({0, 0xFF, 0x51, 3, t >> 16 & 0xFF, t >> 8 & 0xFF, t & 0xFF});
  end_track();
}

void MidiOut::start_track() {
  track.clear();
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
  put({0, ctrl_pan, 60});
}

void MidiOut::end_track() {
  put({0, 0xFF, 0x2F, 0});
  size_t n = track.size();
  const unsigned char tag[8] = {'M',
                                'T',
                                'r',
                                'k',
                                static_cast<unsigned char>(n >> 24),
                                static_cast<unsigned char>(n >> 16),
                                static_cast<unsigned char>(n >> 8),
                                static_cast<unsigned char>(n)};
  head.insert(head.end(), tag, tag + 8);
  head.insert(head.end(), track.begin(), track.end());
}

int MidiOut::channel(bool is_perc, int group, int colour) {
  if (is_perc) return perc_chan;
  int& c = channel_of[group][colour];
  if (c >= 0) return c;
  if (last_channel == 15) {
    if (!warned) report("midi: channels > 16");
    warned = true;
    return 0;
  }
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
  int key = is_perc ? prog : e.midi_key;
  if (key > 127) {
    if (m.on) report("midi: bad note");
    key = 60;
  }
  put({key & 127, m.on ? std::clamp<int>(e.velocity, 1, 127) : 0});
}

bool MidiOut::export_midi(const NoteBufs& bufs) {
  if (!file.is_open()) return false;
  sort_events(bufs);
  int ntrks = 1 + (perc.empty() ? 0 : 1);
  for (auto& g : lists)
    for (auto& l : g) ntrks += !l.empty();
  int division = ticks_per_unit * nupq;
  head = {'M',
          'T',
          'h',
          'd',
          0,
          0,
          0,
          6,
          0,
          1,
          static_cast<unsigned char>(ntrks >> 8),
          static_cast<unsigned char>(ntrks),
          static_cast<unsigned char>(division >> 8),
          static_cast<unsigned char>(division)};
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
  bool ok = file.write(head.data(), head.size()) && file.commit();
  head.clear();
  track.clear();
  if (!ok) {
    report("midi file %s not written: %s", file.name().c_str(), file.reason());
    return false;
  }
  show_result("midi file created");
  return true;
}

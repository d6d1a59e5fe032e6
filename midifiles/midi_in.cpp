/*
 * Imports a MIDI file in one of two ways, chosen by read_mapf: without a map it only collects
 * program changes and the channels in use and writes a map template; with one it turns the notes
 * into tunes. Reader::run loads the whole file, and each track's bytes then go through events to
 * chan_message, which pairs note-ons with note-offs. Finished notes wait as operations in the slot
 * of their tune until place_notes enters them all at the end. Score times are counted in thirds of
 * a column.
 */
#include "midifiles/midi_in.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "midifiles/gm_map.h"
#include "midifiles/gm_names.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "score/safe_file.h"

// Both hooks used here may be null: tunes then come from headless_tune and the meter is left as it
// is.
MidiInHooks midi_in_hooks;

namespace {

constexpr int max_msg = 999;               // sysex and meta bytes kept
constexpr long max_midi_file = 64L << 20;  // bytes
constexpr int64_t max_time3 = 3LL * max_score_len;
constexpr int perc_line_base = 44;  // drum notes go on line 44 - colour

// Channel messages, by the upper four bits of the status byte; the lower four are the channel.
enum Status : uint8_t {
  st_note_off = 0x8,
  st_note_on = 0x9,
  st_poly = 0xA,
  st_ctrl = 0xB,
  st_program = 0xC,
  st_chan_press = 0xD,
  st_bend = 0xE,
};
enum : uint8_t { sysex = 0xF0, sysex_cont = 0xF7, meta = 0xFF, meta_timesig = 0x58 };

Score* headless_tune(const char* name) {
  if (!Score::room_for(tune_len0)) {
    report("too many tunes: no room for more columns");
    return nullptr;
  }
  Score* sc = new Score(name, tune_len0, kind_tune);
  scores.add(sc);
  return sc;
}

// State of one key on one channel. count is the number of note-ons not yet matched by a note-off;
// the rest belongs to the first of them. entry is kept from the note-on, so a map entry that takes
// over while the note sounds does not move it to another tune.
struct OpenNote {
  uint8_t line = 0, sign = 0, count = 0;
  bool placed = false;
  int start = 0;  // thirds
  const GmMapEntry* entry = nullptr;
};

// A note or a drum hit, kept until its tune is sized for all of them.
struct TuneOp {
  int t0, t1;  // thirds: a note's start and end; t1 < 0: a drum hit at t0
  uint8_t line, colour, sign, group;
  bool is_perc() const { return t1 < 0; }
  // Columns the tune needs for it.
  int cols() const {
    // A drum hit at third 7 lies in column 2 and needs 3 columns. A note from 3 to 5 starts and
    // ends in column 1 but is counted as ending in column 2, so it needs 3 as well; one from 0 to
    // 12 needs 5.
    if (is_perc()) return t0 / 3 + 1;
    int s = t0 / 3, e = t1 / 3;
    return (s == e ? s + 1 : e) + 1;
  }
};

// One tune of this import, found again by its name.
struct TuneSlot {
  Score* sc;
  std::string name;
  int group;  // -1 = none yet
  std::vector<TuneOp> ops;
};

class Reader {
 public:
  Reader(MidiIn& mi_, const char* path_) : mi(mi_), path(path_) {}
  bool run(const char* map_path);

 private:
  // Input bytes of the current chunk.
  const uint8_t* p = nullptr;
  const uint8_t* end = nullptr;

  MidiIn& mi;
  const char* path;
  GmMap map;
  GmMapSettings st;
  // One element for each key of each channel. The index stays in range because events refuses data
  // bytes above 127.
  std::vector<OpenNote> open = std::vector<OpenNote>(128 * midi_channels);
  uint8_t perc_count[gm_perc_hi - gm_perc_lo + 1] = {};
  std::vector<TuneSlot> slots;
  int division = 0;
  // Columns per quarter note, 4 until a time signature event says otherwise.
  int unit = 4;
  int64_t tick = 0;
  bool perc_out_of_range = false;
  uint16_t note_channels = 0;  // bit per channel with note messages
  int other_chunks = 0;        // chunks passed over that are no tracks
  int alerts = 0;
  bool dropped_late = false;

  OpenNote& on(int key, int ch) { return open[key * midi_channels + ch]; }
  void warn(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  bool read_header(const std::vector<uint8_t>& data, size_t& pos, int& ntrks);
  enum class Track { read, none_left, failed };
  Track read_track(const std::vector<uint8_t>& data, size_t& pos);
  bool varlen(uint32_t& v);
  bool events();
  void meta_event(int type, const uint8_t* d, uint32_t len);
  bool chan_message(int status, int d1, int d2);
  void note_on(int key, int ch);
  void note_off(int key, int ch);
  void perc_on(int key, const GmMapEntry* e);
  void perc_off(int key);
  TuneSlot* get_score(const GmMapEntry* e);
  void place_notes();
  int64_t score_time() const;
  bool in_reach(int64_t t3);
};

void Reader::warn(const char* fmt, ...) {
  // With a limit of N, N messages come out, then the notice that the rest is suppressed, then
  // nothing. Messages that end the import call report directly and are not counted.
  if (alerts > max_import_alerts) return;
  if (alerts++ == max_import_alerts) {
    report("midi file: further messages of this import suppressed");
    return;
  }
  va_list ap;
  va_start(ap, fmt);
  char buf[msg_len];
  format_msg(buf, fmt, ap);
  va_end(ap);
  report("%s", buf);
}

// Reads n bytes, at most 4, with the most significant first.
uint32_t be(const uint8_t* d, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | d[i];
  return v;
}

bool read_file(const char* path, std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    report("midi file '%s' not found", path);
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  bool big = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before appending, so data never grows past the limit.
    if (data.size() + n > static_cast<size_t>(max_midi_file)) {
      big = true;
      break;
    }
    data.insert(data.end(), buf, buf + n);
  }
  bool err = std::ferror(f);
  std::fclose(f);
  if (err)
    report("fread problem, file %s", path);
  else if (big)
    report("midi file '%s' too large", path);
  return !err && !big;
}

// map_path is the input when read_mapf is set and the output otherwise. The map is read before the
// MIDI file, since every note needs its entry and the settings.
bool Reader::run(const char* map_path) {
  mi.shift = 0;
  mi.key = 0;
  mi.acc = 2;
  if (mi.read_mapf) {
    if (!read_gm_map(map_path, st, map)) return false;
    mi.key = st.key;
    mi.acc = st.acc;
    mi.shift = st.shift;
    if (st.use_tinc && midi_in_hooks.set_meter)
      midi_in_hooks.set_meter(static_cast<int>(std::rint(st.tinc * 8)));
  }
  std::vector<uint8_t> data;
  if (!read_file(path, data)) return false;
  size_t pos = 0;
  int ntrks = 0;
  if (!read_header(data, pos, ntrks)) return false;
  bool ok = true;
  for (int t = 0; t < ntrks && ok; ++t) {
    Track r = read_track(data, pos);
    if (r == Track::none_left) {
      // The tracks that are there have been read: their notes stay.
      if (other_chunks > 0)
        report("midi file %s: only %d of %d tracks found (other chunks: %d)", path, t, ntrks,
               other_chunks);
      else
        report("midi file %s: only %d of %d tracks found", path, t, ntrks);
      break;
    }
    ok = r == Track::read;
  }
  // Runs after a failed track too, so notes completed before the failure still reach their tunes
  // although the result is false.
  place_notes();
  if (score_hooks.debug) std::printf("read_mf: read_mapf=%d\n", mi.read_mapf);
  if (!mi.read_mapf) {
    // In this mode the map holds the program changes that chan_message recorded, not the contents
    // of a file.
    std::string text = gm_map_template(map, note_channels);
    if (!write_file_safely(map_path, text.data(), text.size())) {
      report("%s not opened", map_path);
      return false;
    }
  }
  if (!ok) return false;
  if (perc_out_of_range) report("warning: out-of-range percussion instruments");
  return true;
}

// Takes the track count and the time division and leaves pos at the first chunk after the header.
// The format number in bytes 8 and 9 is not looked at: every track is read from tick 0.
bool Reader::read_header(const std::vector<uint8_t>& data, size_t& pos, int& ntrks) {
  if (data.size() < 4) {
    report("fread problem, file %s", path);
    return false;
  }
  if (std::memcmp(data.data(), "MThd", 4) != 0) {
    char start[5] = {};
    for (int i = 0; i < 4; ++i) start[i] = data[i] >= 32 && data[i] < 127 ? char(data[i]) : '?';
    report("unexpected start '%s' in %s (should be 'MThd')", start, path);
    return false;
  }
  // 8 bytes of chunk name and length plus the 6 the header must hold; the fixed offsets below
  // depend on this check.
  if (data.size() < 14) {
    report("unexpected end-of-file");
    return false;
  }
  uint32_t len = be(&data[4], 4);
  if (len < 6) {
    report("midi file %s: header too short", path);
    return false;
  }
  ntrks = static_cast<int>(be(&data[10], 2));
  uint32_t div = be(&data[12], 2);
  // The top bit marks a division in frames per second instead of ticks per quarter.
  if (div & 0x8000) {
    report("midi file %s: SMPTE time division not supported", path);
    return false;
  }
  if (div == 0) {
    report("midi file %s: time division 0", path);
    return false;
  }
  division = static_cast<int>(div);
  if (len > data.size() - 8) {
    report("unexpected end-of-file");
    return false;
  }
  // Steps by the stated length, so a header longer than 6 bytes is passed over whole.
  pos = 8 + len;
  return true;
}

// Reads the next track chunk, stepping over other kinds on the way. none_left means the data ended
// exactly between two chunks; a partial chunk is a failure.
Reader::Track Reader::read_track(const std::vector<uint8_t>& data, size_t& pos) {
  for (;;) {
    if (pos == data.size()) return Track::none_left;
    if (data.size() - pos < 8) {
      report("unexpected end-of-file");
      return Track::failed;
    }
    uint32_t len = be(&data[pos + 4], 4);
    bool is_track = std::memcmp(&data[pos], "MTrk", 4) == 0;
    pos += 8;
    // A track that claims more bytes than the file has is cut to what is there. Its events are
    // still read, so its notes count, and only then is the failure reported.
    bool cut = len > data.size() - pos;
    size_t take = cut ? data.size() - pos : len;
    if (!is_track) {
      // Chunks of other kinds are passed over.
      if (cut) {
        report("unexpected end-of-file");
        return Track::failed;
      }
      pos += take;
      ++other_chunks;
      continue;
    }
    if (score_hooks.debug) std::printf("Mf_trackstart, %u bytes\n", len);
    p = &data[pos];
    end = p + take;
    pos += take;
    // Each track has its own clock from 0, so the map cursors go back as well. The open notes and
    // drum counts are not reset: a note may end in a later track.
    tick = 0;
    map.rewind();
    if (!events()) return Track::failed;
    if (cut) {
      report("unexpected end-of-file");
      return Track::failed;
    }
    return Track::read;
  }
}

// Seven bits per byte, the top bit meaning that more follow: 0x81 0x48 gives 1 * 128 + 72 = 200.
// Four bytes hold at most 28 bits, so v cannot overflow.
bool Reader::varlen(uint32_t& v) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) {
      report("unexpected end-of-file");
      return false;
    }
    uint8_t b = *p++;
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  report("midi file %s: variable-length number over 4 bytes", path);
  return false;
}

// Each round takes a delta time and one event. The track ends where its chunk ends; an
// end-of-track event is only traced.
bool Reader::events() {
  int running = 0;
  while (p < end) {
    uint32_t delta;
    if (!varlen(delta)) return false;
    tick += delta;
    if (p >= end) {
      report("unexpected end-of-file");
      return false;
    }
    int status = *p;
    if (status & 0x80) {
      ++p;
      // Only channel messages set the running status, which lets later ones leave out the status
      // byte.
      if (status < sysex) running = status;
    } else if (running) {
      // p is not moved on, so the byte just looked at is read again as d1.
      status = running;  // this byte is the first data byte
    } else {
      report("unexpected running status");
      return false;
    }
    if (status < sysex) {
      // Program change and channel pressure carry one data byte, the other channel messages two.
      int need = (status >> 4) == st_program || (status >> 4) == st_chan_press ? 1 : 2;
      if (end - p < need) {
        report("unexpected end-of-file");
        return false;
      }
      int d1 = p[0], d2 = need == 2 ? p[1] : 0;
      p += need;
      // Besides catching a damaged file, this keeps d1 usable as an index into the table of open
      // notes.
      if ((d1 | d2) & 0x80) {
        report("midi file %s: data byte above 127 at tick %lld", path,
               static_cast<long long>(tick));
        return false;
      }
      if (!chan_message(status, d1, d2)) return false;
      continue;
    }
    running = 0;  // system messages cancel the running status
    if (status == sysex || status == sysex_cont || status == meta) {
      int type = 0;
      if (status == meta) {
        if (p >= end) {
          report("unexpected end-of-file");
          return false;
        }
        type = *p++;
      }
      uint32_t len;
      if (!varlen(len)) return false;
      if (len > static_cast<uint32_t>(end - p)) {
        report("unexpected end-of-file");
        return false;
      }
      if (len > max_msg) warn("msgadd: buf overflow");
      // Only the first max_msg bytes are handed on, but p then steps over the full length, so the
      // next event is found in the right place.
      if (status == meta) meta_event(type, p, len > max_msg ? max_msg : len);
      p += len;
      continue;
    }
    warn("track: unexpected byte %x", status);
  }
  return true;
}

// Only the time signature affects the import; the other types are traced when debugging.
void Reader::meta_event(int type, const uint8_t* d, uint32_t len) {
  if (type == meta_timesig) {
    // A short event or fewer than two 32nds per quarter would leave no unit.
    if (len >= 4 && d[3] >= 2) unit = d[3] / 2;
    if (score_hooks.debug && len >= 4)
      std::printf("Mf_timesig: %d %d %d %d\n", d[0], d[1], d[2], d[3]);
    return;
  }
  if (!score_hooks.debug) return;
  // The event's bytes have no terminating zero, so the string is built from the length.
  std::string text(reinterpret_cast<const char*>(d), len);
  switch (type) {
    case 0x00:
      std::printf("Mf_seqnum: %d\n", len >= 2 ? int(be(d, 2)) : 0);
      break;
    case 0x2F:
      std::printf("Mf_eot\n");
      break;
    case 0x51:
      if (len >= 3) std::printf("Mf_tempo: %d %d %d\n", d[0], d[1], d[2]);
      break;
    case 0x54:
      if (len >= 5) std::printf("Mf_smpte: %d %d %d %d %d\n", d[0], d[1], d[2], d[3], d[4]);
      break;
    case 0x59:
      if (len >= 2) std::printf("Mf_keysig: %d %d\n", d[0], d[1]);
      break;
    case 0x7F:
      std::printf("Mf_seqspecific %u '%s'\n", len, text.c_str());
      break;
    default:
      if (type >= 1 && type <= 15)
        std::printf("Mf_text: %d %u '%s'\n", type, len, text.c_str());
      else
        std::printf("Mf_metamisc: %d %u '%s'\n", type, len, text.c_str());
  }
}

// Time of the current tick in thirds of a column: with division 480 and unit 4, tick 480 is 12
// thirds, that is 4 columns. A tinc of 2 makes it 24.
int64_t Reader::score_time() const {
  if (st.use_tinc)
    return static_cast<int64_t>(std::rint(double(tick) * unit * 3 * st.tinc / division));
  // Rounds to the nearest third in integers, halves upward: tick 100 at division 480 and unit 4 is
  // 2.5 thirds, and (480 + 2400) / 480 / 2 gives 3.
  return ((division + 6 * int64_t(unit) * tick) / division) / 2;
}

// A time of exactly max_time3 still passes. The message appears once per import, however many
// notes are dropped.
bool Reader::in_reach(int64_t t3) {
  if (t3 <= max_time3) return true;
  if (!dropped_late) {
    dropped_late = true;
    report("midi file: notes after column %d dropped", max_score_len);
  }
  return false;
}

// Returns false, which ends the import, only for a note message on a channel that the map does not
// list.
bool Reader::chan_message(int status, int d1, int d2) {
  int kind = status >> 4, ch = status & 15;
  switch (kind) {
    case st_note_off:
    case st_note_on: {
      if (!mi.read_mapf) {
        // Any note message needs a line in the map, a stray note-off too.
        note_channels |= static_cast<uint16_t>(1u << ch);
        return true;
      }
      // Only note-on messages move the map cursor, and all of them do, even those with velocity 0.
      // A note-off just needs to know that the channel is mapped, as its note kept its own entry.
      const GmMapEntry* e = kind == st_note_on ? map.advance(ch, tick) : map.current(ch);
      if (!e) {
        report(".gm-map file: unexpected channel nr %d", ch + 1);
        return false;
      }
      if (score_hooks.debug)
        std::printf("chanmessage: stat=0x%x pc=%p\n", status, static_cast<const void*>(e));
      // A note-on with velocity 0 is a note-off.
      bool is_on = kind == st_note_on && d2 > 0;
      if (ch == midi_perc_channel) {
        if (is_on)
          perc_on(d1, e);
        else
          perc_off(d1);
      } else if (is_on) {
        note_on(d1, ch);
      } else {
        note_off(d1, ch);
      }
      return true;
    }
    case st_program:
      if (score_hooks.debug) std::printf("Mf_program: chan=%d c1=%d\n", ch, d1);
      if (!mi.read_mapf) {
        GmMapEntry e;
        e.time = tick;
        // For a recorded program change chan holds the program. Of several changes at one tick on
        // a channel, insert keeps the first.
        e.chan = d1;
        map.insert(ch, e);
      }
      return true;
    case st_poly:
      if (score_hooks.debug) std::printf("Mf_pressure\n");
      return true;
    case st_ctrl:
      if (score_hooks.debug) std::printf("Mf_parameter: %d %d %d\n", ch, d1, d2);
      return true;
    case st_chan_press:
      if (score_hooks.debug) std::printf("Mf_chanpressure\n");
      return true;
    case st_bend:
      if (score_hooks.debug) std::printf("Mf_pitchbend\n");
      return true;
    default:
      std::printf("chanmessage: %x\n", status);
      return true;
  }
}

// A key struck again while it sounds is only counted: the note keeps its first start and ends when
// the same number of note-offs has come. chan_message has already made sure that the channel has a
// map entry.
void Reader::note_on(int key, int ch) {
  OpenNote& n = on(key, ch);
  if (n.count < 255) ++n.count;
  if (n.count > 1) return;
  // A start that is too late is clamped just past the limit: it fits an int and in_reach still
  // refuses it at the note-off.
  n.start = static_cast<int>(std::min<int64_t>(score_time(), max_time3 + 1));
  n.entry = map.current(ch);
  int line, sign;
  // The shift of the whole map and that of the entry add up. When the pitch gets no line, placed
  // is false and the note-off drops the note without a message.
  n.placed = midinr_to_lnr_int(key + mi.shift + n.entry->shift, line, sign, mi.acc);
  n.line = static_cast<uint8_t>(line);
  n.sign = static_cast<uint8_t>(sign);
}

// Channels whose entries name the same tune share one score. Null means that the caller drops its
// note. The pointer holds only until the next call, which may move the slots.
TuneSlot* Reader::get_score(const GmMapEntry* e) {
  for (TuneSlot& s : slots)
    if (s.name == e->tune) return &s;
  if (slots.size() >= max_import_tunes) {
    warn("get_score: more then %d scores", max_import_tunes);
    return nullptr;
  }
  Score* sc = (midi_in_hooks.new_tune ? midi_in_hooks.new_tune : headless_tune)(e->tune.c_str());
  if (!sc) return nullptr;
  // Accidentals and key are set once, when the tune is made.
  sc->signs_mode = mi.acc;
  sc->set_key(mi.key % nr_keys);
  slots.push_back({sc, e->tune, -1, {}});
  return &slots.back();
}

void Reader::note_off(int key, int ch) {
  OpenNote& n = on(key, ch);
  if (n.count == 0) {
    // tick * 4 / division gives the time in sixteenth notes.
    warn("note %d lost, channel %d, time %lld", key, ch + 1,
         static_cast<long long>(tick * 4 / division));
    return;
  }
  if (--n.count > 0 || !n.placed) return;
  int64_t now = score_time();
  // Both ends must be in reach; a note that starts in time but ends too late is dropped whole, not
  // shortened.
  if (!in_reach(n.start) || !in_reach(now)) return;
  TuneSlot* s = get_score(n.entry);
  if (!s) return;
  // The first finished note decides the group of the tune. A later note from an entry with another
  // group brings a warning and goes into the tune's group.
  if (s->group < 0) {
    s->group = n.entry->group;
    s->sc->group = s->group;
  } else if (s->group != n.entry->group) {
    warn("group nr mismatch in .gm-map file (tune: '%s')", s->name.c_str());
  }
  // A note-off of a later track may lie before its note-on: one column then.
  int end3 = now < n.start ? n.start + 3 : static_cast<int>(now);
  s->ops.push_back({n.start, end3, n.line, static_cast<uint8_t>(n.entry->colour), n.sign,
                    static_cast<uint8_t>(s->sc->group)});
}

// A drum hit is stored at once, as it has no length; the count serves only to notice unmatched
// note-offs. Unlike in note_off, each hit sets the tune's group to that of its own entry.
void Reader::perc_on(int key, const GmMapEntry* e) {
  int colour = gm_perc_color(key, &perc_out_of_range);
  if (key >= gm_perc_lo && key <= gm_perc_hi) {
    uint8_t& c = perc_count[key - gm_perc_lo];
    if (c < 255) ++c;
  }
  int64_t now = score_time();
  if (!in_reach(now)) return;
  TuneSlot* s = get_score(e);
  if (!s) return;
  s->group = e->group;
  s->sc->group = e->group;
  s->ops.push_back({static_cast<int>(now), -1, static_cast<uint8_t>(perc_line_base - colour),
                    static_cast<uint8_t>(colour), 0, static_cast<uint8_t>(e->group)});
}

// Each tune grows once to the columns its notes need; the notes go in in the
// order the file gave them; then every note of the file starts a note of the
// tune, also where another channel holds its pitch or a later note went in first.
void Reader::place_notes() {
  for (TuneSlot& s : slots) {
    Score* sc = s.sc;
    int need = 0;
    for (const TuneOp& op : s.ops) need = std::max(need, op.cols());
    if (need > sc->len && Score::room_for(need - sc->len)) sc->ensure(need);
    const int group = sc->group;
    for (const TuneOp& op : s.ops) {
      // The insert calls take no group, so it is set on the score before each of them and put back
      // after the loop.
      sc->group = op.group;
      if (op.is_perc())
        sc->ins_midi_perc(op.t0, op.line, op.colour);
      else
        sc->ins_midi_note(op.t0, op.t1, op.line, op.colour, op.sign);
    }
    sc->group = group;
    // A second pass, because the starts can be separated only once all notes are in.
    for (const TuneOp& op : s.ops)
      if (!op.is_perc()) sc->sep_midi_note(op.t0 / 3, op.line, op.colour, op.group);
    s.ops.clear();
    s.ops.shrink_to_fit();
  }
}

void Reader::perc_off(int key) {
  // Keys outside this range have no counter, so their note-offs pass without a warning.
  if (key < gm_perc_lo || key > gm_perc_hi) return;
  uint8_t& c = perc_count[key - gm_perc_lo];
  if (c > 0)
    --c;
  else
    warn("percussion note %d lost, time %lld", key, static_cast<long long>(tick * 4 / division));
}

}  // namespace

bool read_mf(MidiIn& mi, const char* midi_path, const char* map_path) {
  // A new Reader for each import: open notes, counts and the number of messages start afresh.
  Reader r(mi, midi_path);
  return r.run(map_path);
}

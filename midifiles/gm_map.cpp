/*
 * Reads a channel map from text into one time-ordered list per channel, and writes a template in
 * the same line format. read_gm_map loads the file and hands it to parse_gm_map, which takes the
 * first line as settings and each further non-blank line as one map entry. During an import a
 * cursor per channel then walks forward through its list as the ticks rise. The template goes the
 * other way, from recorded program changes to text.
 */
#include "midifiles/gm_map.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "midifiles/gm_names.h"
#include "score/colour_name.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score_hooks.h"

void GmMap::clear() {
  for (auto& l : chan) l.clear();
  rewind();
}

// Keeps each list strictly ascending by time, which advance relies on; of two entries with one
// time the first stays. Inserting can move the vector's storage, so pointers got earlier from
// advance or current must not be used afterwards.
bool GmMap::insert(int ch, const GmMapEntry& e) {
  auto& l = chan[ch];
  size_t i = 0;
  while (i < l.size() && l[i].time <= e.time) {
    if (l[i].time == e.time) return false;
    ++i;
  }
  l.insert(l.begin() + static_cast<long>(i), e);
  return true;
}

void GmMap::rewind() {
  for (auto& c : cursor) c = 0;
}

// The cursor only moves forward, so rewind has to come before ticks start again from 0. An entry
// takes over after its own tick: with entries at 0 and 480, tick 480 still gives the first and 481
// the second. The first entry also serves ticks before its time, as nothing earlier exists.
const GmMapEntry* GmMap::advance(int ch, int64_t tick) {
  auto& l = chan[ch];
  if (l.empty()) return nullptr;
  size_t& c = cursor[ch];
  while (c + 1 < l.size() && l[c + 1].time < tick) ++c;
  return &l[c];
}

// Looks without moving the cursor, so the answer is the entry the last advance chose, or the first
// one after a rewind.
const GmMapEntry* GmMap::current(int ch) const {
  return chan[ch].empty() ? nullptr : &chan[ch][cursor[ch]];
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Words of one line: blanks separate them, a double quote starts a word that
// runs to the closing quote (blanks included, quotes dropped).
std::vector<std::string> split_words(const std::string& line) {
  // A quote also ends an unquoted word: ab"c d" gives the two words ab and c d. An empty pair of
  // quotes counts as a word, which matters to callers that check the number of words.
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && is_blank(line[i])) ++i;
    if (i >= n) break;
    std::string w;
    if (line[i] == '"') {
      size_t e = line.find('"', i + 1);
      // A quote that is never closed runs to the end of the line.
      if (e == std::string::npos) e = n;
      w = line.substr(i + 1, e - i - 1);
      i = e < n ? e + 1 : n;
    } else {
      while (i < n && !is_blank(line[i]) && line[i] != '"') w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

// A whole decimal int within lo..hi.
bool to_int(const std::string& s, long lo, long hi, long& v) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  // strtol clamps a number that is too large and says so only in errno, hence the reset before the
  // call. The test of *end rejects trailing characters, as in "12x".
  return errno == 0 && *end == 0 && v >= lo && v <= hi;
}

// Each word after "set" is a key:value pair. A key that is left out keeps the value st came with,
// and a repeated one takes the last value. On failure st keeps what was read up to there.
bool read_settings(const std::string& line, const char* name, GmMapSettings& st) {
  std::vector<std::string> items = split_words(line);
  if (items.empty() || items[0] != "set") {
    report("no first 'set ...' line in %s", name);
    return false;
  }
  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& it = items[i];
    size_t colon = it.find(':');
    std::string key = it.substr(0, colon);
    // A word without a colon is all key and has an empty value, which the numeric checks below
    // reject.
    std::string val = colon == std::string::npos ? "" : it.substr(colon + 1);
    long v = 0;
    if (key == "format") {
      if (!to_int(val, 2, 2, v)) {
        report(".gm-map file: wrong format (expected: 2). Delete or rename it.");
        return false;
      }
    } else if (key == "key") {
      if (!keyname_to_nr(val.c_str(), st.key)) return false;
    } else if (key == "acc") {
      if (val == "sharp")
        st.acc = 1;
      else if (val == "flat")
        st.acc = 2;
      else {
        report("unknown acc '%s' (should be 'sharp' or 'flat') in %s", val.c_str(), name);
        return false;
      }
    } else if (key == "shift") {
      if (!to_int(val, -map_max_shift, map_max_shift, v)) {
        report("bad shift '%s' in %s", val.c_str(), name);
        return false;
      }
      st.shift = static_cast<int>(v);
    } else if (key == "tinc") {
      char* end = nullptr;
      double t = std::strtod(val.c_str(), &end);
      // The meter becomes rint(tinc x 8): it must stay 1..64 (NaN fails too).
      if (val.empty() || *end != 0 || !(t * 8 >= 0.5 && t * 8 < 64.5)) {
        report("bad tinc '%s' in %s (meter 1..64 needed)", val.c_str(), name);
        return false;
      }
      st.tinc = t;
      // A factor within 0.01 of 1 counts as none, so the import leaves the meter alone and uses
      // its integer time formula.
      st.use_tinc = std::fabs(t - 1) > 0.01;
    } else {
      report("unknown parameter '%s' in %s", key.c_str(), name);
      return false;
    }
  }
  return true;
}

// "name=value" with the expected name.
bool item_value(const std::string& w, const char* item, std::string& val) {
  size_t eq = w.find('=');
  if (eq == std::string::npos || w.compare(0, eq, item) != 0) return false;
  val = w.substr(eq + 1);
  return true;
}

// Words go by position: channel, time, instrument name, program number, colour, tune, group and an
// optional shift. The percussion channel has no program number and no colour, so its tune is word
// 3 and its group word 4. The instrument name and program number are not looked at, but they must
// be there for the count to fit.
bool read_channel_line(const std::string& line, GmMap& map) {
  std::vector<std::string> w = split_words(line);
  std::string val;
  long ch = 0, t = 0;
  if (w.empty() || !item_value(w[0], "channel", val)) {
    report(".gm-map file: missing 'channel' item");
    return false;
  }
  if (!to_int(val, 1, midi_channels, ch)) {
    report(".gm-map file: channel nr out of range");
    return false;
  }
  if (w.size() < 2 || !item_value(w[1], "time", val) || !to_int(val, 0, LONG_MAX, t)) {
    report(".gm-map file: missing or bad 'time' item");
    return false;
  }
  if (score_hooks.debug) std::printf("fill_chan_arr: time=%ld cnr=%ld\n", t, ch);
  GmMapEntry e;
  e.time = t;
  // The file counts channels from 1, the arrays from 0.
  e.chan = static_cast<int>(ch - 1);
  long group = 0, shift = 0;
  size_t group_at;
  if (e.chan == midi_perc_channel) {
    if (w.size() != 5) {
      report("wrong nr items in .gm-map file (expected 5)");
      return false;
    }
    e.tune = w[3];
    group_at = 4;
  } else {
    if (w.size() != 7 && w.size() != 8) {
      report("wrong nr items in .gm-map file (expected 7 or 8)");
      return false;
    }
    e.colour = name2col(w[4].c_str());
    e.tune = w[5];
    group_at = 6;
    if (w.size() == 8 && !to_int(w[7], -map_max_shift, map_max_shift, shift)) {
      report(".gm-map file: bad shift '%s'", w[7].c_str());
      return false;
    }
  }
  if (!to_int(w[group_at], 0, map_groups - 1, group)) {
    report(".gm-map file: group '%s' not 0, 1 or 2", w[group_at].c_str());
    return false;
  }
  e.group = static_cast<int>(group);
  e.shift = static_cast<int>(shift);
  map.insert(e.chan, e);  // a second line of one time is not stored
  return true;
}

}  // namespace

// The settings must be on the very first line; a blank line is passed over only after it. Entries
// stored before a bad line stay in the map when this returns false.
bool parse_gm_map(const std::string& text, const char* name, GmMapSettings& st, GmMap& map) {
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The last line may lack its newline.
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (first) {
      first = false;
      if (!read_settings(line, name, st)) return false;
      continue;
    }
    if (split_words(line).empty()) continue;
    if (!read_channel_line(line, map)) return false;
  }
  if (first) {
    report("no first 'set ...' line in %s", name);
    return false;
  }
  return true;
}

bool read_gm_map(const char* path, GmMapSettings& st, GmMap& map) {
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    report("%s not opened", path);
    return false;
  }
  std::string text;
  char buf[4096];
  size_t n;
  // A map is a few lines per channel: a huge file is no map.
  constexpr size_t max_map = 1 << 20;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= max_map) text.append(buf, n);
  // The error flag has to be fetched while the stream is still open.
  bool err = std::ferror(f);
  std::fclose(f);
  if (err || text.size() > max_map) {
    report("%s not read", path);
    return false;
  }
  return parse_gm_map(text, path, st, map);
}

// Here an entry's chan holds a program number, not a channel. The result can be read back by
// parse_gm_map once saved: the name is quoted so that its blanks do not add words.
std::string gm_map_template(const GmMap& programs, uint16_t note_channels) {
  std::string out = "set format:2 key:C acc:flat\n";
  char line[200];
  auto add = [&](int ch, int64_t time, int prog) {
    char instr[80];
    std::snprintf(instr, sizeof instr, "\"%s\" (%d)", gm_instr_names[prog], prog + 1);
    std::snprintf(line, sizeof line, "channel=%-2d time=%-3lld %-30s black midi 0\n", ch + 1,
                  static_cast<long long>(time), instr);
    out += line;
  };
  for (int ch = 0; ch < midi_channels; ++ch) {
    // The percussion line is written whether or not the channel has notes.
    if (ch == midi_perc_channel) {
      std::snprintf(line, sizeof line, "channel=10 time=0   %-30s       midi 0\n", "PERCUSSION");
      out += line;
      continue;
    }
    for (const GmMapEntry& e : programs.chan[ch]) add(ch, e.time, e.chan & 127);
    if (programs.chan[ch].empty() && (note_channels >> ch & 1)) add(ch, 0, 0);
  }
  return out;
}

/*
 * Turns note events into an ABC document that goes to a file or to the engraver. export_abc drives
 * it: init sets meter, keys and empty measures, the insert methods sort the notes into lists by
 * measure, and build empties those lists into the text of sub-voices, which assemble joins behind
 * a header. Within a measure, pass k writes sub-voice k of all voices and leaves overlapping notes
 * to the next pass. Transpositions are read by init and by the inserts, so they have to be set
 * before both. The passes erase the notes they write, so a second build needs them inserted again.
 */
#include "midifiles/abc_out.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "midifiles/abc_time.h"
#include "midifiles/file_hooks.h"
#include "score/colour_name.h"
#include "score/input_file.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/safe_file.h"
#include "score/score.h"
#include "sound/note_bufs.h"

namespace {

// Longest final piece insert_note keeps; a longer one is shortened to this with a warning.
constexpr int max_tail = 32;
constexpr int out_of_range_line = 35;
const char* const perc_names[abc_colours] = {"C", "E", "G", "B", "^d", "^f"};
constexpr int abc_lo = 24, abc_hi = 107;  // the names of the usual range
constexpr int midi_channels = 16, perc_channel = 10;
constexpr size_t max_header_size = 1 << 20;  // an ABC header is a few lines

bool is_black(int midi) {
  // The second modulo brings a negative number into 0 to 11: -2 gives 10, which counts as black.
  int pc = ((midi % 12) + 12) % 12;
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Takes a white key from 0 up; a black one would give '?'. Upper case letters serve up to octave 4
// with a comma for each octave below it, lower case ones from octave 5 with an apostrophe for each
// above: 48 is "C,", 60 "C", 72 "c" and 84 "c'".
std::string white_name(int midi) {
  static const char letters[] = "C?D?EF?G?A?B";
  int octave = midi / 12 - 1;  // C4 = 60
  char l = letters[midi % 12];
  std::string s;
  if (octave <= 4) {
    s = l;
    s.append(static_cast<size_t>(4 - octave), ',');
  } else {
    s = static_cast<char>(l - 'A' + 'a');
    s.append(static_cast<size_t>(octave - 5), '\'');
  }
  return s;
}

void appendf(std::string& s, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& s, const char* fmt, ...) {
  // One call adds at most 255 characters; what is longer is cut.
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  s += buf;
}

}  // namespace

// Names, not numbers: readers renumber voice numbers with gaps and then
// merge voices. black0 is black group 0, black0v2 its second sub-voice.
std::string abc_voice_id(int group, int colour, int sub) {
  std::string id = colour_names[colour] + std::to_string(group);
  return sub == 0 ? id : id + "v" + std::to_string(sub + 1);
}

// Prefix and rest appended to one string (a prefix literal + temporary string
// draws a false overlap warning from GCC 12's optimiser).
std::string joined(const char* prefix, const std::string& rest) {
  std::string s = prefix;
  s += rest;
  return s;
}

std::string abc_perc_id(int group, int sub) {
  // The first three sub-voices of a group have numbers next to each other, later ones follow
  // behind those of all groups, so no two pairs share a number. Group 2 has P7, P8 and P9 for
  // sub-voices 0 to 2, and its sub-voice 3 gets abc_groups * 3 + 3.
  int nr = sub < 3 ? group * 3 + sub + 1 : abc_groups * 3 + (sub - 3) * abc_groups + group + 1;
  return joined("P", std::to_string(nr));
}

std::string abc_pitch_name(int midi, AbcSpelling sp) {
  if (midi < 0) midi = 0;
  if (!is_black(midi)) return joined(sp == spell_natural ? "=" : "", white_name(midi));
  // A black key has no natural name, so the result is empty. Otherwise the neighbouring white key
  // is named: 61 is "^C" as a sharp and "_D" as a flat.
  if (sp == spell_natural) return "";
  return sp == spell_sharp ? joined("^", white_name(midi - 1)) : joined("_", white_name(midi + 1));
}

int transpose_key(int key, int shift) {
  if (shift == 0) return key;
  key = ((key % nr_keys) + nr_keys) % nr_keys;
  // Keys 6 and 7 are two spellings of semitone 6, so keys above 6 lie one above their semitone.
  // The way back picks 7 for it: key 5 shifted by 1 gives semitone 6 and key 7, while key 12
  // shifted by 1 wraps from 12 to 0.
  int semi = key <= 5 ? key : key == 6 ? 6 : key - 1;
  semi += shift % 12;
  if (semi < 0)
    semi += 12;
  else if (semi > 11)
    semi -= 12;
  return semi <= 5 ? semi : semi + 1;
}

AbcOut& abc_out() {
  static AbcOut a;
  return a;
}

void AbcOut::reset() {
  for (auto& g : transp) std::fill(std::begin(g), std::end(g), 0);
  single_voice = false;
  header_file.clear();
  // A measure of -1 marks an unused entry and ends the search in letter_of; the letters stay fixed
  // to their slots.
  for (int i = 0; i < abc_nr_marks; ++i) marks[i] = {-1, 'A' + i};
}

void AbcOut::take_script(const AbcScriptState& s) {
  // Clears first, so that marks beyond those of this script do not survive from an earlier one.
  reset();
  for (int g = 0; g < abc_groups; ++g)
    for (int c = 0; c < abc_colours; ++c) transp[g][c] = s.transp[g][c];
  single_voice = s.single_voice;
  header_file = s.header;
  for (int i = 0; i < s.nr_marks && i < abc_nr_marks; ++i) marks[i].measure = s.marks[i];
}

// Has to run before notes are inserted: they are cut by this meter and transposed into the voice
// keys set here. Notes still held from before are dropped. A null title counts as empty.
void AbcOut::init(int meter_, int nupq_, int key_, const char* title_) {
  meter = meter_;
  nupq = nupq_;
  key = ((key_ % nr_keys) + nr_keys) % nr_keys;
  highest = -1;
  // Control characters would break the header line.
  title.clear();
  for (const char* p = title_ ? title_ : ""; *p; ++p)
    if (static_cast<unsigned char>(*p) >= 32 && *p != 127) title += *p;
  for (int g = 0; g < abc_groups; ++g)
    for (int c = 0; c < abc_colours; ++c) voices[g][c].key = transpose_key(key, transp[g][c]);
  for (auto& p : perc) p.key = key;
  time.init(meter, nupq);
  measures.clear();
}

// Grows the measures as needed and records the highest one, up to which build writes. Growing may
// move the lists, so a reference returned earlier must not be used after another call.
std::list<AbcNote>& AbcOut::measure_list(int m) {
  if (m >= static_cast<int>(measures.size())) measures.resize(static_cast<size_t>(m) + 1);
  highest = std::max(highest, m);
  return measures[static_cast<size_t>(m)];
}

// Cuts the note at the bar line and notes where it crosses its first beat. With meter 32 and nupq
// 8, time 28 and length 10 become length 4 with overflow 6. Time 4 and length 8 give split 4, the
// part behind the beat. A note that starts on a beat has no split.
void AbcOut::shape(AbcNote& n) const {
  n.overflow = n.split = 0;
  if (n.time + n.length > meter) {
    n.overflow = n.time + n.length - meter;
    n.length = meter - n.time;
  }
  int e = n.time % nupq;
  if (e > 0 && e + n.length > nupq) n.split = n.length + e - nupq;
}

bool AbcOut::takes(int colour, int group, int start) const {
  // Meter and nupq of at least 1 keep the divisions and remainders of the inserts and of shape
  // defined; the other tests bound the array indexes.
  return meter >= 1 && nupq >= 1 && start >= 0 && start < max_score_len && colour >= 0 &&
         colour < abc_colours && group >= 0 && group < abc_groups;
}

void AbcOut::insert_note(int colour, int group, int start, int line, int sign, int dur) {
  if (!takes(colour, group, start) || dur < 1 || line < 0 || line >= sclin_max || sign < 0 ||
      sign > 2)
    return;
  if (file_hooks.debug) std::printf("insert ps-note: tim=%d dur=%d\n", start, dur);
  dur = std::min(dur, max_score_len);  // no note is longer than a score
  int measure = start / meter, r = start % meter;
  int total = 1;
  if (dur > 1) {
    int head, tail;
    if (r + dur <= meter) {
      tail = dur;
      head = 0;
    } else if (dur < meter) {
      head = meter - r;
      tail = dur - head;
    } else {
      // The head keeps its length and only the tail is rounded. With meter 32, a note of 60 at r =
      // 8 starts with head 32 and tail 28; as 28 + 8 passes the bar line, 24 more go to the head,
      // leaving a tail of 4 in the last measure.
      tail = dur - meter;
      head = meter;
      while (tail + r > meter) {
        if (tail < meter) {
          head += meter - r;
          tail -= meter - r;
          break;
        }
        tail -= meter;
        head += meter;
      }
    }
    // A tail of 0, from a note one meter long that starts off the bar line, needs no rounding and
    // must not reach abc_lower_length.
    int q = tail;
    if (tail > max_tail)
      q = max_tail;
    else if (tail != 0 && !abc_allowed_length(tail))
      q = abc_lower_length(tail);
    if (q != tail) report("warning: measure %d: note length %d -> %d", measure, tail, q);
    total = head + q;
  }
  // Warnings name the line in the score, so it is kept before transposing changes line.
  int score_line = line;
  if (int t = transp[group][colour]) {
    int midi = lnr_to_midinr(line, sign) + t;
    int l2, s2;
    if (midinr_to_lnr_int(midi, l2, s2, key_signs_mode[voices[group][colour].key])) {
      line = l2;
      sign = s2;
    } else {
      report("out of range midi note");
      line = out_of_range_line;
      sign = 0;
    }
  }
  AbcNote n;
  n.measure = measure;
  n.time = r;
  n.colour = colour;
  n.group = group;
  n.length = total;
  n.line = line;
  n.sign = sign;
  n.score_line = score_line;
  shape(n);
  std::list<AbcNote>& l = measure_list(measure);
  // Goes in behind notes of the same time, so the list stays sorted by time, which lets the scans
  // in the fill methods stop at the first note past the end.
  auto it = std::find_if(l.begin(), l.end(), [&](const AbcNote& o) { return o.time > n.time; });
  AbcNote* last = &*l.insert(it, n);
  // One continuation per further measure, put in front because it starts at the bar line. With
  // meter 32, a note of 48 at time 24 becomes pieces of 8, 32 and 8. The loop follows last, not l,
  // since measure_list may move the lists; tied_to points at the list's own element, so that its
  // sub-voice can be set later.
  while (last->overflow > 0) {
    AbcNote c;
    c.measure = last->measure + 1;
    c.colour = colour;
    c.group = group;
    c.length = last->overflow;
    c.line = line;
    c.sign = sign;
    c.score_line = score_line;
    c.cont = true;
    shape(c);
    std::list<AbcNote>& next = measure_list(c.measure);
    next.push_front(c);
    last->tied_to = &next.front();
    last = last->tied_to;
  }
}

void AbcOut::insert_perc_note(int colour, int group, int start) {
  if (!takes(colour, group, start)) return;
  if (file_hooks.debug) std::printf("insert ps-perc-note: tim=%d\n", start);
  AbcNote n;
  n.measure = start / meter;
  n.time = start % meter;
  n.colour = colour;
  n.group = group;
  // Half of nupq, but ending at the bar line, so percussion never needs a tie; at least 1, even
  // where nupq / 2 is 0.
  n.length = std::max(1, std::min(nupq / 2, meter - n.time));
  n.perc = true;
  std::list<AbcNote>& l = measure_list(n.measure);
  l.insert(std::find_if(l.begin(), l.end(), [&](const AbcNote& o) { return o.time > n.time; }), n);
}

void AbcOut::free_measures() {
  measures.clear();
  highest = -1;
}

int AbcOut::letter_of(int m) const {
  for (int i = 0; i < abc_nr_marks && marks[i].measure != -1; ++i)
    if (marks[i].measure == m) return marks[i].letter;
  return 0;
}

void AbcOut::rest_piece(AbcSubVoice& s, int t, int n, char r) {
  // Both parts come through here again, since either may need a further cut of its own. The tuplet
  // marks of begin and end have to enclose the written rest, so their order around it matters.
  if (int a = time.alone_cut(s.tuplet, t, n)) {
    rest_piece(s, t, a, r);
    rest_piece(s, t + a, n - a, r);
    return;
  }
  time.begin(s.text, s.tuplet, t, n);
  appendf(s.text, "%c%d", r, time.written(t, n));
  time.end(s.text, s.tuplet, t, n);
}

// An allowed length as one rest, else the largest allowed length below it and the rest.
void AbcOut::rest(AbcSubVoice& s, int t, int n, char r) {
  // A cut of 0 means the length can be drawn as one rest.
  int cut = time.drawable_cut(t, n);
  if (cut == 0) return rest_piece(s, t, n, r);
  rest_piece(s, t, cut, r);
  rest_piece(s, t + cut, n - cut, r);
}

void AbcOut::rest_span(AbcSubVoice& s, int t, int n, char r) {
  // Callers pass the gap up to the next note without testing it, so 0 is normal here.
  if (n <= 0) return;
  int e = t % nupq;
  // The part behind the first beat the rest crosses. With nupq 8, a rest of 12 from time 4 has d =
  // 8 and is written as 4 and then 8.
  int d = e > 0 && e + n > nupq ? e + n - nupq : 0;
  if (t > 0 && t % 4 == 0) s.text += ' ';
  rest(s, t, n - d, r);
  if (d > 0) {
    int t2 = t + n - d;
    if (t2 % 4 == 0) s.text += ' ';
    rest(s, t2, d, r);
  }
}

void AbcOut::whole_rest(AbcSubVoice& s, char r) {
  // Goes past rest, so that the measure is not cut into drawable lengths.
  rest_piece(s, 0, meter, r);
  s.text += '|';
}

// Catches up a single voice from its last written measure to m. A run breaks at a mark, so that
// the letter stands over its own measure: from 2 to 7 with a mark on 4 this gives "Z2|", the
// letter, then "Z3|". The letter of m itself is left to open_note.
void AbcOut::skip_measures(AbcSubVoice& s, int m) {
  auto rests = [&](int from, int to) {
    if (to - from > 1 && time.meter_written())
      appendf(s.text, "Z%d|", to - from);
    else
      for (int i = from; i < to; ++i) whole_rest(s, 'z');
  };
  int c = s.written;
  for (int i = c; i < m; ++i) {
    if (int letter = letter_of(i)) {
      rests(c, i);
      appendf(s.text, "\"^%c\"", letter);
      c = i;
    }
  }
  rests(c, m);
  s.written = m;
}

void AbcOut::close_subvoice(AbcSubVoice& s, int k, int letter, char r) {
  if (s.reached < meter) {
    // open_note writes the letter when a note starts in the measure; this is for a first sub-voice
    // that has none there.
    if (k == 0 && letter && !s.wrote) appendf(s.text, "\"^%c\"", letter);
    rest_span(s, s.reached, meter - s.reached, r);
  }
  s.text += '|';
}

void AbcOut::end_measure(AbcSubVoice& s, int k, int letter, char r) {
  // With several voices, any sub-voice that has text gets its bar line even without notes here,
  // which keeps them in step. A single voice waits for got_note, and written then counts the
  // closed measure, so that skip_measures starts behind it.
  if (!(single_voice ? s.got_note : !s.text.empty())) return;
  close_subvoice(s, k, letter, r);
  if (single_voice) ++s.written;
}

namespace {

// ABC name of a note on line with sign, given the running accidentals of its
// voice. Readers differ in whether an accidental holds for its octave only or
// for the letter in every octave: a note is written plain only when both
// readings give its pitch.
std::string note_name(AbcVoice& v, int line, int sign) {
  int midi = lnr_to_midinr(line, sign);
  if (midi < abc_lo)
    report("abc_note_nname: note too low");
  else if (midi > abc_hi)
    report("abc_note_nname: note too high");
  // Sign 1 is a sharp and 2 a flat. An E sharp is written as F: plain where F is natural by both
  // readings, else "=F".
  if (sign != 0 && !is_black(midi)) {
    // A sharp E is F, a flat C is B: the white key of another line, natural there.
    int l2, s2;
    if (!midinr_to_lnr_int(midi, l2, s2, 0) || l2 >= sclin_max)
      return abc_pitch_name(midi, spell_natural);
    bool plain = v.acc[l2] == 0 && v.acc_letter[l2 % 7] == 0;
    // Written natural, this line and its letter are natural for the notes that follow.
    v.acc[l2] = v.acc_letter[l2 % 7] = 0;
    return abc_pitch_name(midi, plain ? spell_sharp : spell_natural);
  }
  int letter = line % 7;
  std::string name = abc_pitch_name(lnr_to_midinr(line, 0), spell_sharp);
  // After "^F" in C major, an F natural an octave higher still has sign 0 on its own line, but its
  // letter holds 1, so it is written "=f".
  if (v.acc[line] != sign || v.acc_letter[letter] != sign)
    name = (sign == 0 ? "=" : sign == 1 ? "^" : "_") + name;
  v.acc[line] = v.acc_letter[letter] = sign;
  return name;
}

// Chord members also go on equally far: their continuations then form a chord
// in the next measure too, and none is left without its sub-voice.
// A continuation joins only a chord of the sub-voice its tie comes from.
bool same_chord_note(const AbcNote& a, const AbcNote& b, int k) {
  return !b.perc && a.time == b.time && a.colour == b.colour && a.group == b.group &&
         a.length == b.length && a.overflow == b.overflow &&
         (b.pref == abc_any_subvoice || b.pref == k);
}

}  // namespace

void AbcOut::open_note(AbcSubVoice& s, int m, int k, int letter, char rest, int time, int length) {
  // A sub-voice that first gets a note in measure m needs rests for all measures before it, or its
  // music would start too early. For m = 3 that is three whole rests with their bar lines, and
  // marks on the way are written too.
  if (!single_voice && s.text.empty()) {
    for (int i = 0; i < m; ++i) {
      if (int li = letter_of(i)) appendf(s.text, "\"^%c\"", li);
      whole_rest(s, rest);
    }
  }
  if (k == 0 || single_voice) {
    if (single_voice) skip_measures(s, m);
    if (letter && !s.wrote) appendf(s.text, "\"^%c\"", letter);
  }
  // Fills the gap since the previous note; reached then moves to the end of this one, which is how
  // the passes recognise an overlap.
  rest_span(s, s.reached, time - s.reached, rest);
  if (time != 0 && time % 4 == 0) s.text += ' ';
  s.reached = time + length;
  s.wrote = s.got_note = true;
}

namespace {

int reached(const AbcVoice& v, int k) {
  const AbcSubVoice* s = v.find(k);
  // A sub-voice not made yet is at the start of the measure, so any note fits it.
  return s ? s->reached : 0;
}

// The most sub-voices with text of any of the voices.
int most_used(const AbcVoice* v, int count) {
  int most = 0;
  for (int i = 0; i < count; ++i)
    while (v[i].used(most)) ++most;
  return most;
}

}  // namespace

void AbcOut::fill_subvoice(int m, int k, int letter) {
  if (file_hooks.debug) std::printf("fsub meas=%d subv_nr=%d\n", m, k);
  // In ABC 'z' is a visible rest and 'x' an invisible one, so later sub-voices on a shared staff
  // add no printed rests. A single voice shows them all.
  char r = k == 0 || single_voice ? 'z' : 'x';
  for (auto& g : voices)
    for (auto& v : g)
      if (AbcSubVoice* s = v.find(k)) s->begin_measure();
  std::list<AbcNote>& l = measures[static_cast<size_t>(m)];
  for (auto it = l.begin(); it != l.end();) {
    AbcNote& n = *it;
    AbcVoice& v = voices[n.group][n.colour];
    // Skipped notes stay in the list for a later pass. With one note from 0 to 16 and another from
    // 8 to 16 in a voice, pass 0 writes the first and pass 1 the second. A continuation waits for
    // the sub-voice its tie comes from.
    if (n.perc || n.time < reached(v, k) || (n.pref != abc_any_subvoice && n.pref != k)) {
      ++it;
      continue;
    }
    AbcSubVoice& s = v.at(k);
    if (single_voice && k > 0)
      report("warning: multiple voice in measure %d (color:%s group:%d)", m, colour_names[n.colour],
             n.group);
    open_note(s, m, k, letter, r, n.time, n.length);
    // Continuations are not recorded, so a note left out by fit_engraver is reported once and not
    // for each measure.
    if (!n.cont) s.notes.push_back({m * meter + n.time, n.score_line});
    int end = n.time + n.length;
    bool chord = false;
    for (auto j = std::next(it); j != l.end() && j->time < end; ++j)
      chord |= same_chord_note(n, *j, k);
    if (chord && single_voice && !v.chord_warned) {
      report("warning: chord in measure %d (color:%s group:%d)", m, colour_names[n.colour],
             n.group);
      v.chord_warned = true;
    }
    auto tie = [&](AbcNote& x) {
      if (!x.tied_to) return;
      s.text += '-';
      // Binds the next measure's piece to this sub-voice; elsewhere the tie would lead to nothing.
      x.tied_to->pref = k;
    };
    // The note and, in a chord, the equal notes that sound with it.
    std::vector<AbcNote> heads{n};
    for (auto j = std::next(it); chord && j != l.end() && j->time < end;) {
      if (!same_chord_note(n, *j, k)) {
        ++j;
        continue;
      }
      heads.push_back(*j);
      if (!j->cont) s.notes.push_back({m * meter + j->time, j->score_line});
      j = l.erase(j);
    }
    // Tied parts: at the first beat a lone note crosses, where a part would
    // stand alone in a tuplet, and where no one note has its length.
    int stretch = chord ? end : n.time + n.length - n.split;
    // With nupq 8, a lone note at time 4 with length 12 has split 8: the first stretch ends at 8,
    // the second at 16, and the two parts are tied. Parts inside the measure get their '-' here,
    // and the last one goes through tie, which also binds the continuation.
    for (int t = n.time; t < end;) {
      int part = stretch - t;
      int cut = time.alone_cut(s.tuplet, t, part);
      if (cut == 0) cut = time.drawable_cut(t, part);
      if (cut) part = cut;
      time.begin(s.text, s.tuplet, t, part);
      if (chord) s.text += '[';
      for (AbcNote& h : heads) {
        s.text += note_name(v, h.line, h.sign) + time.length_text(t, part);
        if (t + part < end)
          s.text += '-';
        else
          tie(h);
      }
      if (chord) s.text += ']';
      time.end(s.text, s.tuplet, t, part);
      t += part;
      if (t == stretch) stretch = end;
    }
    // Taken only now, when the chord members behind it are gone, so that the returned position is
    // still in the list.
    it = l.erase(it);
  }
  for (auto& g : voices)
    for (auto& v : g)
      if (AbcSubVoice* s = v.find(k)) end_measure(*s, k, letter, r);
}

// Notes bound to a sub-voice up to k that pass k did not write would be skipped by all later
// passes. build goes on while notes are left, so without this it would never end.
void AbcOut::drop_stuck(int m, int k) {
  std::list<AbcNote>& l = measures[static_cast<size_t>(m)];
  for (auto it = l.begin(); it != l.end();) {
    if (it->perc || it->pref == abc_any_subvoice || it->pref > k) {
      ++it;
      continue;
    }
    report("warning: column %d line %d: note left out", m * meter + it->time, it->score_line);
    it = l.erase(it);
  }
}

void AbcOut::fill_perc_subv(int m, int k, int letter) {
  char r = k == 0 || single_voice ? 'z' : 'x';
  for (auto& p : perc)
    if (AbcSubVoice* s = p.find(k)) s->begin_measure();
  std::list<AbcNote>& l = measures[static_cast<size_t>(m)];
  for (auto it = l.begin(); it != l.end();) {
    AbcNote& n = *it;
    if (!n.perc || n.time < reached(perc[n.group], k)) {
      ++it;
      continue;
    }
    AbcSubVoice& s = perc[n.group].at(k);
    open_note(s, m, k, letter, r, n.time, n.length);
    // Line -1 marks percussion, for which fit_engraver words its warning without a line.
    s.notes.push_back({m * meter + n.time, -1});
    int end = n.time + n.length;
    bool chord = false;
    for (auto j = std::next(it); j != l.end() && j->time < end; ++j) chord |= j->perc;
    // The first note's length serves for all members of the chord.
    std::string len = time.length_text(n.time, n.length);
    time.begin(s.text, s.tuplet, n.time, n.length);
    if (chord) s.text += '[';
    s.text += perc_names[n.colour] + len;
    if (chord) {
      for (auto j = std::next(it); j != l.end() && j->time < end;) {
        if (!j->perc) {
          ++j;
          continue;
        }
        s.text += perc_names[j->colour] + len;
        s.notes.push_back({m * meter + j->time, -1});
        j = l.erase(j);
      }
      s.text += ']';
    }
    time.end(s.text, s.tuplet, n.time, n.length);
    it = l.erase(it);
  }
  for (auto& p : perc)
    if (AbcSubVoice* s = p.find(k)) end_measure(*s, k, letter, r);
}

void AbcOut::fit_engraver() {
  auto leave_out = [](AbcSubVoice& s, int limit, const char* what) {
    for (const AbcPlaced& p : s.notes) {
      if (p.line < 0)
        report("warning: column %d: percussion note left out (more than %d %s)", p.column, limit,
               what);
      else
        report("warning: column %d line %d: note left out (more than %d %s)", p.column, p.line,
               limit, what);
    }
    // Without text the sub-voice no longer counts as used, so assemble passes over it.
    s.text.clear();
  };
  // A staff for each voice, in the order of the staves line.
  std::vector<AbcVoice*> staves;
  for (int c = 0; c < abc_colours; ++c)
    for (int g = 0; g < abc_groups; ++g)
      if (voices[g][c].used(0)) staves.push_back(&voices[g][c]);
  for (int g = 0; g < abc_groups; ++g)
    if (perc[g].used(0)) staves.push_back(&perc[g]);
  for (size_t i = engraver_staves; i < staves.size(); ++i)
    for (AbcSubVoice& s : staves[i]->sub)
      if (!s.text.empty()) leave_out(s, engraver_staves, "staves");
  staves.resize(std::min(staves.size(), static_cast<size_t>(engraver_staves)));
  // Lower sub-voices first, so that every voice keeps its first ones.
  int kept = 0;
  // Counted after the surplus staves are cleared, so their sub-voices take none of the places.
  int most =
      std::max(most_used(&voices[0][0], abc_groups * abc_colours), most_used(perc, abc_groups));
  // Once the places are gone, all later sub-voices are left out, so a voice loses them from its
  // end. A gap in the middle would hide the rest from assemble, which stops at the first unused
  // one.
  for (int k = 0; k < most; ++k)
    for (AbcVoice* v : staves) {
      if (!v->used(k)) continue;
      if (kept < engraver_voices)
        ++kept;
      else
        leave_out(*v->find(k), engraver_voices, "voices");
    }
}

bool AbcOut::build(std::string& doc, bool for_engraver) {
  for (auto& g : voices)
    for (auto& v : g) {
      v.sub.clear();
      v.chord_warned = false;
    }
  for (auto& p : perc) p.sub.clear();
  if (highest >= static_cast<int>(measures.size()))
    measures.resize(static_cast<size_t>(highest) + 1);
  // Tells the out-of-memory message which step was running.
  const char* where = "fill_subvoice";
  try {
    for (int m = 0; m <= highest; ++m) {
      int letter = letter_of(m);
      const std::list<AbcNote>& l = measures[static_cast<size_t>(m)];
      // Every pass runs, so that every sub-voice gets its bar line, and
      // further passes while notes are left.
      where = "fill_subvoice";
      for (int k = 0;; ++k) {
        bool left = std::any_of(l.begin(), l.end(), [](const AbcNote& n) { return !n.perc; });
        // Even a measure without notes needs a pass for each sub-voice in use: with two of them,
        // passes 0 and 1 write its rests and bar lines.
        if (!left && k >= most_used(&voices[0][0], abc_groups * abc_colours)) break;
        for (auto& g : voices)
          for (auto& v : g) {
            // Back to the key signature for each pass, since accidentals end at the bar line and
            // each sub-voice is an ABC voice of its own.
            for (int i = 0; i < sclin_max; ++i) v.acc[i] = key_sigs[v.key][i % 7];
            for (int i = 0; i < 7; ++i) v.acc_letter[i] = key_sigs[v.key][i];
          }
        fill_subvoice(m, k, letter);
        drop_stuck(m, k);
      }
      where = "fill_perc_subv";
      for (int k = 0;; ++k) {
        bool left = std::any_of(l.begin(), l.end(), [](const AbcNote& n) { return n.perc; });
        if (!left && k >= most_used(perc, abc_groups)) break;
        fill_perc_subv(m, k, letter);
      }
    }
    if (for_engraver) fit_engraver();
    std::string header_text;
    if (!header_file.empty()) {
      FILE* f = open_input(header_file.c_str(), "header %s not found");
      if (!f) return false;
      char buf[100];
      bool big = false;
      while (std::fgets(buf, sizeof buf, f) && !(big = header_text.size() > max_header_size)) header_text += buf;
      std::fclose(f);
      if (big) {
        report("header %s longer than 1 MB: not read", header_file.c_str());
        return false;
      }
    }
    assemble(doc, !header_file.empty(), header_text, !for_engraver);
  } catch (const std::bad_alloc&) {
    // No half-built document is left to the caller.
    doc.clear();
    report("%s: buffer overflow", where);
    return false;
  }
  return true;
}

void AbcOut::assemble(std::string& doc, bool with_header, const std::string& header_text,
                      bool midi_lines) {
  doc.clear();
  if (with_header) {
    doc = header_text;
    // The voice lines that follow must start on a line of their own.
    if (!doc.empty() && doc.back() != '\n') doc += '\n';
    // The header text replaces the generated one and has to use the voice names of the music
    // below, so they are listed on standard output.
    std::printf("Header:%s\nVoices:\n", header_file.c_str());
    for (int c = 0; c < abc_colours; ++c)
      for (int g = 0; g < abc_groups; ++g)
        if (voices[g][c].used(0))
          std::printf("  name:%-7s color:%-6s group:%d\n", abc_voice_id(g, c, 0).c_str(),
                      colour_names[c], g);
    for (int g = 0; g < abc_groups; ++g)
      if (perc[g].used(0))
        std::printf("  name:%s (percussion) group:%d\n", abc_perc_id(g, 0).c_str(), g);
  } else {
    MeterFraction mf = meter_fraction(meter, nupq);
    appendf(doc, "X:1\nT:%s\n", title.c_str());
    if (time.meter_written())
      appendf(doc, "M:%d/%d\n", mf.num, mf.den);
    else
      doc += "M:none\n";
    appendf(doc, "L:1/%d\n", time.unit_denominator());
    std::string q = abc_tempo(tempo, nupq);
    if (!q.empty()) doc += "Q:" + q + "\n";
    appendf(doc, "K:%s\n", key_names[key]);
    doc += "%%staves [";
    // Sub-voices in parentheses share one staff: two of black0 give "(black0 black0v2) ", where
    // the last space is turned into the closing parenthesis.
    auto group_of = [&](AbcVoice& v, auto id) {
      if (!v.used(0)) return;
      if (!v.used(1)) {
        doc += id(0) + " ";
        return;
      }
      doc += "(";
      for (int k = 0; v.used(k); ++k) doc += id(k) + " ";
      doc.back() = ')';
      doc += ' ';
    };
    for (int c = 0; c < abc_colours; ++c)
      for (int g = 0; g < abc_groups; ++g)
        group_of(voices[g][c], [&](int k) { return abc_voice_id(g, c, k); });
    for (int g = 0; g < abc_groups; ++g)
      group_of(perc[g], [&](int k) { return abc_perc_id(g, k); });
    doc += "]\n";
    for (int c = 0; c < abc_colours; ++c)
      for (int g = 0; g < abc_groups; ++g)
        if (voices[g][c].used(0))
          appendf(doc, "V:%s nm=\"%s-%d\" snm=\"%s-%d\" clef=treble\n",
                  abc_voice_id(g, c, 0).c_str(), colour_names[c], g, colour_names[c], g);
    for (int g = 0; g < abc_groups; ++g)
      if (perc[g].used(0))
        appendf(doc, "V:%s nm=\"perc-%d\" snm=\"perc-%d\" clef=perc\n", abc_perc_id(g, 0).c_str(),
                g, g);
  }
  // The sub-voices of a voice share its MIDI channel, as in the MIDI export:
  // players give every voice a channel of its own and run out of them.
  int channel = 0;
  for (int c = 0; c < abc_colours && midi_lines; ++c)
    for (int g = 0; g < abc_groups; ++g) {
      if (!voices[g][c].used(0)) continue;
      // Runs from 1 to 9, then 11 to 16, then from 1 again; channel 10 is kept for percussion.
      channel = channel == midi_channels ? 1 : channel + 1;
      if (channel == perc_channel) ++channel;
      for (int k = 0; voices[g][c].used(k); ++k)
        appendf(doc, "V:%s\n%%%%MIDI channel %d\n", abc_voice_id(g, c, k).c_str(), channel);
    }
  for (int g = 0; g < abc_groups && midi_lines; ++g)
    for (int k = 0; perc[g].used(k); ++k)
      appendf(doc, "V:%s\n%%%%MIDI channel %d\n", abc_perc_id(g, k).c_str(), perc_channel);
  for (int c = 0; c < abc_colours; ++c)
    for (int g = 0; g < abc_groups; ++g) {
      AbcVoice& v = voices[g][c];
      for (int k = 0; v.used(k); ++k) {
        // Each sub-voice carries the key of its voice.
        appendf(doc, "V:%s\n[K:%s]", abc_voice_id(g, c, k).c_str(), key_names[v.key]);
        // The text ends with the bar line of its last measure, so the added one makes the closing
        // "||".
        doc += v.find(k)->text + "|\n";
      }
    }
  for (int g = 0; g < abc_groups; ++g)
    for (int k = 0; perc[g].used(k); ++k) {
      appendf(doc, "V:%s\n", abc_perc_id(g, k).c_str());
      doc += perc[g].find(k)->text + "|\n";
    }
}

bool AbcOut::write_abc(bool to_file) {
  std::string doc;
  // The engraver's limits and the MIDI lines exclude each other: a file gets all voices and the
  // MIDI lines, the engraver a fitted document without them.
  if (!build(doc, !to_file)) return false;
  if (to_file) {
    SafeFile f;
    if (!f.open(out_name.c_str())) {
      report("abc-file '%s' not opened: %s", out_name.c_str(), f.reason());
      return false;
    }
    // The file counts as written only when commit has succeeded too.
    if (!f.write(doc.data(), doc.size()) || !f.commit()) {
      report("abc-file '%s' not written: %s", out_name.c_str(), f.reason());
      return false;
    }
    return true;
  }
  if (!file_hooks.engrave_abc) {
    report("postscript: no engraver in this build (save as .abc instead)");
    return false;
  }
  // The engraver puts its file in place only when complete: a failure keeps an old file.
  int severity = file_hooks.engrave_abc(doc.c_str(), out_name.c_str(), out_name.c_str());
  if (severity != 0) {
    report("troubles, severity=%d", severity);
    report("postscript file '%s' not written", out_name.c_str());
    return false;
  }
  return true;
}

bool AbcOut::export_abc(const NoteBufs& bufs, int meter_, int nupq_, int key_, const char* title_,
                        bool to_file) {
  init(meter_, nupq_, key_, title_);
  // highest and last are indexes of the last entry, hence <=; the second tests keep both within
  // their arrays. eSleep ends a voice, and categories not named below are skipped.
  for (int v = 0; v <= bufs.highest && v < max_voices; ++v) {
    const NoteBuf& nb = bufs.voices[v];
    for (int i = 0; i <= nb.last && i < nb.capacity(); ++i) {
      const NoteEvent& e = nb.events[static_cast<size_t>(i)];
      if (e.cat == eSleep) break;
      if (is_sampled_cat(e.cat))
        insert_perc_note(e.colour, e.group, e.act_snr);
      else if (e.cat == eNote || e.cat == ePortaNote || e.cat == eSynthNote)
        insert_note(e.colour, e.group, e.act_snr, e.line, e.sign, e.dur1);
    }
  }
  bool ok = write_abc(to_file);
  // Done after a failure too, so that no notes stay behind for the next export.
  free_measures();
  if (ok) show_result(to_file ? "abc file created" : "postscript file created");
  return ok;
}

/*
 * Turns the score into one event list per voice, ending in eSleep. The fill resets the voices,
 * runs the timed settings of the columns before the start, then walks the range column by column
 * and puts each chosen note into the lowest free voice, with a rest in front where the voice was
 * idle. What ties the steps together is a voice's busy count: thirds of a column, measured from
 * the column being walked, and zero or negative when the voice is free. Durations are in units,
 * rate_consts.half to a third. An event reference lasts only until the next append to that voice,
 * since the array may move.
 */
#include "sound/note_bufs.h"

#include <algorithm>
#include <cstdio>

#include "score/colour_name.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "sound/instr_tables.h"
#include "sound/instruments.h"
#include "sound/msynths.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "sound/wave_samples.h"
#include "sound/xorshift.h"

namespace {
// C7 to B7 and the C above, in Hz; lower octaves halve.
const float top_octave[13] = {2093.2f, 2217.6f, 2349.2f, 2489.2f, 2637.2f, 2794.0f, 2960.0f,
                              3136.0f, 3322.4f, 3520.0f, 3729.6f, 3951.2f, 4186.4f};
// Semitone above C of the letters B A G F E D C, the order of the lines.
const int letter_semis[7] = {11, 9, 7, 5, 4, 2, 0};

// These tasks take the written note lengths: instrument note limits are ignored and a sampled note
// gets no playing time.
bool is_export(int task) { return task == task_midi || task == task_ps || task == task_abc; }

// Notes that begin in columns from..to-1: note cells that do not go on a note
// of the column before.
int count_notes(Score* sc, int from, int to) {
  int n = 0;
  for (int line = 0; line < sclin_max; ++line) {
    Section* row = sc->get_section(line, 0);
    for (int c = from; c < to; ++c) {
      if (!row[c].holds_note()) continue;
      int steps = 0;
      for (Section* x = &row[c]; x && steps <= pool_size; x = x->next(), ++steps) {
        if (!x->is_note()) continue;
        bool goes_on = false;
        int back = 0;
        // The look back stops at the range's first column, so a note held over from before it
        // counts as beginning there. A sampled cell counts as a new note each time. The result
        // only sizes the arrays, so a miscount costs space or an extra growth, not notes.
        for (Section* y = c > from && !x->sampled() ? &row[c - 1] : nullptr;
             y && !goes_on && back <= pool_size; y = y->next(), ++back)
          goes_on = y->holds_note() && y->same_kind(*x) && y->sign() == x->sign() && !y->stacc();
        n += !goes_on;
      }
    }
  }
  return n;
}

// A cell's offset in thirds, kept inside its column.
int offset(unsigned off) { return off > 2 ? 2 : static_cast<int>(off); }

// The result must fit a MIDI velocity and never be 0. A gain of 0.25 gives 125 for an instrument
// note, but 175, cut to 127, for a sampled one.
int velocity(int cat, const int* ampl) {
  int v = static_cast<int>(static_cast<float>(midi_amp(cat)) * ampl_gain(*ampl));
  return std::clamp(v, 1, 127);
}

// Thirds and units of an instrument note's release; the voice stays busy that many thirds.
void set_release(NoteEvent& e, const Instrument* instr, bool stacc, int* busy_thirds) {
  int h = rate_consts.half;
  if (instr->decay == 0) {
    e.decay = 0;
    *busy_thirds = 0;
  } else if (stacc && instr->note_limit == 0) {
    // A staccato note of an instrument without a note limit is released in one third, whatever the
    // instrument's own decay.
    e.decay = h;
    *busy_thirds = 1;
  } else {
    e.decay = instr->decay * h;
    *busy_thirds = instr->decay;
  }
}
}  // namespace

float line_freq(int line, int sign) {
  if (line < 0 || line >= sclin_max) return 0;
  if (sign > 2) {
    report("sign=%u?", static_cast<unsigned>(sign));
    sign = 0;
  }
  int octave = 7 - line / 7;
  int semi = letter_semis[line % 7] + (sign == 1 ? 1 : sign == 2 ? -1 : 0);
  if (semi < 0) {
    semi += 12;
    --octave;
  }
  return top_octave[semi] / static_cast<float>(1 << (7 - octave));
}

float line_to_incr(int line, int sign) {
  // At 44100 Hz, 440 Hz gives 440 * 512 / 44100, about 5.11 table entries per sample.
  return line_freq(line, sign) * 512.0f / static_cast<float>(sample_rate);
}

int midi_amp(int cat) {
  switch (cat) {
    case eNote:
    case ePortaNote:
    case eSynthNote: return 500;
    case eSampled:
    case ePhysMod: return 700;
    default:
      report("midi_amp: cat=%d", cat);
      return 0;
  }
}

const char* note_cat_name(int cat) {
  static const char* const names[] = {"?",          "eSleep",   "ePause",  "eNote",
                                      "ePortaNote", "eSampled", "ePhysMod", "eSynthNote"};
  return cat >= eSleep && cat <= eSynthNote ? names[cat] : names[0];
}

EventArray::EventArray(int n_) {
  grow_to(n_);
  // grow_to leaves fresh slots unwritten, so the first ones are set here; dump, for one, reads
  // events[0].
  for (int i = 0; i < n; ++i) p[i] = NoteEvent();
}

void EventArray::grow_to(int m) {
  if (m <= n) return;
  // May move the array, which makes references and pointers to its events invalid. Running out of
  // memory ends the program, so callers need no check.
  void* q = std::realloc(p, static_cast<size_t>(m) * sizeof(NoteEvent));
  if (!q) {
    std::fputs("note lists: out of memory\n", stderr);
    std::abort();
  }
  p = static_cast<NoteEvent*>(q);
  n = m;
}

NoteBuf::NoteBuf() { reset(); }

void NoteBuf::grow() { events.grow_to(events.size() * 2); }

void NoteBuf::reset(uint32_t rnd) {
  ph[0] = 0;
  ph[1] = ph[2] = static_cast<float>(rnd % 512);
  busy = 0;
  // The old events stay in the array and are merely out of reach; append overwrites a slot before
  // it is used again.
  last = -1;
  panel = nullptr;
  cur = 0;
}

NoteEvent& NoteBufs::add_event(NoteBuf& vb) {
  // The same test as in append, made one step earlier, so that the array grows to the estimated
  // size and append's own doubling is not needed.
  if (vb.last + 2 >= vb.capacity()) vb.events.grow_to(room_for(vb));
  return vb.append();
}

// Slots for a full voice: twice as many, or more when the walk so far says
// the voice will need them, but not more than the notes left (the one being
// placed too) can fill: a rest and a note each, then the closing rest, the
// end and the free slot behind it.
int NoteBufs::room_for(const NoteBuf& vb) const {
  const int64_t have = vb.last + 1;
  const int64_t doubled = 2 * static_cast<int64_t>(vb.capacity());
  const int64_t walked = walk_col - walk_from + 1, span = walk_to - walk_from;
  const int64_t left = std::max(0, range_notes - placed) + 1;
  // Projects the voice's events so far over the whole range, plus a quarter. With 19 events after
  // 10 of 200 columns: 19 * 200 / 10 * 5 / 4 = 475.
  int64_t want = walked > 0 && span > walked ? have * span / walked * 5 / 4 : 0;
  // With 60 notes left, those 475 slots are cut to 19 + 120 + 3 = 142, still more than a doubled
  // 20.
  want = std::min<int64_t>(want, have + 2 * left + 3);
  return static_cast<int>(std::min<int64_t>(std::max(doubled, want), 1 << 30));
}

NoteEvent& NoteBuf::append() {
  if (++last + 1 >= capacity()) grow();  // one slot stays free behind the last event
  // The slot may be raw memory from realloc or hold an event of an earlier fill, so it is set to
  // defaults first; callers fill in only the fields that differ.
  events[last] = NoteEvent();
  return events[last];
}

void NoteBuf::dump(int n) const {
  if (last < 0 || events[0].cat == eSleep) return;
  int tempo = std::max(1, play_ctx().tempo.load(std::memory_order_relaxed));
  std::printf("Voice %d\n", n);
  for (int i = 0; i <= last; ++i) {
    const NoteEvent& e = events[i];
    std::printf("  cat=%s ", note_cat_name(e.cat));
    if (e.cat != eSleep)
      std::printf("act_snr=%d dur=%lld dur1=%d ", e.act_snr, static_cast<long long>(e.dur), e.dur1);
    switch (e.cat) {
      case ePause:
        if (e.stop) std::printf("stop");
        break;
      case eNote:
      case ePortaNote:
        std::printf("freq=%0.2f col=%u group=%u attack=%d decay=%d ", e.freq, e.colour, e.group,
                    e.attack, e.decay);
        break;
      case eSampled:
      case ePhysMod:
        std::printf("col=%u group=%u dur/tempo=%lld", e.colour, e.group,
                    static_cast<long long>(e.dur / tempo));
        break;
      case eSynthNote:
        std::printf("synth=%p freq=%0.2f col=%u group=%u ",
                    static_cast<const void*>(&colour_msynth(e.colour)), e.freq, e.colour, e.group);
        break;
      default: break;
    }
    std::printf("\n");
  }
}

NoteBufs& note_bufs() {
  static NoteBufs bufs;
  return bufs;
}

bool NoteBufs::fill_note_bufs(int start, int stop, Score* sc) {
  const PlayContext& pc = play_ctx();
  FillParams p;
  p.task = pc.task.load();
  p.only_colour = pc.only_colour.load();
  p.only_sampled = pc.only_sampled.load();
  p.tempo = pc.tempo.load();
  p.repeat = pc.repeat.load();
  p.verbose = pc.verbose;
  return fill_note_bufs(start, stop, sc, p);
}

bool NoteBufs::fill_note_bufs(int start, int stop, Score* sc, const FillParams& p) {
  started = false;
  highest = -1;
  failed = false;
  XorShift32 rng;  // the same phases for every fill: renders repeat exactly
  for (NoteBuf& v : voices) v.reset(rng.next());
  if (start < 0) start = 0;
  if (!sc || sc->len <= 0 || start >= sc->len) {
    if (sc && sc->len > 0) run_info(sc, 0, start, false);
    report("empty score");
    return false;
  }
  // Settings changed before the start column must be in force when playing begins there, so those
  // columns are run without placing notes.
  if (!run_info(sc, 0, start, false)) return false;
  // The walk runs every column's settings for the values the events copy; the
  // play's tempo is the one in force at the start until the play reaches a change.
  const int start_tempo = play_ctx().tempo.load();
  const bool walked = walk(start, stop, sc, p);
  play_ctx().tempo.store(start_tempo);
  if (!walked) return false;
  if (!started) {
    report("empty score");
    return false;
  }
  if (stop > 0 || sc->end != 0) {
    // After the walk, busy counts from the end column. The closing rest goes into a voice that is
    // silent by then and fills it up to the end: busy -6 gives a rest of 6 thirds, two columns. An
    // unused voice gets a rest as long as the whole range.
    int v = 0;
    while (v < max_voices && voices[v].busy > 0) ++v;
    if (v == max_voices) {
      report("voices > %d", max_voices);
    } else {
      highest = std::max(highest, v);
      NoteEvent& e = add_event(voices[v]);
      e.cat = ePause;
      e.act_snr = walk_end;
      e.dur1 = -voices[v].busy;
      e.dur = e.remaining = static_cast<int64_t>(e.dur1) * rate_consts.half;
      e.stop = p.repeat;
    }
  }
  // Comes after the closing rest, which may have raised highest; its voice needs an end mark too.
  for (int v = 0; v <= highest; ++v) add_event(voices[v]).cat = eSleep;
  if (p.verbose) {
    std::printf("-----------\n");
    for (int v = 0; v <= highest; ++v) voices[v].dump(v);
    std::fflush(stdout);
  }
  for (NoteBuf& v : voices) v.cur = 0;
  if (PlayContext& pc = play_ctx(); pc.exec_info_col) pc.exec_info_col(0, sc, true);
  return true;
}

bool NoteBufs::run_info(Score* sc, int from, int to, bool show) {
  bool (*exec)(int, Score*, bool) = play_ctx().exec_info_col;
  if (!exec) return true;
  for (int c = from; c < to && c < sc->len; ++c)
    if (!exec(c, sc, show)) return false;
  return true;
}

bool NoteBufs::walk(int start, int stop, Score* sc, const FillParams& p) {
  walk_end = sc->len;
  walk_from = walk_col = start;
  walk_to = sc->len;
  // stop is the last column played, whereas sc->end is the first one not played, hence the + 1
  // here and none below.
  if (stop > 0) walk_to = std::min(walk_to, stop + 1);
  if (sc->end > start) walk_to = std::min(walk_to, sc->end);
  placed = 0;
  range_notes = count_notes(sc, start, walk_to);
  for (int c = start; c < sc->len; ++c) {
    walk_col = c;
    if ((stop > 0 && c > stop) || (sc->end != 0 && c == sc->end)) {
      // c is the first column left out: start 8 and stop 23 end the walk at 24, a pass of 16
      // columns.
      play_ctx().pass_len.store(c - start);
      walk_end = c;
      break;
    }
    // Must run before the column's notes are placed, because their events copy values that these
    // settings may change.
    if (!run_info(sc, c, c + 1, false)) return false;
    for (int line = 0; line < sclin_max; ++line) {
      Section* head = sc->get_section(line, c);
      if (!head->holds_note()) continue;
      int steps = 0;
      for (Section* x = head; x && steps <= pool_size; x = x->next(), ++steps) {
        if (!x->is_note()) continue;
        if (p.only_colour >= 0 &&
            (static_cast<int>(x->colour()) != p.only_colour || x->sampled() != p.only_sampled))
          continue;
        if (!place(sc, line, c, head, x, p)) {
          // Without a failure the voices have run out: the rest of this chain is dropped and the
          // walk goes on with the next line.
          if (failed) return false;
          break;
        }
      }
    }
    // The next column becomes the point of reference, three thirds later. Idle voices go below
    // zero, and place reads their rest length from that.
    for (NoteBuf& v : voices) v.busy -= 3;
  }
  return true;
}

int NoteBufs::free_voice() const {
  for (int v = 0; v < max_voices; ++v)
    if (voices[v].busy <= 0) return v;
  return -1;
}

bool NoteBufs::place(Score* sc, int line, int c, Section* head, Section* cell,
                     const FillParams& p) {
  int v;
  if (!started) {
    started = true;
    v = 0;
  } else if ((v = free_voice()) < 0) {
    report("voices > %d at measure %d", max_voices, c / global_meter());
    return false;
  }
  highest = std::max(highest, v);
  ++placed;
  NoteBuf& vb = voices[v];
  const int h = rate_consts.half;
  const bool exp = is_export(p.task);

  // The rest fills the time since the voice's last event: busy -4 and a start offset of 1 give 5
  // thirds.
  int gap = offset(cell->start_off()) - vb.busy;
  if (gap > 0) {
    NoteEvent& r = add_event(vb);
    r.cat = ePause;
    r.act_snr = c;
    r.dur1 = gap;
    r.dur = r.remaining = static_cast<int64_t>(gap) * h;
  }

  const Section first = *cell;
  Section* line_end = sc->get_section(line, 0) + sc->len;
  Section* last = cell;
  int n = std::max(1, note_length(head, cell, line_end, &last));
  int col = static_cast<int>(first.colour());
  ColourSettings& cs = col2settings(col);
  if (col >= nr_colours) col = 0;
  int group = std::min(static_cast<int>(first.group()), 2);
  vb.panel = &cs;
  const Instrument* instr = col2instr(cs.eq[group]);
  const int limit = exp ? 0 : instr->note_limit;
  if (limit > 0) n = std::min(n, limit);
  const int start_off = offset(first.start_off());
  const int end_off = offset(last->end_off());
  // busy counts from the column's start, e.dur from the note's own start. Two columns with start
  // offset 1 and end offset 2 give busy 8 and a duration of 7 thirds.
  vb.busy = 3 * n + end_off;

  // The index stays valid when follow_glide appends to this voice; the reference e may not.
  const int ev = vb.last + 1;
  NoteEvent& e = add_event(vb);
  e.line = static_cast<uint8_t>(line);
  e.sign = static_cast<uint8_t>(first.sign());
  e.act_snr = c;
  e.colour = static_cast<uint8_t>(col);
  e.group = static_cast<uint8_t>(group);
  e.panel = &cs;
  e.freq = line_to_incr(line, e.sign);
  e.first = 1;
  if (first.sampled()) {
    e.cat = eSampled;
    if (p.task == task_midi) {
      e.midi_instr = static_cast<uint8_t>(std::clamp(play_ctx().midi.perc[group][col], 0, 127));
      if (e.midi_instr == 0)
        report("warning: unmapped midi perc. instr., color %s, group %d", colour_names[col], group);
    }
    e.ampl = &cs.wave_ampl;
    e.pitch_follow = cs.ctr_pitch;
  } else {
    e.cat = eNote;
    if (p.task == task_midi) {
      int prog = play_ctx().midi.program[group][col];
      if (prog < 0) {
        report("warning: unmapped midi instrument, color %s, group %d", colour_names[col], group);
        prog = 0;
      }
      e.midi_instr = static_cast<uint8_t>(std::min(prog, 127));
    }
    e.midi_key = static_cast<uint8_t>(lnr_to_midinr(line, e.sign <= 2 ? e.sign : 0));
    e.ampl = &cs.ampl[group];
  }
  // Needs cat and ampl, so it follows both branches above. The later change to eSynthNote or
  // ePortaNote keeps the same scale of 500.
  e.velocity = static_cast<uint8_t>(velocity(e.cat, e.ampl));

  if (first.sampled()) {
    e.dur1 = 1;
    if (exp) {
      // In an export a sampled note does not occupy its voice, so another note of the same column
      // can use it.
      vb.busy = 0;
      return true;
    }
    return sampled_length(vb, vb.events[ev], start_off, p);
  }
  if (cs.mode == mode_msynth) {
    e.cat = eSynthNote;
    // One third shorter than an instrument note. Two columns give 5 thirds, so a note that follows
    // directly in the same voice comes after a rest of one third.
    vb.busy = 3 * n + end_off - 1;
    e.dur = e.remaining = static_cast<int64_t>(std::max(0, 3 * n + end_off - 1 - start_off)) * h;
    e.dur1 = n;
    return true;
  }
  if (last->porta_delta() != 0 && limit == 0) e.cat = ePortaNote;
  e.dur1 = n;
  e.dur = e.remaining = static_cast<int64_t>(3 * n + end_off - start_off) * h;
  // The attack setting counts half thirds: 3 gives one and a half thirds, but no more than the
  // note's duration.
  if (instr->attack != 0) e.attack = static_cast<int>(std::min<int64_t>(int64_t{h} * instr->attack / 2, e.dur));
  if (e.cat == eNote) {
    int thirds;
    set_release(e, instr, last->stacc(), &thirds);
    vb.busy += thirds;
    return true;
  }
  follow_glide(sc, vb, ev, c, n, last, instr, exp);
  return true;
}

bool NoteBufs::sampled_length(NoteBuf& vb, NoteEvent& e, int start_off, const FillParams& p) {
  const int h = rate_consts.half;
  const ColourSettings& cs = *e.panel;
  const char* name = colour_names[e.colour];
  int64_t len = 0;
  if (cs.sample_mode == sample_wave_file) {
    const WaveBuf* wb = wave_samples().current(e.colour);
    len = wb ? wb->length() : 0;
    if (len == 0) {
      report("%s: no wave data", name);
      // A missing or corrupt wave file stops the whole fill, while running out of voices skips
      // only some notes.
      failed = true;
      return false;
    }
    if (len < 0 || len > 100LL * sample_rate) {
      report("wave data corrupted? (size=%lld)", static_cast<long long>(len));
      failed = true;
      return false;
    }
  } else if (cs.sample_mode == sample_phys_model) {
    e.cat = ePhysMod;
    const WaveBuf* wb = phm_samples().current(e.colour);
    len = wb ? wb->length() : 0;
  } else {
    report("fill_note_bufs: unexpected sample_mode %d", cs.sample_mode);
  }
  // The remaining time is lowered by the tempo per sample, so the length is multiplied by it to
  // let the sample play through at any tempo.
  int64_t n = len * std::max(1, p.tempo);
  if (e.pitch_follow) {
    if (e.freq > 0) n = static_cast<int64_t>(static_cast<double>(n) * rate_consts.ref_incr / e.freq);
  } else if (sample_rate != 44100) {
    n = n * sample_rate / 44100;
  }
  // Rounds up to whole thirds and adds one when the length is already even: 44100 frames at tempo
  // 11 and 44100 Hz are 22 thirds and become 23. Even an empty physical-model sample thus lasts
  // one third.
  n = n + h - n % h;
  vb.busy = static_cast<int>(n / h) + start_off;
  e.dur1 = 1;
  e.dur = e.remaining = n;
  e.attack = e.decay = 0;
  e.pos = 0;
  return true;
}

void NoteBufs::follow_glide(Score* sc, NoteBuf& vb, int ev, int c, int n, const Section* last,
                            const Instrument* instr, bool exp) {
  const int h = rate_consts.half;
  int cur_start = c, cur_n = n, cur_line = vb.events[ev].line;
  for (;;) {
    NoteEvent& e = vb.events[ev];
    const int d = static_cast<int>(last->porta_dist());
    // The target starts after the note's columns and the glide's distance: start 4, length 2 and
    // distance 1 lead to column 7.
    const int c2 = cur_start + cur_n + d;
    const int line2 = cur_line + last->porta_delta();
    Section* next = nullptr;
    Section* head2 = nullptr;
    if (line2 >= 0 && line2 < sclin_max && c2 < sc->len) {
      head2 = sc->get_section(line2, c2);
      int steps = 0;
      for (Section* x = head2; x && steps <= pool_size && !next; x = x->next(), ++steps)
        if (x->is_note() && x->colour() == e.colour && std::min(x->group(), 2u) == e.group)
          next = x;
    }
    // Without a matching note of the same colour and group, the glide lasts one third and the
    // chain ends here.
    if (!next) {
      report("unterminated portando");
      e.decay = h;
      vb.busy = 3 * (cur_start + cur_n - c) + 1;
      return;
    }
    const int next_start = offset(next->start_off());
    // The glide fills the time between the two notes: distance 1, end offset 2 and next start
    // offset 1 give 3 + 1 - 2 = 2 thirds. It is set before add_event, which may move the array
    // under e.
    e.decay = std::max(0, 3 * d + next_start - offset(last->end_off())) * h;
    const Section first2 = *next;
    Section* last2 = next;
    int n2 = std::max(1, note_length(head2, next, sc->get_section(line2, 0) + sc->len, &last2));
    const int limit = exp ? 0 : instr->note_limit;
    ++placed;
    NoteEvent& e2 = add_event(vb);
    const NoteEvent& prev = vb.events[ev];  // append may have moved the array
    e2.line = static_cast<uint8_t>(line2);
    e2.sign = static_cast<uint8_t>(first2.sign());
    e2.act_snr = c2;
    e2.colour = prev.colour;
    e2.group = prev.group;
    e2.panel = prev.panel;
    e2.freq = line_to_incr(line2, e2.sign);
    e2.cat = eNote;
    e2.first = 1;
    e2.midi_instr = prev.midi_instr;
    e2.midi_key = static_cast<uint8_t>(lnr_to_midinr(line2, e2.sign <= 2 ? e2.sign : 0));
    e2.ampl = prev.ampl;
    e2.velocity = static_cast<uint8_t>(velocity(eNote, e2.ampl));
    if (limit > 0) n2 = std::min(n2, limit);
    else if (last2->porta_delta() != 0) e2.cat = ePortaNote;
    const int end2 = offset(last2->end_off());
    e2.dur1 = n2;
    e2.dur = e2.remaining = static_cast<int64_t>(std::max(0, 3 * n2 + end2 - next_start)) * h;
    e2.attack = 0;
    ev = vb.last;
    if (e2.cat == eNote) {
      int thirds;
      set_release(e2, instr, last2->stacc(), &thirds);
      // Counted from c, the column being walked, and not from c2, so that the voice stays taken
      // for the whole chain of glides.
      vb.busy = thirds + 3 * (c2 + n2 - c);
      return;
    }
    cur_start = c2;
    cur_n = n2;
    cur_line = line2;
    last = last2;
  }
}

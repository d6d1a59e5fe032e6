/*
 * Renders sound one period at a time into static buffers. render_period clears them, lets the live
 * voices and the note lists add into a pair of buffers per colour, and then places each colour
 * into first_sum (right), second_sum (left) and mono_sum (the scope's input). The callers clamp
 * the sums into JACK floats or 16-bit frames, and finish_period posts the events. alloc_sound_bufs
 * has to run before the first period, since it points the instruments at their buffers. Because
 * the buffers are shared, MixerEntry admits one mixer at a time and live_inside keeps it apart
 * from the live rendering.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "score/score_hooks.h"
#include "sound/alsa_out.h"
#include "sound/colour_settings.h"
#include "sound/event_ring.h"
#include "sound/instr_tables.h"
#include "sound/instruments.h"
#include "sound/live_voices.h"
#include "sound/msynths.h"
#include "sound/note_bufs.h"
#include "sound/phm_samples.h"
#include "sound/play_context.h"
#include "sound/rate.h"
#include "sound/uev_post.h"
#include "sound/wave_dump.h"
#include "sound/wave_samples.h"

namespace {
float instr_bufs[nr_colours][max_period_size];
float sample_bufs[nr_colours][max_period_size];
float first_sum[max_period_size];
float second_sum[max_period_size];
float mono_sum[max_period_size];
int16_t frames_buf[2 * max_period_size];
// A synthesizer stays here after its note has ended, until its render reports silence, so that the
// release is heard.
MSynth* sounding[nr_colours];
bool touched[nr_colours];        // something sounded in the colour's buffers this period
int silent_frames[nr_colours];   // frames since the colour last sounded
AlsaOut* current_alsa = nullptr;
std::atomic<bool> mixer_inside{false};
// A WAVE export renders far faster than it plays: its scope picture is posted
// only once the last one was drawn, and at most every scope_gap_ns.
std::atomic<bool> scope_posted{false};
std::atomic<int64_t> scope_post_ns{0};
constexpr int64_t scope_gap_ns = 25'000'000;
// The JACK thread renders the live voices between plays: a play's mixer
// waits for it (it sets this before it looks at is_playing).
std::atomic<bool> live_inside{false};

enum MixState { state_sounding = 0, state_finished = 1, state_repeat = 2 };

struct Mix {
  PlayContext& pc;
  int n;
  int tempo;
  // Stays so when no voice has an event to play, which ends the play; a repeat ends it too, and
  // sounding_event never overwrites that.
  int state = state_finished;

  // Runs the settings of the columns up to col, posting the measures.
  void catch_up(int col) {
    Score* sc = pc.score.load(std::memory_order_relaxed);
    int meter = global_meter();
    // cur_col is shared by the voices, so a column is run by the first voice that reaches it and
    // not again by the others. From column 6 to 9 with a meter of 4, columns 7, 8 and 9 run and 8
    // posts 'repm'.
    while (pc.cur_col.load(std::memory_order_relaxed) < col) {
      int c = pc.cur_col.load(std::memory_order_relaxed) + 1;
      pc.cur_col.store(c, std::memory_order_relaxed);
      if (pc.exec_info_col && !pc.exec_info_col(c, sc, true)) {
        pc.stop.store(true);
        break;
      }
      if (c % meter == 0) post_uev('repm', c, 0);
    }
  }

  void sounding_event() {
    if (state != state_repeat) state = state_sounding;
  }

  // One voice from frame 0; each event that ends at frame i hands frame i + 1
  // and the part of a step it overran to the next one.
  void voice(NoteBuf& vb) {
    int i = 0;
    for (;;) {
      if (vb.cur > vb.last) return;
      NoteEvent& e = vb.events[vb.cur];
      int64_t carry = 0;
      bool ended = false;
      switch (e.cat) {
        case eSleep: return;
        case ePause:
          sounding_event();
          for (; i < n; ++i) {
            // remaining falls by tempo each frame. With tempo 3, a remaining of 7 goes 7, 4, 1, -2
            // and the event ends in its fourth frame; the carry of -2 shortens the next event, so
            // the overruns do not add up along the voice.
            if (e.remaining < 1) {
              if (e.stop) {
                state = state_repeat;
                return;
              }
              carry = e.remaining;
              ended = true;
              break;
            }
            e.remaining -= tempo;
          }
          break;
        case eNote:
        case ePortaNote:
        case eSynthNote:
          sounding_event();
          catch_up(e.act_snr);
          ended = e.cat == eSynthNote ? synth_note(e, i, &carry) : instr_note(vb, e, i, &carry);
          break;
        case eSampled:
        case ePhysMod:
          sounding_event();
          catch_up(e.act_snr);
          ended = sampled_note(e, i, &carry);
          break;
        default:
          post_audio_msg(amsg_unknown_note, e.cat);
          return;
      }
      if (!ended) return;
      ++vb.cur;
      if (vb.cur <= vb.last) vb.events[vb.cur].remaining += carry;
      ++i;
    }
  }

  bool synth_note(NoteEvent& e, int& i, int64_t* carry) {
    MSynth* syn = &colour_msynth(e.colour);
    // The synthesizer renders later, in place_colour, over the whole period, so note_on and
    // note_off act on whole periods, whatever i is.
    if (e.first) {
      e.first = 0;
      sounding[e.colour] = syn;
      syn->note_on(e.midi_key, e.freq / rate_consts.incr_per_hz * 0.5f);
    }
    for (; i < n; ++i) {
      if (e.remaining < 1) {
        syn->note_off();
        *carry = e.remaining;
        return true;
      }
      e.remaining -= tempo;
    }
    return false;
  }

  bool instr_note(NoteBuf& vb, NoteEvent& e, int& i, int64_t* carry) {
    // The waveform comes from the instrument that the panel assigns to the note's group, while the
    // sound goes into the buffer of the note's own colour and so gets that colour's reverb and
    // location.
    Instrument* instr = col2instr(e.panel->eq[e.group]);
    float* out = col2instr(e.colour)->out_buf;
    touched[e.colour] = true;
    const float level = ampl_gain(*e.ampl);
    const bool porta = e.cat == ePortaNote;
    float next_freq = e.freq;
    if (porta && vb.cur < vb.last) {
      const NoteEvent& nx = vb.events[vb.cur + 1];
      if (nx.cat == eNote || nx.cat == ePortaNote) next_freq = nx.freq;
    }
    // Locals, so that the instrument's call leaves them in registers.
    const float freq = e.freq;
    const int64_t dur = e.dur;
    const int attack = e.attack, decay = e.decay;
    float* ph = vb.ph;
    int64_t rem = e.remaining;
    bool ended = false;
    // rem counts down to 0 for the note proper and then on to -decay for its tail, which is a
    // fade, or the glide of a portamento note.
    for (; i < n; ++i) {
      float v;
      if (rem >= 0) {
        instr->next_sample(freq, ph);
        v = attack == 0 ? instr->sustain_value() : instr->attack_value(dur - rem, attack);
      } else if (porta) {
        float f = freq;
        if (decay > 0) {
          // With decay 40 and rem -10, r is 0.25: three quarters of this pitch and one quarter of
          // the next.
          float r = static_cast<float>(-rem) / static_cast<float>(decay);
          f = r * next_freq + (1 - r) * freq;
        }
        instr->next_sample(f, ph);
        v = instr->sustain_value();
      } else if (decay == 0) {
        v = 0;
      } else {
        instr->next_sample(freq, ph);
        v = instr->decay_value(-rem, decay);
      }
      out[i] += v * level;
      if (rem + decay < 1) {
        // The next note of the voice starts its wave from phase 0; after a portamento note the
        // phase runs on, so that the glide joins the next note without a jump.
        if (!porta) ph[0] = 0;
        *carry = rem + decay;
        ended = true;
        break;
      }
      rem -= tempo;
    }
    e.remaining = rem;
    return ended;
  }

  bool sampled_note(NoteEvent& e, int& i, int64_t* carry) {
    const WaveBuf* wb =
        e.cat == eSampled ? wave_samples().current(e.colour) : phm_samples().current(e.colour);
    const SampleData* d = wb ? wb->data() : nullptr;
    const int len = d ? d->length : 0;
    float step = 1;
    if (e.pitch_follow) step = e.freq / rate_consts.ref_incr;
    else if (rate_consts.differs) step = 44100.0f / static_cast<float>(sample_rate);
    // Dividing by 20000 brings the sample values to the scale of the sums, where 1 is a frame
    // value of 20000.
    const float g = (e.cat == eSampled ? 1.5f : 2.0f) * ampl_gain(*e.ampl) / 20000;
    float* out = sample_bufs[e.colour];
    touched[e.colour] = true;
    float pos = e.pos;
    for (; i < n; ++i) {
      if (pos >= 0 && pos < static_cast<float>(len)) {
        int k = static_cast<int>(pos);
        if (k < len) out[i] += g * d->samples[k];
      }
      if (e.remaining < 1) {
        e.pos = pos;
        *carry = e.remaining;
        return true;
      }
      e.remaining -= tempo;
      pos += step;
    }
    e.pos = pos;
    return false;
  }

  // Colour c's instrument and sampled notes into the two sides and the mono sum.
  void place_colour(int c) {
    Instrument* in = col2instr(c);
    float* x = in->out_buf;
    if (sounding[c]) {
      touched[c] = true;
      if (!render_msynth(sounding[c], x, n, 0.3f)) sounding[c] = nullptr;
    }
    // Only the instrument a reverb is attached to runs it, so its state advances once a period
    // even if others point to it. It runs on silence too, for the tail.
    if (in->reverb && in->reverb->attached == in && in->reverb->type != 0) {
      in->reverb->process(x, n);
      touched[c] = true;
    }
    const int iloc = in->location;
    const bool delayed = iloc == 2 || iloc == 3;
    if (!touched[c]) {
      // Silence adds nothing once the delay line holds only zeros.
      if (!delayed || silent_frames[c] >= Instrument::delay_len) return;
      // A delay line of 88 needs two silent periods of 64 frames to run empty: the count goes 0,
      // 64, 128, and the third period is skipped.
      silent_frames[c] += n;
    } else {
      silent_frames[c] = 0;
    }
    float sf = 1, ss = 1;  // sampled notes: first and second side
    // 1 is left only, 2 mostly left, 3 mostly right, 4 right only, and any other value the middle;
    // the first sum is the right side.
    switch (col2settings(c).sampled_loc) {
      case 1: sf = 0; break;
      case 2: sf = 0.7f; break;
      case 3: ss = 0.7f; break;
      case 4: ss = 0; break;
      default: break;
    }
    const float* s = sample_bufs[c];
    if (iloc == 2) {
      delayed_sides<false>(in, x, s, sf, ss);
    } else if (iloc == 3) {
      delayed_sides<true>(in, x, s, sf, ss);
    } else {
      float xf = 0.8f, xs = 0.8f;
      if (iloc == 1) xf = 0, xs = 1;
      if (iloc == 4) xf = 1, xs = 0;
      for (int i = 0; i < n; ++i) {
        first_sum[i] += sf * s[i] + xf * x[i];
        second_sum[i] += ss * s[i] + xs * x[i];
        mono_sum[i] += s[i] + x[i];
      }
    }
  }

  // The instrument direct on one side ("L": the second) and 88 samples later
  // at 0.7 on the other.
  template <bool direct_first>
  void delayed_sides(Instrument* in, const float* x, const float* s, float sf, float ss) {
    int at = in->delay_index;
    for (int i = 0; i < n; ++i) {
      float f = sf * s[i], sd = ss * s[i];
      float& direct = direct_first ? f : sd;
      float& other = direct_first ? sd : f;
      direct += x[i];
      if (++at == Instrument::delay_len) at = 0;
      // The index was advanced first, so this slot holds the value of delay_len frames ago. The
      // direct side is stored with its sampled notes, so the other side echoes these too.
      float old = in->delay[at];
      in->delay[at] = direct;
      other += 0.7f * old;
      first_sum[i] += f;
      second_sum[i] += sd;
      mono_sum[i] += s[i] + x[i];
    }
    in->delay_index = at;
  }
};

// Renders the sums of one period; true while the play goes on.
bool render_period(int n) {
  PlayContext& pc = play_ctx();
  // A tempo of 0 would never use up an event's remaining steps.
  const int tempo = std::max(1, pc.tempo.load(std::memory_order_relaxed));
  const int64_t periods = pc.periods.load(std::memory_order_relaxed);
  const int64_t p = int64_t{tempo} * periods * n / rate_consts.half / 3;
  // Within a play the position only moves forward here, so a larger value already stored is kept;
  // the first period writes 0 whatever was there. The cap keeps the 64-bit result within int.
  if (periods == 0 || pc.keyb_pos.load(std::memory_order_relaxed) < p)
    pc.keyb_pos.store(static_cast<int>(std::min<int64_t>(p, 1 << 30)), std::memory_order_relaxed);
  pc.periods.store(periods + 1, std::memory_order_relaxed);
  const size_t bytes = sizeof(float) * static_cast<size_t>(n);
  for (int c = 0; c < nr_colours; ++c) {
    std::memset(instr_bufs[c], 0, bytes);
    std::memset(sample_bufs[c], 0, bytes);
    touched[c] = false;
  }
  std::memset(first_sum, 0, bytes);
  std::memset(second_sum, 0, bytes);
  std::memset(mono_sum, 0, bytes);

  Mix m{pc, n, tempo};
  if (live_voices().run.load(std::memory_order_relaxed)) live_voices().mix(n, touched);
  SampleReadGuard reading;
  NoteBufs& nb = note_bufs();
  // All voices come before any placing, since several can add to one colour's buffers.
  for (int v = 0; v <= nb.highest && v < max_voices; ++v) m.voice(nb.voices[v]);
  for (int c = 0; c < nr_colours; ++c) m.place_colour(c);
  return !pc.stop.load(std::memory_order_relaxed) && m.state == state_sounding;
}

// The live voices alone, between plays, in the middle: no reverb, delay line
// or synthesizer, which a play start resets while this may run.
void render_live(int n) {
  const size_t bytes = sizeof(float) * static_cast<size_t>(n);
  for (int c = 0; c < nr_colours; ++c) {
    std::memset(instr_bufs[c], 0, bytes);
    touched[c] = false;
  }
  std::memset(first_sum, 0, bytes);
  live_voices().mix(n, touched);
  for (int c = 0; c < nr_colours; ++c)
    if (touched[c])
      for (int i = 0; i < n; ++i) first_sum[i] += 0.8f * instr_bufs[c][i];
}

// The scope's input and the period's events.
void finish_period(int n, bool clipped) {
  PlayContext& pc = play_ctx();
  if (clipped) {
    pc.clipped.store(true, std::memory_order_relaxed);
    post_uev('clip', 0, 0);
  }
  if (pc.scope_sample)
    for (int i = 0; i < n; i += 8) {
      // A sum of 0.5 becomes 10000 and then 14; the range is -28 to 28. clamp lets a NaN through,
      // and converting that to int is undefined, hence the test.
      float v = std::clamp(mono_sum[i] * 20000, -20000.0f, 20000.0f);
      pc.scope_sample((std::isnan(v) ? 0 : static_cast<int>(v)) / 700);
    }
  if (pc.task.load(std::memory_order_relaxed) == task_wave) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch()).count();
    if (scope_posted.load(std::memory_order_acquire) ||
        now - scope_post_ns.load(std::memory_order_relaxed) < scope_gap_ns)
      return;
    scope_post_ns.store(now, std::memory_order_relaxed);
    // Set before the post: if the GUI drew in between, a later store would undo its scope_drawn
    // and no further picture would be posted.
    scope_posted.store(true, std::memory_order_release);
  }
  post_uev('scop', 0, 0);
}

// Every output has one level: a sum of 1 is 20000 in the 16-bit frames and
// 20000 / 32768 in JACK's floats, and a sum beyond 1.5 (30000) is clamped,
// which is clipping, in each of them.
constexpr float frame_gain = 20000, clip_sum = 1.5f, float_gain = frame_gain / 32768;

float clamp_sum(float v, bool* clipped) {
  // A NaN fails both comparisons below and would reach the cast to int16_t. The flag is set here
  // but not cleared, so one bool collects a whole period.
  if (std::isnan(v)) {
    *clipped = true;
    return 0;
  }
  if (v > clip_sum || v < -clip_sum) {
    *clipped = true;
    return v > 0 ? clip_sum : -clip_sum;
  }
  return v;
}

int16_t to_short(float v, bool* clipped) { return static_cast<int16_t>(clamp_sum(v, clipped) * frame_gain); }
float to_float(float v, bool* clipped) { return clamp_sum(v, clipped) * float_gain; }

// One mixer at a time: a second caller gets the end of the play.
struct MixerEntry {
  bool ok;
  MixerEntry() : ok(wait_live() && !mixer_inside.exchange(true, std::memory_order_acquire)) {}
  static bool wait_live() {
    while (live_inside.load()) {
    }
    return true;
  }
  ~MixerEntry() {
    // Only the caller that got in clears the flag; a refused one would otherwise let a third in
    // beside the first.
    if (ok) mixer_inside.store(false, std::memory_order_release);
  }
};
}  // namespace

void alloc_sound_bufs() {
  for (int c = 0; c < nr_colours; ++c) {
    col2instr(c)->out_buf = instr_bufs[c];
    sounding[c] = nullptr;
    colour_msynth(c);
  }
  wave_samples();
  phm_samples();
  note_bufs();
  mixer_ring();
}

// The pointer is neither owned nor locked: set it while no thread is in mix_period.
void set_mixer_alsa(AlsaOut* out) { current_alsa = out; }

void scope_drawn() { scope_posted.store(false, std::memory_order_release); }

void reset_scope_posts() {
  scope_post_ns.store(0, std::memory_order_relaxed);
  scope_drawn();
}

void clear_sounding_synths() {
  for (MSynth*& s : sounding) s = nullptr;
}

bool mix_period_frames(int16_t* frames) {
  MixerEntry entry;
  if (!entry.ok) return false;
  const int n = std::clamp(period_size, 1, max_period_size);
  bool go_on = render_period(n);
  bool clipped = false;
  for (int i = 0; i < n; ++i) {
    frames[2 * i] = to_short(second_sum[i], &clipped);
    frames[2 * i + 1] = to_short(first_sum[i], &clipped);
  }
  finish_period(n, clipped);
  return go_on;
}

bool mix_period(float* left, float* right) {
  if (!left || !right) {
    PlayContext& pc = play_ctx();
    // mix_period_frames takes the MixerEntry itself; taking one here as well would make it refuse
    // and end the play.
    bool go_on = mix_period_frames(frames_buf);
    const int n = std::clamp(period_size, 1, max_period_size);
    if (pc.task.load(std::memory_order_relaxed) == task_wave) {
      if (!wave_dump().append(frames_buf, n * 4)) {
        post_audio_msg(amsg_dump_wave, 0);
        pc.export_failed.store(true);
        return false;
      }
    } else if (current_alsa) {
      current_alsa->write(frames_buf);
    }
    return go_on;
  }
  MixerEntry entry;
  if (!entry.ok) return false;
  const int n = std::clamp(period_size, 1, max_period_size);
  bool go_on = render_period(n);
  bool clipped = false;
  // The second sum carries the left-hand locations.
  for (int i = 0; i < n; ++i) {
    left[i] = to_float(second_sum[i], &clipped);
    right[i] = to_float(first_sum[i], &clipped);
  }
  finish_period(n, clipped);
  return go_on;
}

bool mix_live_period(float* left, float* right) {
  const int n = std::clamp(period_size, 1, max_period_size);
  live_inside.store(true);
  if (!live_voices().run.load() || play_ctx().is_playing.load() || mixer_inside.load()) {
    live_inside.store(false);
    std::memset(left, 0, sizeof(float) * static_cast<size_t>(n));
    std::memset(right, 0, sizeof(float) * static_cast<size_t>(n));
    return true;
  }
  render_live(n);
  bool clipped = false;
  for (int i = 0; i < n; ++i) left[i] = right[i] = to_float(first_sum[i], &clipped);
  // Lowered only after first_sum has been read, because a play's mixer waiting for it clears that
  // buffer next.
  live_inside.store(false);
  return true;
}

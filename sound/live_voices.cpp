/*
 * Plays up to five keys at once and records them as notes. note_on() and note_off() change a
 * voice's state and append finished notes; mix() renders the sounding voices for one period and
 * moves attack on to sustain and release on to free. One spin lock guards voices, key map and
 * recording, and append() expects its caller to hold it.
 */
#include "sound/live_voices.h"

#include <algorithm>

#include "score/msg.h"
#include "score/pitch.h"
#include "sound/colour_settings.h"
#include "sound/instr_tables.h"
#include "sound/instrument.h"
#include "sound/instruments.h"
#include "sound/note_bufs.h"
#include "sound/play_context.h"

namespace {
std::atomic_flag voice_mutex = ATOMIC_FLAG_INIT;
}  // namespace

VoiceLock::VoiceLock() {
  // The lock is not recursive: a thread that holds it and calls add(), advance() or another
  // locking method would spin forever.
  while (voice_mutex.test_and_set(std::memory_order_acquire)) {
  }
}

VoiceLock::~VoiceLock() { voice_mutex.clear(std::memory_order_release); }

LiveVoices& live_voices() {
  static LiveVoices lv;
  return lv;
}

namespace {
void report_full() { report("more then %d notes", KeybRecording::capacity); }
}  // namespace

bool KeybRecording::append(int line, int sign, int start, int end, int colour) {
  int l = last();
  if (l + 1 >= capacity) return false;
  // A note released at its own start column still gets length 1. Sign and colour share a byte:
  // sign 1 with colour 3 gives 0x13.
  entries[l + 1] = {line, start, std::max(1, end - start),
                    static_cast<uint8_t>((sign & 0xf) << 4 | (colour & 0xf))};
  last_.store(l + 1, std::memory_order_relaxed);
  return true;
}

void KeybRecording::add(int line, int sign, int start, int end, int colour) {
  bool ok;
  {
    VoiceLock g;
    ok = append(line, sign, start, end, colour);
  }
  // Reported after the lock is released, so the audio thread does not spin while the message is
  // written.
  if (!ok) report_full();
}

void KeybRecording::reset() {
  VoiceLock g;
  last_.store(-1, std::memory_order_relaxed);
  off.store(0, std::memory_order_relaxed);
}

void KeybRecording::advance(int pass) {
  VoiceLock g;
  off.store(off.load(std::memory_order_relaxed) + pass, std::memory_order_relaxed);
}

std::vector<KeybNote> KeybRecording::notes() const {
  VoiceLock g;
  return std::vector<KeybNote>(entries, entries + last() + 1);
}

int LiveVoices::position() const {
  return play_ctx().keyb_pos.load(std::memory_order_relaxed) + recording.offset();
}

int LiveVoices::voice_of(int key) const {
  if (key < 0 || key >= nr_midi_keys) return no_live_voice;
  VoiceLock g;
  return key_map[key];
}

void LiveVoices::start_voice(LiveVoice& v, int line, int sign, int pos) {
  // The clamped colour also serves mix() as the index into touched[].
  const int c = std::clamp(colour.load(std::memory_order_relaxed), 0, nr_colours - 1);
  v.start = pos;
  v.line = line;
  v.sign = sign;
  v.incr = line_to_incr(line, sign);
  v.colour = c;
  v.instr = col2instr(c);
  // The phases are left as they are; reset() is what zeroes them.
  v.state.store(live_attack, std::memory_order_relaxed);
}

void LiveVoices::note_on(int key) {
  int line, sign;
  if (key < 0 || key >= nr_midi_keys || !midinr_to_lnr_int(key, line, sign, signs_mixed)) return;
  const int pos = position();
  bool recorded = true;
  {
    VoiceLock g;
    if (int held = key_map[key]; held != no_live_voice) {
      LiveVoice& v = voices[held];
      // The held note is stored before start_voice() overwrites its line, sign, start and colour.
      recorded = recording.append(v.line, v.sign, v.start, pos, v.colour);
      start_voice(v, line, sign, pos);
    } else {
      // With no free voice the key stays unmapped, so its later note_off() finds nothing and
      // returns.
      for (int i = 0; i < nr_live_voices; ++i)
        if (voices[i].state.load(std::memory_order_relaxed) == live_free) {
          start_voice(voices[i], line, sign, pos);
          key_map[key] = i;
          break;
        }
    }
  }
  if (!recorded) report_full();
}

void LiveVoices::note_off(int key) {
  if (key < 0 || key >= nr_midi_keys) return;
  const int pos = position();
  bool recorded;
  {
    VoiceLock g;
    int vi = key_map[key];
    if (vi == no_live_voice) return;
    LiveVoice& v = voices[vi];
    // The voice stays taken until mix() has faded it, while the key is unmapped at once, so a
    // quick new press needs another voice.
    v.state.store(live_release, std::memory_order_relaxed);
    recorded = recording.append(v.line, v.sign, v.start, pos, v.colour);
    key_map[key] = no_live_voice;
  }
  if (!recorded) report_full();
}

void LiveVoices::reset() {
  VoiceLock g;
  std::fill(std::begin(key_map), std::end(key_map), no_live_voice);
  for (LiveVoice& v : voices) {
    v.state.store(live_free, std::memory_order_relaxed);
    std::fill(std::begin(v.ph), std::end(v.ph), 0.0f);
  }
}

void LiveVoices::mix(int n, bool* touched) {
  if (n <= 0) return;
  const float fn = static_cast<float>(n);
  for (LiveVoice& v : voices) {
    // Taken anew for each voice, which gives the keyboard thread a chance between two voices.
    VoiceLock g;
    const int st = v.state.load(std::memory_order_relaxed);
    if (st == live_free || !v.instr || !v.instr->out_buf) continue;
    float* out = v.instr->out_buf;
    const float level = ampl_gain(col2settings(v.colour).ampl[0]);
    for (int i = 0; i < n; ++i) {
      v.instr->next_sample(v.incr, v.ph);
      float s = *v.instr->sustain.src;
      // Fades span one period: with n = 4 the attack factors are 0, 0.25, 0.5, 0.75 and the
      // release factors 1, 0.75, 0.5, 0.25.
      if (st == live_attack) s *= static_cast<float>(i) / fn;
      else if (st == live_release) s *= (fn - static_cast<float>(i)) / fn;
      out[i] += s * level;
    }
    touched[v.colour] = true;
    if (st == live_attack) v.state.store(live_sustain, std::memory_order_relaxed);
    else if (st == live_release) v.state.store(live_free, std::memory_order_relaxed);
  }
}

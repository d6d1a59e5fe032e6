// The MIDI keyboard's five live voices, its key map and its recording. The
// keyboard thread starts and ends voices; the mixer renders them once per
// period with the colour's built-in instrument. Voices and key map are
// guarded by voice_mutex, a spin lock held for a few instructions only, so
// the audio thread never sleeps on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "score/score.h"  // KeybNote

class Instrument;

constexpr int nr_live_voices = 5;
constexpr int no_live_voice = -99;
constexpr int nr_midi_keys = 128;

enum LiveState : int { live_free = 0, live_attack = 1, live_sustain = 2, live_release = 3 };

struct LiveVoice {
  float ph[3] = {};
  int line = 0, sign = 0;
  int start = 0;  // keyboard position plus the recording offset at the key press
  std::atomic<int> state{live_free};
  int colour = 0;
  float incr = 0;
  Instrument* instr = nullptr;
};

class KeybRecording {
 public:
  static constexpr int capacity = 10000;
  // Appends a note of at least one column; a full recording reports and drops it.
  void add(int line, int sign, int start, int end, int colour);
  // The same with the lock held: false when full (the caller reports).
  bool append(int line, int sign, int start, int end, int colour);
  void reset();              // empty, offset 0
  void advance(int pass);    // offset += pass (a repeated tune plays again)
  int offset() const { return off.load(std::memory_order_relaxed); }
  int last() const { return last_.load(std::memory_order_relaxed); }
  std::vector<KeybNote> notes() const;  // a copy, under the lock

 private:
  KeybNote entries[capacity] = {};
  std::atomic<int> last_{-1};
  std::atomic<int> off{0};
};

class LiveVoices {
 public:
  LiveVoices() { reset(); }
  // Keyboard thread. Keys off the score's 45 lines are ignored, and keys
  // pressed while all voices sound; a second note-on of a held key records
  // the first note and restarts its voice.
  void note_on(int key);
  void note_off(int key);
  void reset();  // key map empty, voices free with phases 0

  // Audio thread, while the keyboard runs: adds the sounding voices to their
  // instruments' output buffers (n frames) and marks the colours touched.
  void mix(int n, bool* touched);

  int voice_of(int key) const;
  int state_of(int voice) const { return voices[voice].state.load(std::memory_order_relaxed); }
  const LiveVoice& voice(int v) const { return voices[v]; }

  std::atomic<bool> run{false};   // set by the running keyboard thread
  std::atomic<int> colour{0};     // the App's current colour
  KeybRecording recording;

 private:
  void start_voice(LiveVoice& v, int line, int sign, int pos);
  int position() const;  // keyboard position plus the recording offset

  LiveVoice voices[nr_live_voices];
  int key_map[nr_midi_keys];
};

LiveVoices& live_voices();

// The lock of the live voices, the key map and the recording.
class VoiceLock {
 public:
  VoiceLock();
  ~VoiceLock();
  VoiceLock(const VoiceLock&) = delete;
  VoiceLock& operator=(const VoiceLock&) = delete;
};

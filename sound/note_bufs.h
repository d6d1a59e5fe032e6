// Note lists: the played score turned into per-voice lists of timed events,
// read by the mixer and by the MIDI and ABC writers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "score/section.h"
#include "sound/colour_settings.h"

struct Score;
class Instrument;

enum NoteCat : uint8_t {
  eSleep = 1,      // end of the voice's list
  ePause = 2,      // rest
  eNote = 3,       // instrument note
  ePortaNote = 4,  // instrument note that glides to the next event
  eSampled = 5,    // wave-file sample
  ePhysMod = 6,    // physical-model sample
  eSynthNote = 7,  // mono-synthesizer note
};

constexpr int max_voices = 50;

struct NoteEvent {
  uint8_t cat = eSleep;
  uint8_t colour = 0;
  uint8_t group = 0;
  uint8_t midi_key = 0;    // instrument notes: lnr_to_midinr of line and sign
  uint8_t midi_instr = 0;  // MIDI export: GM program, or percussion key of sampled notes
  uint8_t line = 0;
  uint8_t sign = 0;
  uint8_t velocity = 1;    // 1..127
  uint8_t first = 1;       // set until the mixer has started the event
  uint8_t stop = 0;        // ePause: the play ends when this rest ends
  uint8_t pitch_follow = 0;  // sampled notes follow the line's pitch
  ColourSettings* panel = nullptr;  // settings of the note's colour
  int64_t dur = 0;         // full duration in units (sample_rate / 2 per third)
  int dur1 = 0;            // notes: columns; ePause: thirds; sampled: 1
  int attack = 0;          // units, 0 none
  int decay = 0;           // units after the note (ePortaNote: glide length)
  int64_t remaining = 0;   // starts at dur, lowered by tempo per sample
  int act_snr = 0;         // column at which the event starts
  const int* ampl = nullptr;  // amplitude index the settings keep, read while mixing
  float pos = 0;           // sampled notes: read position in the sample
  float freq = 0;          // phase increment (line_to_incr)
};

static_assert(std::is_trivially_copyable_v<NoteEvent> && std::is_trivially_destructible_v<NoteEvent>,
              "events are moved as bytes when their array grows");

// The event array of a voice. It grows with realloc: the fresh slots are not
// written before an event goes into them, and a large array mostly grows in
// place rather than being copied.
class EventArray {
 public:
  explicit EventArray(int n);  // n events of NoteEvent()
  ~EventArray() { std::free(p); }
  EventArray(const EventArray&) = delete;
  EventArray& operator=(const EventArray&) = delete;
  int size() const { return n; }
  // Grows to m slots, keeping the events; the new slots hold no events yet.
  void grow_to(int m);
  NoteEvent& operator[](size_t i) { return p[i]; }
  const NoteEvent& operator[](size_t i) const { return p[i]; }
  NoteEvent* begin() { return p; }
  const NoteEvent* begin() const { return p; }
  NoteEvent* end() { return p + n; }
  const NoteEvent* end() const { return p + n; }

 private:
  NoteEvent* p = nullptr;
  int n = 0;
};

struct NoteBuf {
  NoteBuf();
  float ph[3] = {};        // phases of the voice's instrument
  int busy = 0;            // thirds the voice stays occupied, from the current column
  int last = -1;           // index of the last event, -1 empty
  EventArray events{20};  // events 0..last are set; kept between plays
  ColourSettings* panel = nullptr;
  int cur = 0;             // the mixer's current event

  int capacity() const { return static_cast<int>(events.size()); }
  // Doubles the capacity, keeping the events.
  void grow();
  // Phases (0 and rnd % 512 twice), busy, last index and panel back to their start values.
  void reset(uint32_t rnd = 0);
  // Appends an event, growing first when the array is full; returns it.
  NoteEvent& append();
  // Debug print of voice n (verbose only).
  void dump(int n) const;
};

// Play settings the fill reads (from the application's fields).
struct FillParams {
  int task = 0;            // PlayTask
  int only_colour = -99;   // negative: all colours
  bool only_sampled = false;  // with only_colour: the "sampled notes" box
  int tempo = 11;          // tempo/10
  bool repeat = false;
  bool verbose = false;
};

struct NoteBufs {
  bool started = false;
  NoteBuf voices[max_voices];
  int highest = -1;        // highest voice index used, -1 none

  // Turns columns start..stop of sc (stop <= 0: to the end) into the voices'
  // lists. False, with the lists unusable, when a timed setting fails, a wave
  // sample is missing or corrupt, or the range holds no note ("empty score").
  bool fill_note_bufs(int start, int stop, Score* sc);
  bool fill_note_bufs(int start, int stop, Score* sc, const FillParams& p);

 private:
  bool run_info(Score* sc, int from, int to, bool show);
  bool walk(int start, int stop, Score* sc, const FillParams& p);
  int free_voice() const;
  // Puts the note of cell into a voice; false when the rest of the chain is
  // to be skipped (no voice, or a failure: then failed is set).
  bool place(Score* sc, int line, int col, Section* head, Section* cell, const FillParams& p);
  bool sampled_length(NoteBuf& v, NoteEvent& e, int start_off, const FillParams& p);
  void follow_glide(Score* sc, NoteBuf& v, int ev, int col, int n, const Section* last,
                    const Instrument* instr, bool exp);
  // A free slot in vb for the next event, the array grown as room_for says.
  NoteEvent& add_event(NoteBuf& vb);
  int room_for(const NoteBuf& vb) const;
  bool failed = false;
  int walk_end = 0;
  // The walk's count, for sizing the arrays: notes in the range, notes placed,
  // the columns of the range and the column reached.
  int range_notes = 0, placed = 0;
  int walk_from = 0, walk_to = 0, walk_col = 0;
};

// The program's note lists.
NoteBufs& note_bufs();

// Phase increment of a line (0..44) and sign (0 natural, 1 sharp, 2 flat):
// frequency x 512 / sample_rate, one cycle of a 512-entry table per period.
float line_to_incr(int line, int sign);
// Frequency in Hz of a line and sign.
float line_freq(int line, int sign);

// Velocity scale of a category: 500 instrument and synth notes, 700 sampled.
int midi_amp(int cat);
inline bool is_sampled_cat(int cat) { return cat == eSampled || cat == ePhysMod; }
const char* note_cat_name(int cat);

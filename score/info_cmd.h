// InfoCmd: a timed setting hung on a column of the music score. The music
// score holds one record per column as a slot (tag 0 = free); further records
// of that column are chained behind the slot in the order they were added.
#pragma once

#include <cstdint>

#include "score/scores.h"

struct Score;

// Timed-setting tags.
enum InfoTag : int {
  info_free = 0,
  info_tune = 11,
  info_tempo = 12,
  info_midi_instr = 13,
  info_midi_perc = 14,
  info_purple_start_harm = 15,
  info_purple_sustain_harm = 16,
  info_purple_startup = 17,
  info_purple_sound = 18,
  info_purple_decay = 19,
  info_red_start_wave = 20,
  info_red_sustain_wave = 21,
  info_red_startup = 22,
  info_red_decay = 23,
  info_red_start_amp = 24,
  info_red_dur_limit = 25,
  info_red_tone = 26,
  info_green_wave1 = 27,
  info_green_wave2 = 28,
  info_green_attack = 29,
  info_green_decay = 30,
  info_green_freq_ratio = 31,
  info_green_chorus = 32,
  info_black_fm = 33,
  info_black_attack = 34,
  info_black_decay = 35,
  info_black_detune = 36,
  info_black_modmod = 37,
  info_blue_attack = 38,
  info_blue_decay = 39,
  info_blue_dur_limit = 40,
  info_blue_chorus = 41,
  info_blue_rich = 42,
  info_blue_lowpass = 43,
  info_brown_fm = 44,
  info_brown_attack = 45,
  info_brown_decay = 46,
  info_brown_detune = 47,
  info_brown_modmod = 48,
  info_reverb = 49,
  info_loc = 50,
  info_sampled_loc = 51,
  info_eq = 52,
  info_eq_group = 53,
  info_ms_eq = 54,
  info_wave_file = 55,
  info_phys_model = 56,
  info_ampl = 57,
  info_wave_ampl = 58,
  info_group_ampl = 59,
  info_ctr_pitch = 60,
  info_msynth = 61,
  info_mode = 62,
  info_base_freq = 63,
};

constexpr int info_patch_values = 39;  // values of a mono-synthesizer patch

// The value of a record; which member holds it depends on the tag.
union InfoValue {
  int ival;                          // tempo/10 and the single-int settings
  char name[tune_name_max + 1];      // 11: the source tune's name
  struct {
    int16_t nr[6];                   // per colour
    int group;
  } midi;                            // 13, 14
  int16_t harm[5];                   // 15, 16
  uint8_t flag;                      // 41, 42
  struct {
    int16_t a, b;
  } pair;                            // 20, 21, 27, 28, 33, 37, 44, 48
  struct {
    int8_t col;
    int16_t v[4];
  } cv;                              // 49-60, 62, 63: colour and values
  struct {
    int8_t col;
    uint8_t v[info_patch_values];
  } patch;                           // 61
};

// A sample that the record made when it was first executed (wave file, physical
// model); the sound engine derives its own holder from it.
struct InfoSample {
  virtual ~InfoSample() = default;
};

struct InfoCmd {
  int tag = info_free;
  InfoValue value;
  InfoCmd* next_rec = nullptr;
  InfoSample* buf = nullptr;  // owned

  InfoCmd();
  explicit InfoCmd(int t) : InfoCmd() { tag = t; }
  ~InfoCmd();  // deletes the chain behind it too, without recursion
  InfoCmd(InfoCmd&& o) noexcept;
  InfoCmd& operator=(InfoCmd&& o) noexcept;
  InfoCmd(const InfoCmd&) = delete;
  InfoCmd& operator=(const InfoCmd&) = delete;

  void clear();  // a free slot again, its chain deleted
  // Links rec behind the last record of this chain; constant time however
  // long the chain is.
  void append(InfoCmd&& rec);

 private:
  InfoCmd* tail = nullptr;  // a record of the chain near its end (null: this one)
};

// Appends rec at column t of the music score (growing it when t > 0): into the
// free slot, else behind the slot's chain. False when the score cannot grow
// that far (reported).
bool append_info(Score* music, int t, InfoCmd&& rec);

// Number of records (free slots not counted) at column t.
int info_count(const Score* music, int t);

// The slots follow the music score's length; used as the score's hooks.
void info_slots_resize(Score* sc, int old_len, int new_len);
void info_slots_clear(Score* sc);

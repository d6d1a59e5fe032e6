// The set and out-par commands: options that become timed settings.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "score/abc_script.h"
#include "score/msg.h"
#include "score/pitch.h"
#include "score/scan.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/script_run.h"

namespace {
// Turns the options of set and out-par into records hung on the music's columns; some out-par
// values go to the ABC state or to the caller's key and nupq instead. cmd_set looks an option word
// up in a table by the current colour, and the row found tells set_value how to read the value and
// under which tag to store it. The options of a command share one time list, so a time: acts on
// the options behind it. A number out of range is mostly reported and replaced, while an unknown
// option ends the run.
enum Kind {
  k_bounded,      // one int lo..hi
  k_onoff,
  k_pair,         // wave-table pair
  k_fm_pair,
  k_modmod_pair,
  k_harmonics,
  k_reverb,
  k_phys_model,
  k_wave_file,
  // This kind and the next three must stay adjacent and in this order: set_value picks the name
  // for its message with kind - k_loc.
  k_loc,
  k_sampled_loc,
  k_pan,
  k_sampled_pan,
  k_colour,
  k_mode,
  k_msynth,
  k_skip_value,   // deprecated: the value is skipped, then the hint
  k_hint,         // deprecated: the hint only
};

// One bit per note colour, so a row can serve several; the six bits 1 to 32 add up to 63.
// find_option shifts by an index into colour_words, so both numberings must agree.
enum : unsigned {
  c_black = 1 << note_colour::black,
  c_red = 1 << note_colour::red,
  c_blue = 1 << note_colour::blue,
  c_green = 1 << note_colour::green,
  c_purple = 1 << note_colour::purple,
  c_brown = 1 << note_colour::brown,
  c_all = 63,
};

// For bounded and on/off values, f_col stores the value in cv beside the note colour instead of in
// ival or flag. f_group makes the option match only as NAME-0 to NAME-2 and need the extended
// syntax.
enum Flags : unsigned { f_none = 0, f_col = 1, f_group = 2 };

struct SetOption {
  const char* name;
  const char* short_name;  // null when none
  unsigned colours;
  Kind kind;
  // Rows of kind k_skip_value leave this 0, since they return before a record is appended.
  int tag;
  // Used for k_bounded only; the other kinds have their ranges in set_value.
  int lo, hi;
  unsigned flags;
  const char* hint;
};

// Tested in this order; the first that matches for the current colour is used.
const SetOption set_options[] = {
    {"start-wave", "stw", c_red, k_pair, info_red_start_wave, 0, 0, f_none, nullptr},
    {"sustain-wave", "suw", c_red, k_pair, info_red_sustain_wave, 0, 0, f_none, nullptr},
    {"decay", "dc", c_red, k_bounded, info_red_decay, 0, 5, f_none, nullptr},
    {"startup", "su", c_red, k_bounded, info_red_startup, 0, 5, f_none, nullptr},
    {"start-amp", "sa", c_red, k_bounded, info_red_start_amp, 0, 3, f_none, nullptr},
    {"freq-ratio", "fr", c_green, k_bounded, info_green_freq_ratio, 0, 3, f_none, nullptr},
    {"chorus", "ch", c_green, k_bounded, info_green_chorus, 0, 3, f_none, nullptr},
    {"attack", "at", c_green, k_bounded, info_green_attack, 0, 5, f_none, nullptr},
    {"decay", "dc", c_green, k_bounded, info_green_decay, 0, 5, f_none, nullptr},
    {"tone", nullptr, c_green, k_skip_value, 0, 0, 0, f_none, "skipping green 'tone' command"},
    {"wave1", "w1", c_green, k_pair, info_green_wave1, 0, 0, f_none, nullptr},
    {"wave2", "w2", c_green, k_pair, info_green_wave2, 0, 0, f_none, nullptr},
    {"decay", "dc", c_purple, k_bounded, info_purple_decay, 0, 5, f_none, nullptr},
    {"sound", "snd", c_purple, k_bounded, info_purple_sound, 0, 3, f_none, nullptr},
    {"tone", nullptr, c_purple, k_skip_value, 0, 0, 0, f_none, "'purple tone:' is deprecated, use 'sound:'"},
    {"attack", "at", c_blue, k_bounded, info_blue_attack, 0, 5, f_none, nullptr},
    {"decay", "dc", c_blue, k_bounded, info_blue_decay, 0, 5, f_none, nullptr},
    {"dur-limit", "dl", c_blue, k_bounded, info_blue_dur_limit, 0, 4, f_none, nullptr},
    {"lowpass", "lp", c_blue, k_bounded, info_blue_lowpass, 0, 4, f_none, nullptr},
    {"dur-limit", "dl", c_red, k_bounded, info_red_dur_limit, 0, 4, f_none, nullptr},
    {"tone", nullptr, c_red, k_bounded, info_red_tone, 0, 1, f_none, nullptr},
    {"rich", "rich", c_blue, k_onoff, info_blue_rich, 0, 0, f_none, nullptr},
    {"chorus", "ch", c_blue, k_onoff, info_blue_chorus, 0, 0, f_none, nullptr},
    {"fm", nullptr, c_black, k_fm_pair, info_black_fm, 0, 0, f_none, nullptr},
    {"decay", "dc", c_black, k_bounded, info_black_decay, 0, 5, f_none, nullptr},
    {"attack", "at", c_black, k_bounded, info_black_attack, 0, 5, f_none, nullptr},
    {"subband", "sb", c_black | c_brown, k_skip_value, 0, 0, 0, f_none,
     "'black/brown subband: (sb:)' deprecated, use e.g. fm:-1,.."},
    {"detune", "dt", c_black, k_bounded, info_black_detune, 0, 5, f_none, nullptr},
    {"modmod", "mm", c_black, k_modmod_pair, info_black_modmod, 0, 0, f_none, nullptr},
    {"fm", nullptr, c_brown, k_fm_pair, info_brown_fm, 0, 0, f_none, nullptr},
    {"decay", "dc", c_brown, k_bounded, info_brown_decay, 0, 5, f_none, nullptr},
    {"detune", "dt", c_brown, k_bounded, info_brown_detune, 0, 5, f_none, nullptr},
    {"attack", "at", c_brown, k_bounded, info_brown_attack, 0, 5, f_none, nullptr},
    {"modmod", "mm", c_brown, k_modmod_pair, info_brown_modmod, 0, 0, f_none, nullptr},
    {"start-harm", "sth", c_purple, k_harmonics, info_purple_start_harm, 0, 3, f_none, nullptr},
    {"sustain-harm", "suh", c_purple, k_harmonics, info_purple_sustain_harm, 0, 3, f_none, nullptr},
    {"startup", "su", c_purple, k_bounded, info_purple_startup, 0, 5, f_none, nullptr},
    {"chorus", "ch", c_purple, k_skip_value, 0, 0, 0, f_none, "'purple chorus: (ch:)' is deprecated, use 'sound:1'"},
    {"sampled", nullptr, c_all, k_skip_value, 0, 0, 0, f_none, "'sampled:' is deprecated, use 'phm:' and 'wa:'"},
    {"msynth", nullptr, c_all, k_msynth, info_msynth, 0, 0, f_none, nullptr},
    {"mode", "m", c_all, k_mode, info_mode, 0, 0, f_none, nullptr},
    {"wavefile", "wf", c_all, k_wave_file, info_wave_file, 0, 0, f_none, nullptr},
    {"phys-mod", "phm", c_all, k_phys_model, info_phys_model, 0, 0, f_none, nullptr},
    {"reverb", "rev", c_all, k_reverb, info_reverb, 0, 0, f_none, nullptr},
    {"wave-ampl", "wa", c_all, k_bounded, info_wave_ampl, 0, 7, f_col, nullptr},
    {"ctr-pitch", "cpit", c_all, k_onoff, info_ctr_pitch, 0, 0, f_col, nullptr},
    {"base_freq", "bf", c_black | c_brown, k_onoff, info_base_freq, 0, 0, f_col, nullptr},
    {"a", nullptr, c_all, k_bounded, info_group_ampl, 0, 9, f_col | f_group, nullptr},
    {"ampl", "a", c_all, k_bounded, info_ampl, 0, 9, f_col, nullptr},
    {"loc", nullptr, c_all, k_loc, info_loc, 0, 0, f_col, nullptr},
    {"pan", nullptr, c_all, k_pan, info_loc, 0, 0, f_col, nullptr},
    {"sampled-loc", "sloc", c_all, k_sampled_loc, info_sampled_loc, 0, 0, f_col, nullptr},
    {"sampled-pan", "span", c_all, k_sampled_pan, info_sampled_loc, 0, 0, f_col, nullptr},
    {"eq", nullptr, c_all, k_colour, info_eq, 0, 0, f_col, nullptr},
    {"ms-eq", nullptr, c_all, k_colour, info_ms_eq, 0, 0, f_col, nullptr},
    {"eq", nullptr, c_all, k_colour, info_eq_group, 0, 0, f_col | f_group, nullptr},
};

// The option's name for colour col: red calls its physical model "phy-mod".
const char* option_name(const SetOption& o, int col) {
  // Red is therefore matched by phy-mod or the short phm, but not by phys-mod.
  return o.tag == info_phys_model && col == note_colour::red ? "phy-mod" : o.name;
}

// Group g of a per-group option written NAME-g, -1 when word is none of them.
int group_of(const char* word, const char* name) {
  size_t n = std::strlen(name);
  // The tests stop at the first mismatch, so nothing behind the terminating zero is read. For the
  // name eq, the word eq-1 gives 1, while eq, eq-3 and eq-12 give -1.
  if (std::strncmp(word, name, n) != 0 || word[n] != '-') return -1;
  char g = word[n + 1];
  return g >= '0' && g <= '2' && word[n + 2] == 0 ? g - '0' : -1;
}

struct Match {
  const SetOption* opt = nullptr;
  int group = 0;
  char msg_name[40] = {};
};

// The colour is tested before the name because one word can have several rows: tone is a real
// setting for red but a skipped one for green. A plain a misses the per-group row of that name and
// goes on to match the short name of ampl, while eq-2 passes the plain eq row and is taken by the
// later group row. If nothing matches, opt stays null.
Match find_option(const char* word, int col) {
  Match m;
  for (const SetOption& o : set_options) {
    if (!(o.colours & (1u << col))) continue;
    const char* name = option_name(o, col);
    const char* matched = nullptr;
    int group = 0;
    if (o.flags & f_group) {
      group = group_of(word, name);
      if (group >= 0) matched = word;
    } else if (std::strcmp(word, name) == 0 || (o.short_name && std::strcmp(word, o.short_name) == 0)) {
      // Messages show the full name even when the short one was written, so dc for red reads "red
      // decay". A per-group option keeps the word as written, such as "red a-1".
      matched = name;
    }
    if (!matched) continue;
    m.opt = &o;
    m.group = group;
    // At most 39 characters: colour word, blank, the name (cut).
    int n = std::snprintf(m.msg_name, sizeof m.msg_name, "%s ", colour_words[col]);
    // n counts the colour word and its blank, and one byte is kept for the zero that strncat adds:
    // for purple n is 7, which leaves 32 characters.
    std::strncat(m.msg_name, matched, sizeof m.msg_name - 1 - n);
    return m;
  }
  return m;
}

int16_t bounded(ScriptRun& r, int v, int lo, int hi, int dflt, const char* msg_name) {
  // A value out of range does not stop the run: with limits 0 and 5 and default 0, a 9 is reported
  // and becomes 0.
  if (v < lo || v > hi) {
    r.say("bad %s value: %d", msg_name, v);
    return static_cast<int16_t>(dflt);
  }
  return static_cast<int16_t>(v);
}

// Position word of loc/pan options, -1 when it is none.
int position_code(const char* word, bool pan) {
  static const char* const loc_words[] = {"mid", "left", "right"};
  static const char* const pan_words[] = {"M", "LL", "L", "R", "RR"};
  // These codes are the places of M, L and R in pan_words, so loc:left and pan:L both give 2 and
  // can share one tag.
  static const int loc_codes[] = {0, 2, 3};
  if (pan) {
    for (int i = 0; i < 5; ++i)
      if (std::strcmp(word, pan_words[i]) == 0) return i;
    return -1;
  }
  for (int i = 0; i < 3; ++i)
    if (std::strcmp(word, loc_words[i]) == 0) return loc_codes[i];
  return -1;
}
}  // namespace

// Reads the value of option m and appends its record at every time. False
// fails the run.
static bool set_value(ScriptRun& r, const Match& m, int col) {
  const SetOption& o = *m.opt;
  const char* name = m.msg_name;
  InfoCmd rec(o.tag);
  InfoValue& v = rec.value;
  v.cv.col = static_cast<int8_t>(col);
  // A case that breaks goes on to append the record, one that returns true drops the option and
  // lets the run continue, and one that returns false ends the run. The delimiter of the last word
  // read must stay in w.sep, because cmd_set uses it to see whether the command is over.
  switch (o.kind) {
    case k_bounded: {
      int16_t x = bounded(r, r.read_int(), o.lo, o.hi, 0, name);
      if (o.flags & f_col) {
        v.cv.v[0] = x;
        v.cv.v[1] = static_cast<int16_t>(m.group);
      } else {
        v.ival = x;
      }
      break;
    }
    case k_onoff: {
      r.word(" \n;");
      bool on = r.w == "on";
      // A word other than on or off is reported and then stored as off.
      if (!on && r.w != "off") r.say("bad %s value: %s", name, r.w.s);
      if (o.flags & f_col) v.cv.v[0] = on;
      else v.flag = on;
      break;
    }
    case k_pair:
    case k_fm_pair:
    case k_modmod_pair: {
      // Without a comma the option is dropped with a message and the run goes on. Numbers out of
      // range get defaults instead: a wave-table pair written 6,1 becomes 2,3.
      int a = r.read_int(" ,\n;");
      if (r.w.sep != ',') {
        r.say(o.kind == k_pair ? "bad %s syntax" : "%s: no comma", name);
        return true;
      }
      int b = r.read_int();
      if (o.kind == k_pair) {
        v.pair.a = bounded(r, a, 1, 5, 2, name);
        v.pair.b = bounded(r, b, 2, 5, 3, name);
      } else if (o.kind == k_fm_pair) {
        v.pair.a = bounded(r, a, -1, 7, 0, name);
        v.pair.b = bounded(r, b, 0, 7, 0, name);
      } else {
        v.pair.a = bounded(r, a, 0, 5, 0, name);
        v.pair.b = bounded(r, b, 0, 3, 0, name);
      }
      break;
    }
    case k_harmonics:
      for (int i = 0; i < 5; ++i) {
        // The comma is a delimiter for the first four numbers but not for the fifth, which ends
        // the list. Unlike in a pair, a missing comma fails the run.
        int x = r.read_int(i < 4 ? " ,\n;" : " \n;");
        if (i < 4 && r.w.sep != ',') {
          r.say("%s: no comma", name);
          return false;
        }
        v.harm[i] = bounded(r, x, 0, 3, 0, name);
      }
      break;
    case k_reverb: {
      int a = r.read_int(" ,\n;");
      // The second number is optional and counts as 0 without a comma. Both are held within their
      // limits without a message.
      int b = r.w.sep == ',' ? r.read_int() : 0;
      v.cv.v[0] = static_cast<int16_t>(minmax(0, a, 4));
      v.cv.v[1] = static_cast<int16_t>(minmax(0, b, 1));
      break;
    }
    case k_phys_model: {
      int a = r.read_int(" ,\n;");
      if (r.w.sep != ',') {
        r.say("bad %s syntax, missing ','", name);
        return true;
      }
      int b = r.read_int(" ,\n;");
      int c = r.read_int(" ,\n;");
      r.word(" \n;");
      int d = 0;
      // A digit is required, so a leading minus is refused here and only the upper bound is left
      // to test. The cast is needed because isdigit is undefined for negative char values.
      if (!std::isdigit(static_cast<unsigned char>(r.w.s[0]))) {
        r.say("missing digit for %s", name);
      } else {
        d = leading_int(r.w.s);
        if (d > 1) {
          r.say("bad %s value: %d (expected: 0 or 1)", name, d);
          d = 0;
        }
      }
      v.cv.v[0] = bounded(r, a, 1, 5, 2, name);
      v.cv.v[1] = bounded(r, b, 1, 5, 3, name);
      v.cv.v[2] = bounded(r, c, 1, 5, 2, name);
      v.cv.v[3] = static_cast<int16_t>(d);
      break;
    }
    case k_wave_file:
      r.word(" \n;");
      if (!std::isdigit(static_cast<unsigned char>(r.w.s[0]))) {
        r.say("missing digit for %s", name);
        v.cv.v[0] = 0;
      } else {
        // The upper limit is the largest int16_t, so the cast keeps the value.
        v.cv.v[0] = static_cast<int16_t>(minmax(0, leading_int(r.w.s), 32767));
      }
      break;
    case k_loc:
    case k_sampled_loc:
    case k_pan:
    case k_sampled_pan: {
      r.word(" \n;");
      bool pan = o.kind == k_pan || o.kind == k_sampled_pan;
      int code = position_code(r.w.s, pan);
      if (code < 0) {
        static const char* const what[] = {"loc", "sampled-loc", "pan", "sampled-pan"};
        r.say("%s: bad value: %s", what[o.kind - k_loc], r.w.s);
        code = 0;
      }
      v.cv.v[0] = static_cast<int16_t>(code);
      break;
    }
    case k_colour: {
      r.word(" \n;");
      int c = colour_word(r.w.s);
      if (c < 0) {
        r.say("unknown color %s", r.w.s);
        c = 0;
      }
      v.cv.v[0] = static_cast<int16_t>(c);
      v.cv.v[1] = static_cast<int16_t>(m.group);
      break;
    }
    case k_mode: {
      r.word(" \n;");
      char ch = r.w.s[0];
      // Only the first letter counts, and it is what gets stored: nat stores 'n', and an empty
      // value stores 0. Another letter drops the option with a message.
      if (ch != 0 && ch != 'i' && ch != 'n' && ch != 'm') {
        r.say("bad %s: parameter (must be 'nat' or 'msynth')", name);
        return true;
      }
      v.cv.v[0] = ch;
      break;
    }
    case k_msynth:
      r.word(" \n;");
      v.patch.col = static_cast<int8_t>(col);
      // Tested first so that the hook is not handed the word that was blanked after a cut.
      if (r.word_cut) return false;
      // Without a hook, or when it rejects the text, no record is stored but the run continues.
      if (!script_hooks.parse_msynth || !script_hooks.parse_msynth(col, r.w.s, v.patch.v)) return true;
      break;
    case k_skip_value:
      // The value must still be read, or cmd_set would take it for the next word of the command.
      r.word(" \n;");
      r.say("%s", o.hint);
      return true;
    case k_hint:
      r.say("%s", o.hint);
      return true;
  }
  return r.append(rec);
}

bool ScriptRun::cmd_set() {
  // Until a time: or rt: changes the list, settings go to the column right behind the music's last
  // one.
  times.set_one(env.music->last_col + 1);
  for (;;) {
    word();
    if (score_hooks.debug) std::printf("set cmd:%s\n", w.s);
    if (w.sep != ':') {
      if (w.empty()) return true;  // the end of the command, or of the text
      int c = colour_word(w.s);
      if (c < 0) {
        say("unk option '%s' at set cmd, line %d", w.s, line);
        return false;
      }
      colour = c;  // never ends the command: the next word is read at once
      continue;
    }
    if (w == "time") {
      if (!read_times()) return false;
    } else if (w == "rt") {
      if (!read_rt(env.music->last_col)) return false;
    } else if (w == "tempo") {
      int t = read_int();
      // The record holds a tenth of the tempo, rounded down, so 125 is stored as 12. Values from 1
      // to 9 would become 0, so anything below 10 is reported and not stored.
      if (t < 10) {
        say("bad tempo value: %d (at least 10)", t);
      } else {
        InfoCmd rec(info_tempo);
        rec.value.ival = t / 10;
        if (!append(rec)) return false;
      }
    } else {
      Match m = find_option(w.s, colour);
      if (!m.opt) {
        say("bad option '%s' at set cmd, line %d", w.s, line);
        return false;
      }
      // The option is looked up first and refused only here, so the message can ask for extended
      // syntax instead of calling the option unknown.
      if ((m.opt->flags & f_group) && !extended_syntax) {
        say("%s: only if extended-syntax", w.s);
        return false;
      }
      if (!set_value(*this, m, colour)) return false;
    }
    if (cmd_end()) return true;
  }
}

namespace {
// Group number of a per-group out-par option written PREFIX-G: -1 unless one digit.
int out_group(const char* word, const char* prefix) {
  // The prefix must already have been matched, or this would point past the word. transp-1 gives
  // 1, and transp-12 gives 12, which the caller refuses because it takes only 0 to 2.
  const char* g = word + std::strlen(prefix);
  if (g[0] >= '0' && g[0] <= '9' && g[1] == 0) return g[0] - '0';
  return g[0] ? leading_int(g) : -1;
}

bool starts_with(const char* word, const char* prefix) {
  return std::strncmp(word, prefix, std::strlen(prefix)) == 0;
}
}  // namespace

bool ScriptRun::cmd_out_par() {
  // Settings start at column 0 here, not behind the music as in cmd_set. The list matters only for
  // the two midi options, since the others append no record.
  times.set_one(0);
  for (;;) {
    word();
    if (score_hooks.debug) std::printf("out-par cmd:%s\n", w.s);
    if (w.sep != ':') {
      if (w.empty()) return true;
      if (w != "single-voice") {
        say("unk option '%s' at out-par cmd, line %d", w.s, line);
        return false;
      }
      abc_script.single_voice = true;
    } else if (w == "time") {
      if (!read_times()) return false;
    } else if (starts_with(w.s, "transp-") || starts_with(w.s, "midi-instr-") || starts_with(w.s, "midi-perc-")) {
      // Six numbers, one per colour.
      enum { transp, instr, perc } what = w.s[0] == 't' ? transp : w.s[5] == 'i' ? instr : perc;
      // Indexed by what, so the order must follow the enum.
      static const char* const names[] = {"transp", "midi-instr", "midi-perc"};
      int g = out_group(w.s, what == transp ? "transp-" : what == instr ? "midi-instr-" : "midi-perc-");
      if (g < 0 || g > 2) {
        say("%s: group = %d", names[what], g);
        return false;
      }
      int nr[6];
      for (int i = 0; i < 6; ++i) {
        int x = read_int(", \n;");
        // The first five numbers need a comma behind them, and a missing one fails the run. A
        // value out of range is only reported and replaced: transp 30 becomes 0, and midi-perc 20
        // becomes 35, although a midi-perc of 0 is accepted.
        if (i < 5 && w.sep != ',') {
          say("%s: no comma", names[what]);
          return false;
        }
        if (what == transp && (x < -24 || x > 24)) {
          say("bad transpose value: %d", x);
          x = 0;
        } else if (what == instr && (x < 0 || x > 128)) {
          say("bad midi-instr value: %d", x);
          x = 0;
        } else if (what == perc && x != 0 && (x < 35 || x > 81)) {
          say("bad midi-perc value: %d", x);
          x = 35;
        }
        nr[i] = x;
      }
      // Needed because the transpose values bypass append, which would otherwise catch a cut word.
      // All six numbers are read before anything is stored, so a failed list leaves the old values
      // in place.
      if (word_cut) return false;
      if (what == transp) {
        for (int i = 0; i < 6; ++i) abc_script.transp[g][i] = nr[i];
      } else {
        InfoCmd rec(what == instr ? info_midi_instr : info_midi_perc);
        for (int i = 0; i < 6; ++i) rec.value.midi.nr[i] = static_cast<int16_t>(nr[i]);
        rec.value.midi.group = g;
        if (!append(rec)) return false;
      }
    } else if (w == "annotate") {
      for (int i = 0;; ++i) {
        int meas = read_int(" \n;,");
        if (word_cut) return false;
        if (i < abc_nr_marks) {
          // Marks are written from index 0 and the count follows each one, so a later annotate
          // replaces the earlier list even when it is shorter.
          abc_script.marks[i] = meas;
          abc_script.nr_marks = i + 1;
        }
        if (w.sep != ',') break;
        if (i + 1 >= abc_nr_marks) {
          say("out-par: annotation > 'Z', line %d", line);
          // The comma is no delimiter here, so the rest of the list is swallowed as one word
          // instead of being read as further options.
          word(" \n;");  // the number behind the comma ends the list
          break;
        }
      }
    } else if (w == "key") {
      word(" \n;");
      int k;
      // An unknown key name ends the run, while a bad nupq below is reported and leaves the old
      // value. For both, a null pointer in env means the value is checked and then dropped.
      if (word_cut || !keyname_to_nr(w.s, k)) return false;  // reported
      if (env.key) *env.key = k;
    } else if (w == "nupq") {
      int n = read_int();
      if (n < 1) say("bad nupq value: %d (at least 1)", n);
      else if (env.nupq) *env.nupq = n;
    } else if (w == "header" || w == "abc-header") {
      word(" \n;");
      if (word_cut) return false;
      // snprintf cuts a header that is too long for the array and still ends it with a zero.
      std::snprintf(abc_script.header, sizeof abc_script.header, "%s", w.s);
    } else {
      say("unk option '%s:' with out-par cmd, line %d", w.s, line);
      return false;
    }
    if (cmd_end()) return true;
  }
}

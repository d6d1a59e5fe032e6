// The script interpreter's run loop and the copying commands.
#include "score/script.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "score/abc_script.h"
#include "score/msg.h"
#include "score/scan.h"
#include "score/score.h"
#include "score/score_hooks.h"
#include "score/scores.h"
#include "score/script_run.h"

// Runs a script text command by command: run_script refuses or prepares the run, then a ScriptRun
// reads commands until the text ends, exit is met or one fails. The readers share one text
// position and leave the last word and its delimiter in w, and that delimiter tells the loop
// whether a command goes on, is over or was the last. Take fills the scratch score, put stores it
// as a tune and add copies it or a named tune into the music, so their order matters. A failing
// command ends the run, with no rollback of earlier commands here.
ScriptHooks script_hooks;
bool extended_syntax = false;
AbcScriptState abc_script;

const char* const colour_words[6] = {"black", "red", "blue", "green", "purple", "brown"};

int colour_word(const char* word) {
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(word, colour_words[i]) == 0) return i;
  return -1;
}

namespace {
enum CopyCmd { copy_add, copy_take, copy_take_nc };

// Keeps computed times inside int; a huge one then meets the length cap.
constexpr long long time_limit = 4LL * max_score_len;
int clamp_time(long long t) { return t > time_limit ? time_limit : t < -time_limit ? -time_limit : t; }
}  // namespace

int ScriptTime::eval(int meter) const {
  long long v = static_cast<long long>(m) * meter;
  v += minus ? -static_cast<long long>(b) : b;
  return clamp_time(v);
}

int script_time(const char* m_word, const char* b_word, int meter) {
  ScriptTime t;
  t.m = leading_int(m_word);
  t.minus = m_word[0] == '-';
  t.b = b_word ? leading_int(b_word) : 0;
  return t.eval(meter);
}

ScriptRun::ScriptRun(const char* t, int len, const ScriptEnv& e) : text(t), text_len(len), env(e) { w.cmt = '#'; }

void ScriptRun::count_lines() {
  for (; counted < pos && counted < text_len; ++counted)
    if (text[counted] == '\n') ++line;
}

int ScriptRun::line_at(int p) const {
  p = std::min(p, text_len);
  return line + (p > counted ? static_cast<int>(std::count(text + counted, text + p, '\n')) : 0);
}

void ScriptRun::word(const char* delims) {
  int start = pos;
  w.strtok(text, delims, &pos, text_len);
  if (!w.cut || word_cut) return;
  word_cut = true;
  report("word too long (%d characters or more) in script, line %d", Str::cap, line_at(start));
  w.s[0] = 0;
}

void ScriptRun::say(const char* fmt, ...) {
  if (word_cut) return;
  va_list ap;
  va_start(ap, fmt);
  vreport(fmt, ap);
  va_end(ap);
}

ScriptTime ScriptRun::read_time() {
  ScriptTime t;
  word(" .\n;");
  t.m = leading_int(w.s);
  t.minus = w.s[0] == '-';
  if (w.sep == '.') {
    word(" \n;");
    t.b = leading_int(w.s);
  }
  return t;
}

bool ScriptRun::read_times() {
  int buf[time_list_size + 1];
  int n = 0;
  bool too_many = false;
  int meter = global_meter();
  for (;;) {
    word(" .\n;,");
    ScriptTime t;
    t.m = leading_int(w.s);
    if (w.sep == '.') {
      word(" \n;,");
      t.b = leading_int(w.s);
    }
    int v = t.eval(meter);
    if (v < 0) {
      say("negative time");
      return false;
    }
    if (n < time_list_size) buf[n++] = v;
    else too_many = true;
    if (w.sep != ',') break;
  }
  // A list of time_list_size or more times is reported and replaced by an empty one. The run goes
  // on, but settings and copies that use the list then land nowhere.
  if (too_many || n >= time_list_size) {
    say("Array: index=%d (>=%d)", time_list_size, time_list_size);
    n = 0;
  }
  times.set(buf, n);
  return true;
}

bool ScriptRun::read_rt(int last_col) {
  int v = read_time().eval(global_meter());
  if (v < 0) {
    say("negative time at rt: command");
    return false;
  }
  // With last_col 31 and meter 8, rt:0 gives column 32 and rt:1 gives 40. The sum is clamped again
  // because v may already be at the limit.
  times.set_one(clamp_time(static_cast<long long>(last_col) + v + 1));
  return true;
}

int ScriptRun::read_int(const char* delims) {
  word(delims);
  return leading_int(w.s);
}

bool ScriptRun::append(InfoCmd& rec) {
  if (word_cut) return false;
  for (int t : times) {
    // append_info takes its record by move, so each time gets a fresh one built from rec. An empty
    // time list appends nothing and still succeeds.
    InfoCmd copy(rec.tag);
    copy.value = rec.value;
    if (!append_info(env.music, t, std::move(copy))) return false;
  }
  return true;
}

// Reads names and options in any order, then copies once per time in the list. An add without a
// name uses the scratch score, while both take commands need one; if several are given, the last
// counts. Take resets scratch first, and take-nc by default continues behind its last column.
bool ScriptRun::cmd_copy(int which) {
  Score* target = which == copy_add ? env.music : env.scratch;
  const Score* src = which == copy_add ? env.scratch : nullptr;
  if (which == copy_take) target->reset(false);
  times.set_one(target->last_col + 1);
  ScriptTime from, to;
  int shift = 0, raise = 0;
  while (!cmd_end()) {
    word();
    if (score_hooks.debug) std::printf("add/take cmd: %s ch=[%c]\n", w.s, w.sep);
    if (w.sep != ':') {
      if (w.empty()) continue;  // an empty word never names a tune
      const Score* named = scores.find(w.s);
      if (!named && env.base_name && *env.base_name && w == env.base_name) named = env.music;
      if (!named) {
        say("tune '%s' unknown, line %d", w.s, line);
        return false;
      }
      src = named;
      continue;
    }
    if (w == "time") {
      if (!read_times()) return false;
    } else if (w == "rt") {
      if (!read_rt(target->last_col)) return false;
    } else if (w == "from") {
      from = read_time();
    } else if (w == "to") {
      to = read_time();
    } else if (w == "shift") {
      shift = read_int();
    } else if (w == "raise") {
      raise = read_int();
    } else {
      say("unk option '%s'", w.s);
      return false;
    }
  }
  if (word_cut) return false;
  if (!src) {
    say("error in script");
    return false;
  }
  // From and to wait until here because the tune name may follow them, and they count in that
  // tune's own meter. Time and rt were already turned into columns with the global meter.
  int meter = src->the_meter();
  int from_col = from.eval(meter), to_col = to.eval(meter);
  if (from_col < 0) {
    say("negative time at from: command");
    return false;
  }
  if (to_col < 0) {
    say("negative time at stop: command");
    return false;
  }
  // A missing to:, or one that gives 0, copies up to src->end if that is above 0, else up to
  // src->len.
  if (to_col < 1) to_col = src->end > 0 ? src->end : src->len;
  if (which == copy_take) {
    target->name_ind = src->name_ind;
    target->signs_mode = src->signs_mode;
    target->meter = src->meter;
    target->key = src->key;
    for (int l = 0; l < sclin_max; ++l) target->lines[l].sign = src->lines[l].sign;
  }
  for (int t : times)
    if (!target->add(*src, from_col, to_col, t, shift, raise)) return false;
  // Only an add that follows a line end sets a measure label, so one behind a semicolon leaves the
  // line's label alone. Column 32 with meter 8 shows as 4, and the hook counts lines from 0.
  if (which == copy_add && cmd_sep == '\n' && times.count > 0 && script_hooks.measure_set_line) {
    char nr[16];
    std::snprintf(nr, sizeof nr, "%d", times.t[0] / global_meter());
    script_hooks.measure_set_line(line - 1, nr);
  }
  return true;
}

bool ScriptRun::cmd_put() {
  if (w.sep != ' ' && w.sep != '\t') {
    say("tune name missing after put cmd");
    return false;
  }
  word(" \n;");
  if (w.empty()) {
    say("tune name missing after put cmd");
    return false;
  }
  Score* sc = scores.find(w.s);
  // An existing tune is refilled in place, so pointers to it stay valid. A new one comes from the
  // hook, where null fails the run, or is made here and handed to the list that owns it.
  if (sc) {
    sc->reset(false);
    if (!sc->copy(*env.scratch)) return false;
    if (script_hooks.tune_refilled) script_hooks.tune_refilled(sc);
    return true;
  }
  if (script_hooks.new_tune) {
    sc = script_hooks.new_tune(w.s);
  } else {
    sc = new Score(w.s, tune_len0, kind_tune);
    scores.add(sc);
  }
  return sc && sc->copy(*env.scratch);
}

void ScriptRun::cmd_sample_dir() {
  std::vector<Str> dirs;
  do {
    word(" ,\n;");
    if (!w.empty()) dirs.push_back(w);
  } while (w.sep == ',');
  if (word_cut) return;  // the list stays as it was
  if (script_hooks.sample_dirs_clear) script_hooks.sample_dirs_clear();
  for (const Str& d : dirs)
    if (script_hooks.sample_dir_add) script_hooks.sample_dir_add(d.s);
}

bool ScriptRun::run() {
  for (;;) {
    // Saved before word() overwrites it: cmd_copy needs the delimiter that closed the previous
    // command to see whether the current one began a line.
    cmd_sep = w.sep;
    count_lines();
    word();
    if (word_cut) return false;
    if (w.empty()) {
      if (w.sep == 0) return true;
      continue;  // an empty line, a comment or a lone delimiter
    }
    if (score_hooks.debug) std::printf("cmd:%s\n", w.s);
    bool ok = true;
    if (w == "add") {
      ok = cmd_copy(copy_add);
    } else if (w == "take") {
      ok = cmd_copy(copy_take);
    } else if (w == "take-nc") {
      ok = cmd_copy(copy_take_nc);
    } else if (w == "put") {
      ok = cmd_put();
    } else if (w == "out-par") {
      ok = cmd_out_par();
    } else if (w == "sample-dir" && w.sep == ':') {
      cmd_sample_dir();
    } else if (w == "set") {
      ok = cmd_set();
    } else if (w == "mute") {
      say("'mute' not supported, use 'ampl:0'");
      return false;
    } else if (w == "exit") {
      return true;
    } else if (w == "extended-syntax") {
      if (!extended_syntax) {
        extended_syntax = true;
        if (script_hooks.add_group_radios) script_hooks.add_group_radios();
      }
    } else {
      say("unknown cmd '%s' in script, line %d", w.s, line);
      return false;
    }
    if (!ok || word_cut) return false;
    if (w.sep == 0) return true;
  }
}

bool run_script(std::string_view text, const ScriptEnv& env, bool fresh) {
  if (!env.music || !env.scratch) return false;
  if (score_hooks.playing && score_hooks.playing()) {
    report("script: not while playing");
    return false;
  }
  // These resets come after the playing test, so a run refused during playback leaves the settings
  // as they were.
  if (fresh) {
    if (script_hooks.measure_reset) script_hooks.measure_reset();
    if (script_hooks.reset_eq) script_hooks.reset_eq();
    abc_script.reset();
    extended_syntax = false;
  }
  if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
    report("NUL byte in script, line %d", 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n')));
    return false;
  }
  // The run keeps a bare pointer into this copy, so the copy must outlive r.
  std::string copy(text);  // NUL-ended for the word reader
  ScriptRun r(copy.c_str(), static_cast<int>(copy.size()), env);
  return r.run();
}

// The script interpreter: a script text assembles the music score from the
// tunes and hangs timed settings on its columns. Plain code: what a run does
// to widgets goes through script_hooks.
#pragma once

#include <cstdint>
#include <string_view>

#include "score/info_cmd.h"

struct Score;

constexpr int script_line_max = 200;  // characters of a script line for "mod times"

// What a run works on.
struct ScriptEnv {
  Score* music = nullptr;
  Score* scratch = nullptr;
  const char* base_name = "";  // the score file's name without folder and extension
  int* key = nullptr;          // the App's key, set by "out-par key:"
  int* nupq = nullptr;         // units per quarter note, set by "out-par nupq:"
};

// Widget effects of a run. Every pointer may be null: the step is left out.
struct ScriptHooks {
  void (*measure_reset)() = nullptr;                          // empty the measure column
  void (*measure_set_line)(int line, const char* text) = nullptr;
  void (*reset_eq)() = nullptr;            // every panel plays its own colour again
  void (*add_group_radios)() = nullptr;    // the "gr#" selectors of extended syntax
  // Makes a tune with its tunes-list button; null: the tune is only listed.
  Score* (*new_tune)(const char* name) = nullptr;
  void (*tune_refilled)(Score* sc) = nullptr;  // "put" into a tune that may be shown
  void (*sample_dirs_clear)() = nullptr;
  void (*sample_dir_add)(const char* path) = nullptr;
  // Fills a mono-synthesizer patch's values from its text; false (reported) when bad.
  bool (*parse_msynth)(int colour, const char* text, uint8_t* values) = nullptr;
};

extern ScriptHooks script_hooks;
extern bool extended_syntax;  // per run; enables a-0..a-2 and eq-0..eq-2

// Runs text over env. A fresh run first clears the measure column, the panels'
// eq, the ABC state and the extended-syntax flag; a command line does not.
// True at the end of the text or at "exit", false after the first error; a
// text holding a NUL byte is refused with its line before anything runs.
bool run_script(std::string_view text, const ScriptEnv& env, bool fresh = true);

// The colour words of scripts by note colour; colour_word gives -1 for another word.
extern const char* const colour_words[6];
int colour_word(const char* word);

// Reads M or M.B (measure M, column B) as columns; a leading '-' subtracts B too.
int script_time(const char* m_word, const char* b_word, int meter);

// The command line of lirn and the file-name helpers of start-up.
#pragma once

#include <string>

extern const char* const version;

// Flags set from the command line.
extern bool debug, verbose, no_def_tunes, print_midi;

enum class OptAction { run, usage, version, error };

struct Options {
  OptAction action = OptAction::run;
  std::string file;   // the last file argument, empty when none
  std::string error;  // the message for OptAction::error
  bool debug = false, verbose = false, no_def_tunes = false, no_jack_connect = false,
       print_midi = false;
};

Options parse_options(int argc, const char* const* argv);
void print_usage();
void print_version();

// File names longer than this are refused rather than cut.
constexpr int max_file_name = 100;

// Changes into the directory part of name and leaves the base name in it;
// false (name unchanged) when chdir fails.
bool chdir_to_file(std::string& name);
// The working directory's last 27 characters, empty when getcwd fails.
std::string cwd_tail();
// True for a name whose extension (within the base name) is exactly ".scr".
bool is_script_name(const std::string& name);
// name with its extension (within the base name) replaced by ext (".sco").
std::string with_ext(const std::string& name, const char* ext);
// The base name without its extension.
std::string base_no_ext(const std::string& name);

// The file, import/export and help commands: each takes the entry of its
// prompt and returns whether it succeeded. They show their results through
// the App's hooks and report failures through the message sink.
#pragma once

#include <string>
#include <vector>

#include "score/data_dirs.h"

// Kinds of the prompt's file chooser.
enum ChooserKind : int { chooser_dir = 'dir', chooser_sco = 'sco', chooser_scr = 'scr' };

bool load_score_cmd(const char* path);
bool add_score_cmd(const char* path);
bool save_score_cmd(const char* path);
bool read_script_cmd(const char* path);
bool save_script_cmd(const char* path);
bool set_dir_cmd(const char* path);
// Exports of the music score; false when nothing was started.
bool wave_export_cmd(const char* path);
bool midi_export_cmd(const char* path);
bool ps_export_cmd(const char* path);
bool midi_import_cmd(const char* path);

// Entries of dir for the chooser, sorted by name; false after a report.
bool chooser_entries(int kind, const char* dir, std::vector<std::string>& out);

// Starts browser with the page (the manual) as its one argument, in a thread
// that waits for it; a failed start or a non-zero exit is reported with the
// help_browser key and the page.
void start_help(const std::string& browser, const std::string& page = manual_page());
// The three lines of "about".
std::vector<std::string> about_lines();

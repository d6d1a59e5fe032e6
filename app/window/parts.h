// The builders and callbacks the main window's parts share.
#pragma once

#include <string>

#include "toolkit/dialog_win.h"

struct MainWindow;

void build_tools_panel(MainWindow& mw);
void build_file_info(MainWindow& mw);
void build_tunes_list(MainWindow& mw);
void build_script_editor(MainWindow& mw);
// The placeholders of the views; they also set the view hooks of the App.
void build_views(MainWindow& mw);
void build_music_view(MainWindow& mw);
// The instrument panels (app/panels) and their redraw events.
void build_panels(MainWindow& mw);

// The prompt strip: the question on pink with a default entry (and the file
// chooser of that kind, unless 0) in the entry, which takes the text focus;
// and a result on plain.
void ask(const char* question, const char* entry, DialogAction action, int chooser = 0);
void prompt_result(const char* text);

// Tune commands and play controls (the right-hand column).
void new_tune_cmd(int, int);
void copy_tune_cmd(int, int);
void rename_cmd(int, int);
void tune_up_cmd(int, int);
void tune_down_cmd(int, int);
void delete_tune_cmd(int, int);
void clear_tune_cmd(int, int);
void play_cmd(int, int);
void stop_cmd(int, int);
void tempo_cmd(int, int, int value, int fire, char** text, bool release);
void show_tempo(int tag, int, int);  // 'dr0'

// A copy of text that lives as long as the program (labels are not copied).
const char* copy_label(const char* text);

// Lamps of the file-info panel.
void score_lamp(bool saved);
void script_lamp(bool saved);
void clip_lamp(bool clipped);
void show_score_file(const std::string& name);
void show_script_file(const std::string& name);
void show_measure_text(const char* text);
void show_cur_dir();

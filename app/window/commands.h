// Callbacks of the main window's widgets that other parts of lirn serve.
#pragma once

struct MenuItem;

// Menus (file, import/export, help).
void fill_file_menu();
void fill_imp_exp_menu();
void fill_help_menu();
// The prompt's file chooser of kind 'dir', 'sco' or 'scr'.
void fill_menu(int kind);
// The file commands' hooks into the window.
void install_file_cmds();
// Tune commands column.
void mod_times_cmd(int, int);
void cmd_prompt_cmd(int, int);
void run_script_cmd(int, int);
// Widget dispatchers: buttons, sliders (the tools group: app/views/tools.h).
void button_cmd(int id1, int id2);
void slider_cmd(int id1, int id2, int value, int fire, char** text, bool release);
void hvslider_cmd(int id1, int id2, int x, int y, char** x_text, char** y_text, bool release);
void colour_cmd(int id1, int id2, int nr, int fire);
// Radio columns: a score view's "gr#" ('grnr', the view number), else the panels'.
void rbutwin_cmd(int id1, int id2, int nr, int fire);
void chords_cmd(int, int);
void sampled_notes_cmd(int, int, bool on);
void connect_midi_cmd(int, int, bool on);
void active_view_cmd(int id1, int id2, bool on);

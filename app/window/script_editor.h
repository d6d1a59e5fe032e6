// The script editor of the main window.
#pragma once

// Writes the editor's text to path through a temporary file; false, with a
// message, when anything fails (the old file then stays).
bool write_script(const char* path);
// The current panel's "set" line for Ctrl-s (at most size bytes); null until
// the panels provide it.
extern void (*dump_panel_settings)(char* buf, int size);

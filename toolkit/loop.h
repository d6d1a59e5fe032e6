// The GUI thread's event loop and the dispatcher of X events to widgets.
#pragma once

#include <X11/Xlib.h>

// Never returns: start_xwindows, then passes of xw_step for ever.
[[noreturn]] void run_xwindows();
// Registers exit_hook, sets the running flag and maps an Alert window made earlier.
void start_xwindows();
// One pass of the loop: one user event, else one X event, else the held-arrow
// replay or a wait of at most timeout_ms (-1 for ever, 0 not at all) on the X
// connection and the wake-up. Returns true when it delivered something.
bool xw_step(int timeout_ms);
bool loop_running();

// Dispatches one X event to the widget that owns its window.
void handle_event(XEvent* ev);
// With the trace on, an X event that no widget expects is printed on standard
// output ("ev type = %d"); off at start.
void set_event_trace(bool on);

extern KeySym last_key;  // key held down other than Ctrl, 0 after a release
extern KeySym ctrl_key;  // Control_L or Control_R held down, 0 after its release
int last_pressed_button();

// Text focus: at most one dialog window and one edit window.
extern void* focus_dialog;
extern void* focus_edit;
bool text_focus();
// Both lose their cursors (through their kinds' unfocus) and the focus.
void drop_text_focus();
// A widget took the text focus from a command: the button press that ran the
// command keeps it.
void note_focus_taken();

// A held scroll-bar arrow: the press is replayed every 100 ms until a release.
void start_repeat(const XEvent& press);
void stop_repeat();
bool repeating();

// Asks the PRIMARY owner for its text as STRING into CLIPBOARD on win.
void request_paste(Window win);

// Drawing asked for off the GUI thread: draw(widget) runs on the GUI thread
// (at once when already there). A widget queued twice is drawn once.
void post_redraw(void* widget, void (*draw)(void* widget));

// SIGINT: the loop prints "Bye!" and exits 0; before the loop runs the handler does.
void install_sigint_handler();


// The main window's side of the MIDI keyboard: the "connect midi keyboard"
// box, the uncheck event of the keyboard thread, and the "keyboard" tune
// that stop makes from the recording.
#pragma once

void midi_keyboard_cmd(bool on);
// The 'ukbd' handler, the views' voice reset and the live colour.
void init_keyboard_glue();
// After stop: the recorded notes become the tune "keyboard" (none: nothing).
void keyboard_tune_from_recording();

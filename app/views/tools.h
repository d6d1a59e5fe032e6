// The note-edit tools panel's buttons and the commands on the selection.
#pragma once

struct ToolButton {
  int tag;     // Id tag of the button
  int action;  // edit action it chooses
};

extern const ToolButton tool_buttons[12];

// Tag of the button that shows action, 0 when none does.
int tool_tag(int action);
// The tools group's command: the button's action, or 0 when it goes off.
void exp_rbutton_cmd(int tag, int id2, bool active);
// The selection's buttons ('uns', 'del ', 'rcol', 'shcd', 'shcu', 'shmd',
// 'shmu'): true when tag is one of them (and it was done).
bool selection_button_cmd(int tag, int semis);

// The meter slider: the meter its position stands for while it moves (the
// meter in force for a negative position), and the release.
int meter_shown(int pos);
void meter_release(int pos);

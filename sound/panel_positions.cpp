/*
 * Keeps the single set of panel positions and maps a colour to its FM slot.
 */
#include "sound/panel_positions.h"

#include "score/msg.h"

PanelPositions& panel_positions() {
  static PanelPositions p;
  return p;
}

int fm_index(int col) {
  if (col == note_colour::brown) return fm_brown;
  if (col != note_colour::black) report("col2FMctrl: col=%d", col);
  return fm_black;
}

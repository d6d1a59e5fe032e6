// The converter's windows: spectrum, overview and detail views, the frame
// sliders, the info panel, the PLAY and write buttons and the score display.
#pragma once

#include "tonescan/converter_state.h"
#include "tonescan/wave_analysis.h"

// Builds the top window "tonescan" and its widgets for the analysed file
// (colours, icon and styles included). Call after init_xwindows and
// analyse_file.
void build_converter_window(WaveAnalysis& wa);
// Once the file is analysed: builds the overview, selects the first frame
// shown and maps the top window. run_xwindows follows.
void show_converter_window();

// The converter's user events: 'updi' and 'arro' of the play thread.
void converter_handle_uev(int tag, int a, int b);

// The state behind the window (tests read it).
ConverterState& converter_state();

// Shared set-up of the panel GUI tests: one Xvfb, a main window with the
// panels in its panel area, screenshots for people to look at.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "toolkit/topwin.h"

TopWin* panel_top();
// The twelve panels, made once inside panel_top at the main window's place.
void ensure_panels();
// Writes a PNG of window win into the build's screenshot folder.
void screenshot(Window win, const std::string& name);
// The build's screenshot folder.
std::string screenshot_dir();

// Reading of the property a PRIMARY-selection paste arrives in, whole or in
// INCR pieces.
#pragma once

#include <X11/Xlib.h>

using PasteSink = void (*)(void* ctx, const char* text, int n);

// Handles a PropertyNotify on a paste window: a new value of prop is read whole
// and deleted, then handed to sink. The INCR marker of a large transfer is only
// deleted, which asks the owner for the pieces that follow. Returns the number of
// bytes handed on (0 for the marker, for the empty end piece and for other events).
int read_paste_property(Display* dpy, const XPropertyEvent& ev, Atom prop, PasteSink sink, void* ctx);

/*
 * Takes pasted text out of a window property in two reads, one for the size and one that fetches
 * and deletes it, then passes the bytes to a sink. Later pieces of a large transfer arrive as new
 * property events and take the same path.
 */
#include "toolkit/paste.h"

int read_paste_property(Display* dpy, const XPropertyEvent& ev, Atom prop, PasteSink sink, void* ctx) {
  // Deleting the property below raises an event of its own, which this test filters out.
  if (ev.state != PropertyNewValue || ev.atom != prop) return 0;
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  // A first look gives the size; the second read takes it all, in 32-bit units.
  if (XGetWindowProperty(dpy, ev.window, prop, 0, 0, False, AnyPropertyType, &type, &format, &n, &after,
                         &data) != Success)
    return 0;
  if (data) XFree(data);
  data = nullptr;
  if (type == None) return 0;
  // Rounded up to whole units: 10 bytes give 13 / 4 = 3.
  long units = long((after + 3) / 4);
  if (XGetWindowProperty(dpy, ev.window, prop, 0, units, True, AnyPropertyType, &type, &format, &n, &after,
                         &data) != Success)
    return 0;
  int bytes = 0;
  Atom incr = XInternAtom(dpy, "INCR", False);
  if (data && type != incr && format == 8 && n > 0) {
    bytes = int(n);
    if (sink) sink(ctx, reinterpret_cast<const char*>(data), bytes);
  }
  // The buffer ends here, so a sink must copy what it wants to keep.
  if (data) XFree(data);
  return bytes;
}

// draw_system_symbols: the symbols of one voice's line over its staff
// system; notes, rests, beams, ties and lyrics come from their own drawing
// through hooks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engraver/draw_staves.h"
#include "engraver/layout_symbol.h"

class Messages;

struct SystemDrawHooks {
  std::function<void(const LayoutSymbol&)> note;        // with its beam when it starts one
  std::function<void(const LayoutSymbol&)> rest;
  std::function<void(const LayoutSymbol&)> grace_note;  // with the group's beam
  std::function<void()> ties;
  std::function<void()> lyrics;
};

struct VoiceLine {
  const LayoutSymbol* first = nullptr;
  const LayoutSymbol* last = nullptr;  // inclusive
  bool first_voice = false;
  bool secondary = false;
  bool bagpipe = false;
  KeyData key;      // current key, updated by key signatures
  MeterData meter;  // current meter, updated by time signatures
};

struct SystemDrawOptions {
  bool graceslurs = true;
  std::string_view gchord_font;  // selection written before a repeat count
};

// The PostScript a "%%postscript" line carried in the music holds, on a line
// of its own.
void write_inline_postscript(std::string& out, const LayoutSymbol& s);

void draw_system_symbols(std::string& out, StaffSystem& sys, VoiceLine& v, const SystemDrawHooks& hooks,
                         const SystemDrawOptions& opt, Messages& msg);

/*
 * Turns a raw MIDI byte stream into note actions, one byte per call. A status byte first selects a
 * message type and then passes through the same switch as data bytes, which moves on to the first
 * data state. State and key are kept between calls, so feed() returns an action at the velocity
 * byte and kind none otherwise.
 */
#include "sound/midi_parser.h"

MidiAction MidiByteParser::feed(uint8_t b) {
  MidiAction a;
  if (b >= 0xF8) return a;  // real time: clock, active sensing, ...
  if (b & 0x80) {
    switch (b >> 4) {
      case 0x8: st = ms_off_status; break;
      case 0x9: st = ms_on_status; break;
      case 0xB: st = ms_ctrl_status; break;
      case 0xC: st = ms_prog_status; break;
      case 0xF: st = ms_system; break;
      default: st = ms_ignore;
    }
  }
  if (out) std::fprintf(out, "\tB=0x%x state=%d\n", b, st);
  switch (st) {
    case ms_off_status: st = ms_off_key; break;
    case ms_off_key: key = b; st = ms_off_velocity; break;
    case ms_off_velocity:
      if (out) std::fprintf(out, "\t  off: %d\n", key);
      a = {MidiAction::note_off, key};
      st = ms_off_key;
      break;
    case ms_on_status: st = ms_on_key; break;
    case ms_on_key: key = b; st = ms_on_velocity; break;
    case ms_on_velocity:
      if (b > 0) {
        if (out) std::fprintf(out, "\ton: %d %d\n", key, b);
        a = {MidiAction::note_on, key};
      } else {
        if (out) std::fprintf(out, "\toff: %d %d\n", key, b);
        a = {MidiAction::note_off, key};
      }
      // Going back to the key state gives running status: the bytes 90 3C 64 40 00 yield note-on
      // 60, then note-off 64.
      st = ms_on_key;
      break;
    case ms_ctrl_status: st = ms_ctrl_number; break;
    case ms_ctrl_number: st = ms_ctrl_value; break;
    case ms_ctrl_value:
      if (out) std::fprintf(out, "\tctrl data=%d\n", b);
      st = ms_ctrl_number;
      break;
    case ms_prog_status: st = ms_prog_number; break;
    case ms_prog_number:
      if (out && !(b & 0x80)) std::fprintf(out, "\nprog change, prog=%d\n", b);
      break;
    case ms_ignore:
    // Data bytes of other messages are swallowed here until a status byte selects a new state.
    case ms_system: st = ms_system; break;
    default:
      if (out) std::fprintf(out, "midi-keyb: unexpected state=0x%x\n", st);
      st = ms_ignore;
  }
  return a;
}

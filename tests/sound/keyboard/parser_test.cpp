/*
 * Feeds byte strings to MidiByteParser and compares the notes it reports, its state and its trace
 * with what MIDI streams should give. The parser takes one byte at a time and returns an action,
 * which is a note only when a message has been completed. The state between bytes carries the
 * running status, so every test starts with a new parser.
 */
#include "sound/midi_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The actions of a byte string as "+key" (on) and "-key" (off).
std::string actions(const std::vector<int>& bytes) {
  MidiByteParser p;
  std::string s;
  for (int b : bytes) {
    MidiAction a = p.feed(static_cast<uint8_t>(b));
    if (a.kind == MidiAction::note_on) s += "+" + std::to_string(a.key) + " ";
    if (a.kind == MidiAction::note_off) s += "-" + std::to_string(a.key) + " ";
  }
  return s;
}

struct ByteCase {
  const char* what;
  std::vector<int> bytes;
  const char* expect;
};

TEST(MidiBytes, NotesFromTheStream) {
  // A status byte stays in force for the data pairs after it: 0x90, 60, 100, 62, 90 are two note
  // ons. Real-time bytes from 0xF8 up may stand even inside a message without changing it, while
  // sysex ends the running status, so later data bytes are ignored.
  const ByteCase cases[] = {
      {"on and off", {0x90, 60, 100, 0x80, 60, 64}, "+60 -60 "},
      {"running status", {0x90, 60, 100, 62, 90, 60, 0, 62, 0}, "+60 +62 -60 -62 "},
      {"velocity 0 is off", {0x93, 48, 0}, "-48 "},
      {"off keeps running", {0x80, 60, 0, 61, 0}, "-60 -61 "},
      {"active sensing between notes", {0x90, 60, 100, 0xFE, 62, 100, 0xFE}, "+60 +62 "},
      {"clock inside a message", {0x90, 60, 0xF8, 100, 0xF8}, "+60 "},
      {"sysex cancels running status", {0x90, 60, 100, 0xF0, 1, 2, 3, 0xF7, 62, 100}, "+60 "},
      {"sysex then a new status", {0xF0, 0x7E, 9, 0xF7, 0x90, 64, 1}, "+64 "},
      {"control and program pass", {0xB0, 7, 100, 1, 2, 0xC0, 5, 0x90, 40, 30}, "+40 "},
      {"other channel messages ignored", {0xA0, 60, 100, 0xE0, 0, 64, 0xD0, 5, 61, 62}, ""},
      {"data before any status", {60, 100, 61}, ""},
      {"status then real time then data", {0x90, 0xFF, 70, 10}, "+70 "},
  };
  for (const ByteCase& c : cases) EXPECT_EQ(actions(c.bytes), c.expect) << c.what;
}

TEST(MidiBytes, EveryByteValueKeepsAValidState) {
  MidiByteParser p;
  for (int round = 0; round < 3; ++round)
    for (int b = 0; b < 256; ++b) {
      // 37 is odd, so b * 37 modulo 256 reaches each byte value once per round in a mixed order.
      // The round shifts the order, and the state is carried over from round to round.
      MidiAction a = p.feed(static_cast<uint8_t>((b * 37 + round) & 0xff));
      EXPECT_LE(p.state(), ms_prog_number);
      if (a.kind != MidiAction::none) {
        EXPECT_GE(a.key, 0);
        EXPECT_LT(a.key, 128);
      }
    }
}

TEST(MidiBytes, TraceLines) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  ASSERT_NE(out, nullptr);
  {
    MidiByteParser p(out);
    // The pair 60, 0 has no status byte of its own: the trace goes from state 7 back to 6 and ends
    // in an off line.
    for (int b : {0x90, 60, 100, 60, 0, 0xB0, 7, 99, 0xC0, 4}) p.feed(static_cast<uint8_t>(b));
  }
  // The buffer and length of a memory stream are valid only after a flush or close, so the string
  // is built after this. The buffer then belongs to the caller and is freed with free.
  std::fclose(out);
  std::string s(buf, len);
  std::free(buf);
  EXPECT_EQ(s,
            "\tB=0x90 state=5\n\tB=0x3c state=6\n\tB=0x64 state=7\n\ton: 60 100\n"
            "\tB=0x3c state=6\n\tB=0x0 state=7\n\toff: 60 0\n"
            "\tB=0xb0 state=8\n\tB=0x7 state=9\n\tB=0x63 state=10\n\tctrl data=99\n"
            "\tB=0xc0 state=11\n\tB=0x4 state=12\n\nprog change, prog=4\n");
}

}  // namespace

/*
 * Writes a panel's state as one "set" line for the script. write_set_line checks the buffer and
 * colour, then takes either the sampled-sound line or the instrument line, which is a synthesizer
 * patch or a native line plus amplitudes. The values come from panel_positions() and
 * colour_settings, not from the widgets. Each branch uses the snprintf result, the length the full
 * text needs, to detect a line that was cut. A failed line is emptied, so callers do not see half
 * a command.
 */
#include "app/panels/set_line.h"

#include <cstdio>

#include "app/panels/panel_model.h"
#include "sound/msynth.h"
#include "sound/wave_samples.h"
#include "toolkit/alert.h"

namespace {
const char* on_off(bool b) { return b ? "on" : "off"; }

// The panel's own part of a native-mode line.
int native_line(int col, char* buf, int size) {
  const PanelPositions& p = panel_positions();
  const ColourSettings& s = colour_settings[col];
  switch (col) {
    case note_colour::black:
    case note_colour::brown: {
      // A typical result is "set brown m:nat fm:2,3 dt:0 at:1 dc:2 mm:0,0 bf:on"; the amplitudes
      // are appended later by ampl_suffix.
      const FMPositions& f = p.fm[fm_index(col)];
      return std::snprintf(buf, size, "set %s m:nat fm:%d,%d dt:%d at:%d dc:%d mm:%d,%d bf:%s", colour_word(col),
                           f.fm_x, f.fm_y, f.detune, f.attack, f.decay, f.mm_x, f.mm_y, on_off(s.base_freq));
    }
    case note_colour::red: {
      const RedPositions& r = p.red;
      return std::snprintf(buf, size, "set red m:nat stw:%d,%d suw:%d,%d sa:%d su:%d dc:%d dl:%d tone:%d", r.start_x,
                           r.start_y, r.sus_x, r.sus_y, r.start_amp, r.startup, r.decay, r.dur_limit, r.tone);
    }
    case note_colour::green: {
      const GreenPositions& g = p.green;
      return std::snprintf(buf, size, "set green m:nat w1:%d,%d w2:%d,%d fr:%d ch:%d at:%d dc:%d", g.w1_x, g.w1_y,
                           g.w2_x, g.w2_y, g.freq_ratio, g.chorus, g.attack, g.decay);
    }
    case note_colour::blue: {
      const BluePositions& b = p.blue;
      return std::snprintf(buf, size, "set blue m:nat rich:%s ch:%s at:%d dc:%d dl:%d lp:%d", on_off(s.blue_rich),
                           on_off(s.blue_chorus), b.attack, b.decay, b.dur_limit, b.lowpass);
    }
    // Purple; panel_line is reached with a colour already brought into range.
    default: {
      const PurplePositions& u = p.purple;
      const int* a = u.startup_harm;
      const int* h = u.sustain_harm;
      return std::snprintf(buf, size, "set purple m:nat sth:%d,%d,%d,%d,%d suh:%d,%d,%d,%d,%d su:%d snd:%d dc:%d",
                           a[0], a[1], a[2], a[3], a[4], h[0], h[1], h[2], h[3], h[4], u.startup, u.sound, u.decay);
    }
  }
}

// With levels of 3 this gives " a:3", or " a-0:3 a-1:3 a-2:3" in the extended syntax. The latter
// takes 18 characters, well within ampl_suffix_room.
int ampl_suffix(int col, char* buf, int size) {
  const int* a = colour_settings[col].ampl;
  if (extended_syntax) return std::snprintf(buf, size, " a-0:%d a-1:%d a-2:%d", a[0], a[1], a[2]);
  return std::snprintf(buf, size, " a:%d", a[0]);
}

bool panel_line(int col, char* buf, int size) {
  if (colour_settings[col].mode == mode_msynth) {
    // Works on a local copy of the patch; the synthesizer is created here if the colour has not
    // used one yet.
    const MSynthPatch patch = col2msynth(col)->own.get().patch;
    return patch.write_line(buf, size_t(size), colour_word(col));
  }
  // Without this check the size passed on to native_line could be zero or negative.
  if (size <= ampl_suffix_room) return false;
  // Holds back room for the suffix. With a size of 200 the native part may use 169 characters plus
  // the terminator, which leaves at least 31 bytes for the amplitudes.
  int n = native_line(col, buf, size - ampl_suffix_room);
  if (n < 0 || n >= size - ampl_suffix_room) return false;
  int m = ampl_suffix(col, buf + n, size - n);
  return m >= 0 && m < size - n;
}

bool phm_line(int col, char* buf, int size) {
  const ColourSettings& s = colour_settings[col];
  int n;
  if (s.sample_mode == sample_wave_file) {
    const WaveSamples& ws = wave_samples();
    // Until the directories are read, a file number cannot be checked against the list, so no line
    // is written.
    if (ws.last < 0) {
      alert("dump settings: wave files not yet read");
      return false;
    }
    // The line carries the file's number, not its place in the list, and the number must still
    // belong to a known file.
    int nr = panel_positions().wave_file[col];
    if (nr < 0 || ws.find(nr) < 0) {
      alert("dump settings: no wave file for %s instrument", colour_word(col));
      return false;
    }
    n = std::snprintf(buf, size, "set %s wf:%d wa:%d cpit:%s", colour_word(col), nr, s.wave_ampl, on_off(s.ctr_pitch));
  } else {
    n = std::snprintf(buf, size, "set %s phm:%d,%d,%d,%d wa:%d cpit:%s", colour_word(col), s.phm_speed, s.phm_tension,
                      s.phm_decay, s.phm_dirty ? 1 : 0, s.wave_ampl, on_off(s.ctr_pitch));
  }
  return n >= 0 && n < size;
}
}  // namespace

bool write_set_line(int col, bool sampled, char* buf, int size) {
  if (!buf || size <= 0) return false;
  if (col < 0 || col >= nr_colours) {
    alert("col2ctrl: col=%d", col);
    col = 0;
  }
  bool ok = sampled ? phm_line(col, buf, size) : panel_line(col, buf, size);
  // A line that did not fit may have left its beginning in the buffer.
  if (!ok) buf[0] = 0;
  return ok;
}

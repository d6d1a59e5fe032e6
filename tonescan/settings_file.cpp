/*
 * Saves the analysis settings as "key = value" lines and reads them back in two passes. The first
 * pass checks each value and puts it into the WaveAnalysis, replacing what the command line gave.
 * It stops at the assignment list and hands the open stream on through settings_in. The second
 * pass needs the final window size and the allocated results, so it runs after both exist, and it
 * closes the stream.
 */
#include "tonescan/settings_file.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "score/input_file.h"
#include "score/msg.h"
#include "score/safe_file.h"
#include "score/str.h"
#include "tonescan/options.h"

// The order matters to read_settings: wave_file comes first, so a mismatch stops it before it
// takes a setting, and assigned_freq comes last, because keyword reading ends there.
bool write_settings(const WaveAnalysis& wa, FILE* out) {
  std::fprintf(out, "wave_file = %s\n", wa.wave_file.c_str());
  std::fprintf(out, "win = %d\nmin = %d\nmax = %d\n", wa.win, wa.min, wa.max);
  // With both channels selected ch is 0 and a NUL byte is written; read_settings gets it back as
  // v[0] == 0.
  std::fprintf(out, "ch = %c\n", wa.ch);
  std::fprintf(out, "c = %.1f\nth = %.3f\ndur = %.3f\n", wa.c, wa.th, wa.dur);
  std::fprintf(out, "signs = %d\nes = %d\n", wa.signs, wa.es ? 1 : 0);
  std::fputs("assigned_freq =", out);
  for (size_t i = 0; i < wa.results.size(); ++i) {
    const FrameResult& r = wa.results[i];
    if (r.assigned) std::fprintf(out, " %d:%d,%.1f", static_cast<int>(i), r.midinr, r.assigned_pos);
  }
  std::fputc('\n', out);
  return !std::ferror(out);
}

bool save_settings(const WaveAnalysis& wa) {
  SafeFile out;
  // The && chain commits only after a complete write.
  bool ok = out.open(wa.settings_file.c_str()) && write_settings(wa, out.stream()) && out.commit();
  if (!ok) report("config file %s not written: %s", wa.settings_file.c_str(), out.reason());
  return ok;
}

namespace {

// Value behind a keyword: up to a blank or newline, or to the end of the line.
std::string read_value(FILE* in, bool whole_line) {
  int c;
  while ((c = std::getc(in)) == ' ' || c == '\t') {
  }
  std::string v;
  // Only wave_file is read as a whole line, which keeps blanks inside a file name.
  while (c != EOF && c != '\n' && (whole_line || (c != ' ' && c != '\t'))) {
    v.push_back(static_cast<char>(c));
    c = std::getc(in);
  }
  if (c != EOF) std::ungetc(c, in);
  return v;
}

void bad_value(const char* key, const std::string& v) { report("bad value %s = %s in config file", key, v.c_str()); }

// Takes a float within lo..hi when it differs from the current one by more than 0.1 %.
void take_factor(WaveAnalysis& wa, float& current, const char* key, const std::string& v, float lo, float hi) {
  float x = 0;
  // The negated range test also rejects a NaN, and the positive lower limits of the callers keep x
  // from being 0 in the division below.
  if (!parse_float(v.c_str(), x) || !(x >= lo && x <= hi)) return bad_value(key, v);
  // Values are saved with three decimals, so a tiny difference may be mere rounding: 1.0004
  // against a stored 1.000 differs by 0.04 % and stays, 1.002 is replaced.
  if (std::fabs(current / x - 1) > 0.001f) {
    current = x;
    if (wa.options_given) report("%s: -%s parameter set to %.3f", wa.settings_file.c_str(), key, x);
  }
}

void take_int(int& current, const char* key, const std::string& v, int lo, int hi) {
  // Text without digits reads as 0, which is within the range of all three callers and so is
  // accepted.
  int x = parse_int(v.c_str());
  if (x < lo || x > hi) return bad_value(key, v);
  current = x;
}

}  // namespace

void read_settings(WaveAnalysis& wa) {
  const char* name = wa.settings_file.c_str();
  FILE* in = open_input(name, "warning: config file %s not found");
  if (!in) return;
  Str key;
  for (;;) {
    key.rword(in, " =\n");
    if (key == "assigned_freq") {
      // The stream now belongs to wa and stays open. This is the only exit without the error
      // message; every break below leads to the close and "config file error".
      wa.settings_in = in;  // the assignment list follows
      return;
    }
    std::string v = read_value(in, key == "wave_file");
    if (key == "wave_file") {
      if (v != wa.wave_file) {
        report("error: wave file mismatch in config file");
        break;
      }
    } else if (key == "win") {
      int n = parse_int(v.c_str());
      if (!is_fft_size(n)) {
        bad_value("win", v);
      } else {
        if (wa.win && n != wa.win && wa.options_given) report("%s: -win parameter set to %d", name, n);
        wa.win = n;
      }
    } else if (key == "th") {
      take_factor(wa, wa.th, "th", v, 0.05f, 1.0f);
    } else if (key == "dur") {
      take_factor(wa, wa.dur, "dur", v, 0.1f, 100.0f);
    } else if (key == "ch") {
      char c = v.empty() ? 0 : v[0];
      if (c != 0 && c != 'L' && c != 'R') {
        bad_value("ch", v);
      } else if (c != wa.ch) {
        wa.ch = c;
        if (wa.options_given) report("%s: -ch parameter set to %c", name, c ? c : ' ');
      }
    } else if (key == "es") {
      bool es = parse_int(v.c_str()) != 0;
      if (es != wa.es) {
        wa.es = es;
        if (wa.options_given) report("%s: -es set to %d", name, es ? 1 : 0);
      }
    } else if (key == "min") {
      take_int(wa.min, "min", v, 0, 100);
    } else if (key == "max") {
      take_int(wa.max, "max", v, 0, 128);
    } else if (key == "signs") {
      take_int(wa.signs, "signs", v, 0, 2);
    } else if (key == "c") {
      if (!parse_float(v.c_str(), wa.c)) bad_value("c", v);
    } else {
      report("unknown keyword '%s' in config file", key.s);
      break;
    }
  }
  std::fclose(in);
  report("config file error");
}

void read_settings_pass2(WaveAnalysis& wa) {
  FILE* in = wa.settings_in;
  if (!in) return;
  // Cleared at once, so a second call returns early instead of reading a closed stream.
  wa.settings_in = nullptr;
  std::string text;
  for (int c; (c = std::getc(in)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(in);
  // Triples " frame:midinr,position" until one does not match.
  const char* p = text.c_str();
  for (;;) {
    char* end = nullptr;
    long frame = std::strtol(p, &end, 10);
    // The blank or newline after the last triple leaves strtol without digits, which is the normal
    // end of the list.
    if (end == p || *end != ':') break;
    p = end + 1;
    long midinr = std::strtol(p, &end, 10);
    if (end == p || *end != ',') break;
    p = end + 1;
    double pos = std::strtod(p, &end);
    if (end == p) break;
    p = end;
    // p is already behind the triple, so a bad entry is skipped and the next one still read. At
    // win 2048 positions up to 1024 pass.
    if (midinr < 0 || midinr > 127 || !(pos >= 0 && pos <= wa.half())) {
      report("bad assigned_freq entry %ld:%ld,%.1f in config file", frame, midinr, pos);
      continue;
    }
    if (frame < 0 || frame >= static_cast<long>(wa.results.size())) {
      report("array index=%ld (expected 0 - %d)", frame, static_cast<int>(wa.results.size()) - 1);
      continue;
    }
    // The checks above make the index valid and let midinr fit its byte. Marking the frame as
    // assigned also makes write_settings save it again.
    FrameResult& r = wa.results[frame];
    r.midinr = static_cast<uint8_t>(midinr);
    r.assigned_pos = static_cast<float>(pos);
    r.assigned = true;
  }
}

/*
 * Reads the command line into a WaveAnalysis and holds the number and FFT size checks that go with
 * it. parse_args takes the arguments in one pass from left to right, so a repeated option
 * overrides the earlier one, and it stops at the first error or at -h. What was stored before the
 * stop stays in wa. The wave file name and the display mode are settled only after the last
 * argument, so the fields built from them are set behind the loop.
 */
#include "tonescan/options.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int parse_int(const char* text) {
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // No digits were found, so abc gives 0, while 12abc gives 12.
  if (end == text) return 0;
  // Where long is wider than int, a plain cast would change the value; strtol itself already stops
  // at the limits of long.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool parse_float(const char* text, float& value) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text) v = 0;
  // The bound lies well inside the range of float, so the cast below cannot overflow. On false the
  // caller's value is untouched.
  if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
  value = static_cast<float>(v);
  return true;
}

bool is_fft_size(long n) { return n == 512 || n == 1024 || n == 2048 || n == 4096 || n == 8192; }

int fft_size_for(long value) {
  if (value < 500 || value > 8192) return 0;
  // The range check keeps the doubling within 512 to 8192: 500 gives 512, 600 gives 1024, 4097
  // gives 8192.
  int n = 512;
  while (n < value) n *= 2;
  return n;
}

void print_usage() {
  static const char* const lines[] = {
      "Tonescan - create Lirn scorefile from WAVE file (mono or stereo, 44.1 KHz)",
      "Usage:",
      "  tonescan [options...] <wave file>",
      "Options:",
      "  -h           : print usage info and exit",
      "  -nogui       : command-line interface",
      "  -db          : debug",
      "  -ch L|R      : if stereo, process only left or right channel",
      "  -win <nr>    : fft window = <nr> samples (between 512 and 8192, default: 2048)",
      "  -min <nr>    : midi number of lowest fundamental (default: 0)",
      "  -max <nr>    : midi number of highest harmonic (default: dependant on -win parameter)",
      "  -c <value>   : midi number for middle-C, default: 48.0",
      "  -th <value>  : threshold level for spectrum lines, default: 0.2",
      "  -dur <value> : modify samples/note-duration, default: 1.0",
      "  -es          : use each sample:",
      "                 samples/note-duration factor such that each valid sample yields 1 note unit",
      "  -signs hi|lo : preference for sharp or flat accidentals in output score file",
      "Output file:",
      "  fft.sco",
  };
  for (const char* l : lines) std::puts(l);
}

namespace {

std::string format(const char* fmt, long v) {
  char buf[100];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}

}  // namespace

ArgsResult parse_args(WaveAnalysis& wa, int argc, const char* const* argv, std::string& error) {
  auto fail = [&](std::string msg) {
    error = std::move(msg);
    return ArgsResult::error;
  };
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] != '-') {
      // With several file names the last one counts.
      wa.wave_file = a;
      continue;
    }
    std::string opt = a;
    // Options that take a value; the value is argv[i + 1].
    static const char* const with_value[] = {"-win", "-min", "-max", "-ch", "-c", "-th", "-dur", "-signs"};
    bool takes_value = false;
    for (const char* w : with_value) takes_value |= opt == w;
    // Stays null for options without a value, so a new branch that reads val needs its name in
    // with_value.
    const char* val = nullptr;
    if (takes_value) {
      if (i + 1 >= argc) return fail(opt + " parameter missing");
      // The next argument is taken whatever it looks like, so -c -5 reads -5 as the value.
      val = argv[++i];
    }
    if (opt == "-h") {
      print_usage();
      return ArgsResult::help;
    } else if (opt == "-gui") {
      return fail("option -gui is deprecated");
    } else if (opt == "-db") {
      wa.debug = true;
    } else if (opt == "-nogui") {
      wa.gui = false;
    } else if (opt == "-es") {
      wa.es = true;
    } else if (opt == "-win") {
      int v = parse_int(val);
      int n = fft_size_for(v);
      if (!n) return fail(format("-win option = %ld, expected 512 - 8192", v));
      wa.win = n;
    } else if (opt == "-min") {
      int v = parse_int(val);
      if (v < 0 || v > 100) return fail("-min value out-of-range");
      wa.min = v;
    } else if (opt == "-max") {
      int v = parse_int(val);
      if (v < 0 || v > 128) return fail("-max value out-of-range");
      wa.max = v;
    } else if (opt == "-ch") {
      if (val[0] != 'L' && val[0] != 'R') return fail("-ch must be L or R");
      wa.ch = val[0];
    } else if (opt == "-c") {
      if (!parse_float(val, wa.c)) return fail("bad -c value");
    } else if (opt == "-th") {
      float v = 0;
      // Parsed into a local first, so that wa.th changes only once the range is checked.
      if (!parse_float(val, v) || !(v >= 0.05f && v <= 1.0f)) return fail("bad -th value (expected 0.05 - 1.0)");
      wa.th = v;
    } else if (opt == "-dur") {
      float v = 0;
      if (!parse_float(val, v) || !(v >= 0.1f && v <= 100.0f)) return fail("bad -dur value");
      wa.dur = v;
    } else if (opt == "-signs") {
      if (std::strcmp(val, "hi") == 0) wa.signs = 1;
      else if (std::strcmp(val, "lo") == 0) wa.signs = 2;
      else return fail("bad -signs value");
    } else {
      return fail("Unexpected option " + opt + " (use -h for help)");
    }
  }
  if (wa.wave_file.empty()) return fail("no wave file (use -h for help)");
  wa.settings_file = wa.wave_file + ".tsq";
  // Settings-file values that override options given here are reported.
  wa.options_given = wa.gui && argc > 2;
  return ArgsResult::run;
}

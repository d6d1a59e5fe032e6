// notemod: writes a copy of a score file to nm.sco with its notes halved,
// doubled, copied unchanged or shifted by semitones.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "notemod/transform.h"
#include "score/input_file.h"
#include "score/msg.h"
#include "score/safe_file.h"

namespace {
const char* const out_name = "nm.sco";

void print_usage() {
  std::puts("Usage:");
  std::puts("  notemod <options> <score-file>");
  std::puts("Options:");
  std::puts("  -nmh : write file nm.sco, notes halved");
  std::puts("  -nmd : write file nm.sco, notes doubled");
  std::puts("  -nmq : write file nm.sco, notes quantitized, delays omitted");
  std::puts("  -nms <n> : write file nm.sco, notes shifted n semi-tones (accidentals will be flat's)");
  std::puts("  -hi  : with -nms, accidentals will be sharp's");
  std::puts("Modified score file written to nm.sco");
}

// Ends the program with status 1; the message goes to standard output through log_line.
[[noreturn]] void fail(const char* msg) {
  log_line("%s", msg);
  std::exit(1);
}

// The semitones after -nms: a whole number of -127..127 and nothing else.
bool parse_shift(const char* text, int& shift) {
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Refuses text without digits, trailing characters as in 12x, and values out of range; shift
  // then keeps its old value.
  if (end == text || *end || errno == ERANGE || v < -127 || v > 127) return false;
  shift = static_cast<int>(v);
  return true;
}

void route_messages(const char* text) { log_line("%s", text); }
}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported; it does not end the program.
  std::signal(SIGXFSZ, SIG_IGN);
  set_msg_sink(route_messages);
  NotemodOptions opt;
  const char* input = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "-h") == 0) {
      print_usage();
      return 1;
    }
    if (std::strncmp(arg, "-nm", 3) == 0) {
      char m = arg[3];
      if (m != 'h' && m != 'd' && m != 'q' && m != 's')
        fail("notemod: option should be -nmh, -nmd, -nmq or -nms <n>");
      opt.mode = m;
      if (m == 's') {
        if (i + 1 >= argc) fail("number after -nms missing");
        if (!parse_shift(argv[++i], opt.shift)) {
          print_usage();
          return 1;
        }
      }
    } else if (std::strcmp(arg, "-hi") == 0) {
      opt.signs_mode = 1;
    } else {
      input = arg;
    }
  }
  if (!input) fail("input file missing");
  if (!opt.mode) fail("what must be done?");
  if (std::strcmp(input, out_name) == 0 || same_file(input, out_name))
    fail("please rename input file nm.sco");

  FILE* in = open_input(input, "Input file %s could not be opened");
  if (!in) return 1;
  // nm.sco is written aside and put in place when complete, so that a full
  // disk keeps an earlier one.
  SafeFile out;
  if (!out.open(out_name)) {
    std::fclose(in);
    log_line("Output file nm.sco could not be opened: %s", out.reason());
    return 1;
  }
  bool ok = transform_score(in, out.stream(), opt);
  if (std::ferror(in)) {
    log_line("Input file %s could not be read", input);
    ok = false;
  }
  std::fclose(in);
  // The records copied before a bad one are kept.
  if (!out.commit()) {
    log_line("Output file nm.sco could not be written: %s", out.reason());
    return 1;
  }
  if (!ok) return 1;
  std::puts("Output file: nm.sco");
  return 0;
}

#include "notemod/transform.h"

#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "score/msg.h"
#include "score/pitch.h"
#include "score/scan.h"
#include "score/str.h"

void log_line(const char* fmt, ...) {
  char buf[msg_len];
  va_list ap;
  va_start(ap, fmt);
  format_msg(buf, fmt, ap);
  va_end(ap);
  std::puts(buf);
}

bool midinr_to_lnr(int midinr, int& line, int& sign, int signs_mode) {
  return midinr_to_lnr_int(midinr, line, sign, signs_mode == 1 ? 1 : 2);
}

namespace {
constexpr int name_max = 50;

// Words are separated by blanks, tabs, line ends (also CRLF), form feeds and
// vertical tabs.
constexpr const char* blanks = " \t\n\r\f\v";
bool is_blank(int c) { return c != 0 && c != EOF && std::strchr(blanks, c) != nullptr; }

// Reads up to the next character that is not a blank and leaves it unread.
int skip_blanks(FILE* in) {
  int c;
  while (is_blank(c = getc(in))) {
  }
  if (c != EOF) ungetc(c, in);
  return c;
}

bool fits_int(long long v) { return v >= INT_MIN && v <= INT_MAX; }

// Reads the quoted tune name that follows a header word, as " \"%50[^\"]".
bool read_name(FILE* in, char* name) {
  int c = skip_blanks(in);
  if (c != '"') return false;
  getc(in);  // the opening quote
  int n = 0;
  while (n < name_max && (c = getc(in)) != EOF && c != '"') name[n++] = static_cast<char>(c);
  name[n] = 0;
  if (n == 0) {
    if (c == '"') ungetc(c, in);
    return false;
  }
  if (c == EOF) return true;
  if (c != '"') getc(in);  // the 50 characters were read: consume one more
  return true;
}

bool copy_meter(const Str& word, FILE* out, char mode) {
  int meter;
  if (scan_fields(word.s, "%*um%d", &meter, 1).count != 1) {
    log_line("bad code: %s", word.s);
    return false;
  }
  long long m = mode == 'h' ? meter / 2 : mode == 'd' ? 2LL * meter : meter;
  if (!fits_int(m)) {
    log_line("bad code: %s", word.s);
    return false;
  }
  std::fprintf(out, "4m%lld", m);
  return true;
}

bool copy_header(const Str& word, FILE* in, FILE* out, char mode) {
  int v[4];  // meter, end, group, key
  if (scan_fields(word.s, "%*um%de%dg%dk%d", v, 4).count != 4) {
    log_line("bad code: %s", word.s);
    return false;
  }
  char name[name_max + 1];
  if (!read_name(in, name)) {
    log_line("missing text");
    return false;
  }
  long long end = v[1];
  if (mode == 'h') end /= 2;
  else if (mode == 'd') end *= 2;
  if (mode == 's') v[3] = 0;
  if (!fits_int(end)) {
    log_line("bad code: %s", word.s);
    return false;
  }
  std::fprintf(out, "\n7m%de%lldg%dk%d \"%s\" ", v[0], end, v[2], v[3], name);
  return true;
}

bool copy_note(const Str& word, FILE* out, const NotemodOptions& opt) {
  int v[11] = {};  // L N d i s c g, then p and D parts that are never written
  ScanResult r = scan_fields(word.s, "%*uL%dN%dd%di%ds%dc%dg%dp%d,%dD%d,%d", v, 11);
  if (r.count < 7 || r.overflow) {
    log_line("bad code: %s", word.s);
    return false;
  }
  long long line = v[0], col = v[1], dur = v[2], sign = v[3];
  const int flags = v[4];
  const bool sampled = flags & 2;
  switch (opt.mode) {
    case 'h':
      col /= 2;
      if (!sampled) {
        if (dur < 2) return true;  // dropped
        dur /= 2;
      }
      break;
    case 'd':
      col *= 2;
      if (!sampled) dur *= 2;
      break;
    case 'q':
      break;
    case 's':
      if (!sampled) {
        if (line < 0 || line >= sclin_max) return true;  // off the score: dropped
        long long nr = static_cast<long long>(lnr_to_midinr(v[0], v[3])) + opt.shift;
        int l, s;
        if (!fits_int(nr) || !midinr_to_lnr(static_cast<int>(nr), l, s, opt.signs_mode)) return true;
        line = l;
        sign = s;
      }
      break;
    default:
      log_line("transform: mode %c?", opt.mode);
      std::exit(1);
  }
  if (!fits_int(col) || !fits_int(dur)) {
    log_line("bad code: %s", word.s);
    return false;
  }
  std::fprintf(out, "2L%lldN%lldd%lldi%llds%dc%dg%d ", line, col, dur, sign, flags, v[5], v[6]);
  return true;
}
}  // namespace

bool transform_score(FILE* in, FILE* out, const NotemodOptions& opt) {
  Str word;
  for (;;) {
    skip_blanks(in);
    word.rword(in, blanks);
    if (word.empty() && word.sep == Str::eof) return true;
    // A word that begins with a NUL byte does not begin with a number.
    int code = word.empty() ? 0 : leading_int(word.s);
    bool ok;
    switch (code) {
      case 4: ok = copy_meter(word, out, opt.mode); break;
      case 7: ok = copy_header(word, in, out, opt.mode); break;
      case 2: ok = copy_note(word, out, opt); break;
      default:
        log_line("notemod: unknown opcode %d", code);
        ok = false;
    }
    if (!ok) return false;
  }
}

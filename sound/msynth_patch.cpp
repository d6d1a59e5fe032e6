/*
 * Reads and writes a synthesizer patch as text, one hex digit per widget. A table per text form
 * lists the widget indices in the order their digits appear, so one reader serves all the forms,
 * while the writer uses the first form alone. Indices run over 31 sliders, then five choices, then
 * three on/off boxes, and msynth_max gives the limit for each, which parsing applies to every
 * digit.
 */
#include "sound/msynth_patch.h"

#include <cstdio>
#include <cstring>

#include "score/intfuncs.h"
#include "score/msg.h"

namespace {

const unsigned char slider_max[msynth_sliders] = {8, 8,  6,  10, 8,  10, 9,  8,  15, 8, 9,
                                                  9, 8,  5,  5,  5,  10, 10, 10, 10, 2, 6,
                                                  10, 10, 10, 10, 8, 8,  15, 7,  8};
const unsigned char choice_max[5] = {2, 2, 4, 1, 2};

// The digits of a form, in text order: a widget index, or one of the marks.
constexpr int next_group = -1;  // a comma
constexpr int skip_two = -2;    // two characters that are skipped
constexpr int end_form = -3;

const int form_f5[] = {0,  31, 1,  2,  36, next_group, 3,  32, 4,  next_group, 5,  6,  7,
                       next_group, 8,  33, 9,  10, 11, 12, 37, next_group, 13, 14, 15,
                       next_group, 16, 17, 18, 19, 20, next_group, 21, next_group, 22, 23,
                       24, 25, 26, 27, next_group, 28, 29, 34, 35, 38, next_group, 30, end_form};
// Differs from form_f5 in having no digit for 36 and two skipped characters before 6. A widget
// absent from a table stays 0 unless parse fills it in.
const int form_f4[] = {0,  31, 1,  2,  next_group, 3,  32, 4,  next_group, 5,  skip_two, 6,
                       7,  next_group, 8,  33, 9,  10, 11, 12, 37, next_group, 13, 14, 15,
                       next_group, 16, 17, 18, 19, 20, next_group, 21, next_group, 22, 23,
                       24, 25, 26, 27, next_group, 28, 29, 34, 35, 38, next_group, 30, end_form};
const int form_f3[] = {0,  31, 1,  2,  next_group, 3,  32, 4,  6,  7,  next_group, 8,  33,
                       9,  10, 11, 12, 37, next_group, 13, 14, 15, next_group, 16, 17, 18,
                       19, 20, next_group, 21, next_group, 22, 23, 24, 25, 26, 27,
                       next_group, 28, 29, 34, 35, 38, next_group, 30, end_form};
const int form_f2[] = {0,  31, 1,  next_group, 3,  32, 4,  6,  7,  next_group, 8,  33, 9,
                       10, 11, 12, 37, next_group, 13, 14, 15, next_group, 16, 17, 18, 19,
                       20, next_group, 21, next_group, 22, 23, 24, 25, 26, 27, next_group,
                       28, 29, 34, 35, next_group, 30, end_form};

struct Form {
  const char* prefix;
  const int* digits;
};
// write_text takes its prefix from entry 0 and its digits from form_f5, so that pair must stay
// first.
const Form forms[] = {{"F5,", form_f5}, {"F4_", form_f4}, {"F3_", form_f3}, {"F2_", form_f2}};

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int count_hex(const char* s) {
  int n = 0;
  for (; *s; ++s) n += hex_value(*s) >= 0;
  return n;
}

// Reads the digits of a form; true when the whole text matched.
bool read_form(const int* form, const char* s, unsigned char* v) {
  for (const int* d = form; *d != end_form; ++d) {
    if (*d == next_group) {
      if (*s++ != ',') return false;
    } else if (*d == skip_two) {
      if (!s[0] || !s[1]) return false;
      s += 2;
    } else {
      // The terminator is no hex digit, so a short text fails here before s is read past its end.
      // A digit above the widget's limit is lowered, not refused: f for index 2 becomes 6.
      int x = hex_value(*s++);
      if (x < 0) return false;
      v[*d] = static_cast<unsigned char>(imin(x, msynth_max(*d)));
    }
  }
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
  return *s == 0;
}

}  // namespace

int msynth_max(int index) {
  if (index < 0 || index >= msynth_values) return 0;
  if (index < msynth_sliders) return slider_max[index];
  if (index < msynth_trigger) return choice_max[index - msynth_sliders];
  return 1;
}

bool MSynthPatch::parse(int col, const char* text) {
  // Scratch values, so a text that fails halfway leaves the patch as it was. They start at 0 for
  // the widgets a form lacks.
  unsigned char got[msynth_values] = {};
  for (const Form& f : forms) {
    size_t n = std::strlen(f.prefix);
    if (std::strncmp(text, f.prefix, n) != 0) continue;
    if (!read_form(f.digits, text + n, got)) break;
    // Values the older forms lack.
    if (f.digits != form_f5 && f.digits != form_f4) got[5] = got[3];
    std::memcpy(v, got, sizeof v);
    colour = col;
    return true;
  }
  // The digits behind a form's three-character prefix.
  const char* digits = text[0] == 'F' && text[1] && text[2] ? text + 3 : text;
  report("set msynth: %d values read (expected %d)", count_hex(digits), msynth_values);
  report("string: %s", text);
  return false;
}

bool MSynthPatch::write_text(char* buf, size_t size) const {
  // len counts on past a full buffer, as snprintf does, so the return value can tell truncation.
  // The text has 3 prefix characters, 39 digits and 9 commas, 51 in all, so 52 bytes are needed.
  size_t len = 0;
  auto put = [&](char c) {
    if (len + 1 < size) buf[len] = c;
    ++len;
  };
  for (const char* p = forms[0].prefix; *p; ++p) put(*p);
  for (const int* d = form_f5; *d != end_form; ++d) put(*d == next_group ? ',' : "0123456789abcdef"[v[*d] & 15]);
  if (size > 0) buf[len < size ? len : size - 1] = 0;
  return len < size;
}

bool MSynthPatch::write_line(char* buf, size_t size, const char* colour_name) const {
  int n = std::snprintf(buf, size, "set %s msynth:", colour_name);
  // Checked before size - n, which would wrap round to a huge size_t if the line did not fit.
  if (n < 0 || size_t(n) >= size) return false;
  return write_text(buf + n, size - size_t(n));
}

// The colour is left out: two colours with the same values compare equal.
bool MSynthPatch::operator==(const MSynthPatch& o) const {
  return std::memcmp(v, o.v, sizeof v) == 0;
}

MSynthPatch default_msynth_patch() {
  MSynthPatch p;
  p.parse(0, msynth_default_patch);
  return p;
}

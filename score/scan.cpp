/*
 * Parses decimal numbers out of text without silent overflow. Both entry points use read_number,
 * which flags values beyond int; scan_fields then stops and passes the flag on, while leading_int
 * clamps.
 */
#include "score/scan.h"

#include <cctype>
#include <climits>

namespace {
// Reads a number at *p; returns false when there are no digits.
bool read_number(const char*& p, bool allow_sign, long long& value, bool& overflow) {
  const char* q = p;
  bool neg = false;
  if (allow_sign && (*q == '-' || *q == '+')) neg = *q++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  long long v = 0;
  overflow = false;
  for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) {
    // Digits past this bound are still consumed, so p ends behind the whole number, and v keeps
    // its sign for the clamp in leading_int.
    if (v <= LLONG_MAX / 100) v = v * 10 + (*q - '0');
    else overflow = true;
  }
  value = neg ? -v : v;
  if (value > INT_MAX || value < INT_MIN) overflow = true;
  // p moves only on success; a lone sign stays unread.
  p = q;
  return true;
}
}  // namespace

ScanResult scan_fields(const char* text, const char* fmt, int* vals, int max_vals) {
  ScanResult res;
  const char* p = text;
  for (const char* f = fmt; *f; ++f) {
    if (*f == ' ') {
      while (std::isspace(static_cast<unsigned char>(*p))) ++p;
      continue;
    }
    if (*f != '%') {
      // At the end of text the NUL differs from any literal, so p cannot run past it. Format
      // "%d.%d" on "3,4" stops here with count 1.
      if (*p != *f) return res;
      ++p;
      continue;
    }
    ++f;
    bool store = true;
    if (*f == '*') {
      store = false;
      ++f;
    }
    bool is_signed = *f == 'd';
    if (*f != 'd' && *f != 'u') return res;  // unsupported directive
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    long long v;
    bool overflow;
    // %u, like sscanf, takes a sign too; the score codes never carry one.
    if (!read_number(p, true, v, overflow)) return res;
    // A negative value under %u, such as -5, is treated as an overflow.
    if (!is_signed && v < 0) overflow = true;
    if (overflow) {
      res.overflow = true;
      return res;
    }
    if (store) {
      if (res.count >= max_vals) return res;
      vals[res.count++] = static_cast<int>(v);
    }
  }
  return res;
}

// Leading blanks are not skipped: " 5" gives 0, while "3000000000" gives INT_MAX.
int leading_int(const char* text) {
  const char* p = text;
  long long v;
  bool overflow;
  if (!read_number(p, true, v, overflow)) return 0;
  if (v > INT_MAX || overflow) return v < 0 ? INT_MIN : INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

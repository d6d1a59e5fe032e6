/*
 * Formats numbers and strings into PostScript text and reads numbers back from text, without
 * consulting the C locale. ps_append and ps_format wrap their arguments in a va_list and hand it
 * to ps_vappend, which walks the format once and appends to the caller's string. Existing content
 * of that string is kept. The readers report failure by a count of 0, so a caller can advance by
 * the result.
 */
#include "engraver/ps_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

void pad_to(std::string& out, std::string_view s, int width, bool left) {
  int fill = width - static_cast<int>(s.size());
  if (fill > 0 && !left) out.append(static_cast<size_t>(fill), ' ');
  out.append(s);
  if (fill > 0 && left) out.append(static_cast<size_t>(fill), ' ');
}

void append_fixed(std::string& out, double v, int prec, int width, bool left) {
  if (!std::isfinite(v)) v = 0;
  // The largest double has 309 digits before the point, so a sign, the point and up to 89 decimals
  // fit. If the conversion fails, s is empty and just the padding is written.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec);
  std::string_view s(buf, r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0);
  // "-0.00" reads oddly in PostScript text; drop the sign of a zero.
  if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string_view::npos)
    s.remove_prefix(1);
  pad_to(out, s, width, left);
}

template <class T>
void append_int(std::string& out, T v, int width, bool left) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  pad_to(out, std::string_view(buf, static_cast<size_t>(r.ptr - buf)), width, left);
}

}  // namespace

void ps_vappend(std::string& out, const char* fmt, va_list ap) {
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') {
      out.push_back(*p);
      continue;
    }
    ++p;
    bool left = false;
    if (*p == '-') {
      left = true;
      ++p;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    // As in printf, no precision means 6 decimals, while a bare point means 0.
    int prec = 6;
    if (*p == '.') {
      ++p;
      prec = 0;
      while (*p >= '0' && *p <= '9') prec = prec * 10 + (*p++ - '0');
    }
    switch (*p) {
      case 'd': append_int(out, va_arg(ap, int), width, left); break;
      case 'u': append_int(out, va_arg(ap, unsigned), width, left); break;
      case 'c': out.push_back(static_cast<char>(va_arg(ap, int))); break;
      case 's': {
        const char* s = va_arg(ap, const char*);
        pad_to(out, s ? s : "", width, left);
        break;
      }
      case 'f': append_fixed(out, va_arg(ap, double), prec, width, left); break;
      case '%': out.push_back('%'); break;
      // A format ending inside a conversion must return here, or the loop's ++p would step past
      // the terminator.
      case '\0': return;
      // An unknown letter is copied and takes no argument, so later conversions still get their
      // own.
      default: out.push_back(*p); break;
    }
  }
}

void ps_append(std::string& out, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  ps_vappend(out, fmt, ap);
  va_end(ap);
}

std::string ps_format(const char* fmt, ...) {
  std::string s;
  va_list ap;
  va_start(ap, fmt);
  ps_vappend(s, fmt, ap);
  va_end(ap);
  return s;
}

size_t read_float(std::string_view text, double& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  const char* start = b;
  if (b < e && *b == '+') ++b;  // from_chars takes no plus sign
  auto r = std::from_chars(b, e, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    value = HUGE_VAL;
    // The number was matched although it does not fit, so its characters count as used. The count
    // runs from start and includes a plus sign.
    return static_cast<size_t>(r.ptr - start);
  }
  if (r.ec != std::errc()) return 0;
  return static_cast<size_t>(r.ptr - start);
}

size_t read_int(std::string_view text, int& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  const char* start = b;
  if (b < e && *b == '+') ++b;
  auto r = std::from_chars(b, e, value);
  // Unlike read_float, a number out of range counts as none, and value keeps what it held.
  if (r.ec != std::errc()) return 0;
  return static_cast<size_t>(r.ptr - start);
}

/*
 * Prepares text for the output file, either escaped for a PostScript string or blanked of control
 * bytes.
 */
#include "engraver/ps_string.h"

void append_ps_escaped(std::string& out, std::string_view text, size_t max_out) {
  size_t written = 0;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    char unit[5];
    size_t n = 0;
    if (c == '(' || c == ')' || c == '\\') {
      unit[n++] = '\\';
      unit[n++] = ch;
    } else if (c < 32 || c == 127) {
      unit[n++] = '\\';
      // Three octal digits, so a tab (9) becomes \011.
      unit[n++] = static_cast<char>('0' + (c >> 6));
      unit[n++] = static_cast<char>('0' + ((c >> 3) & 7));
      unit[n++] = static_cast<char>('0' + (c & 7));
    } else {
      unit[n++] = ch;
    }
    // A unit that does not fit is left out whole, so no escape is split.
    if (written + n > max_out) return;
    out.append(unit, n);
    written += n;
  }
}

std::string without_control_bytes(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return s;
}

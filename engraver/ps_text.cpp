/*
 * Turns user text with backslash escapes into PostScript string content and adds up its width.
 * to_ps_string takes one character or escape at a time; put_char adds the escaping PostScript
 * needs, and put checks the room and measures.
 */
#include "engraver/ps_text.h"

#include "engraver/char_tables.h"

namespace {

// The accent marks as written after a backslash, mapped to the mnemonics' own.
char mapped_mark(char c) {
  switch (c) {
    case '"': return ':';
    case '^': return '>';
    case '`': return '!';
    case '~': return '?';
    default: return c;
  }
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

float ps_char_width(int encoding, unsigned char c) { return char_width(encoding, c) / 1000.0f; }

void to_upper(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

float to_ps_string(std::string& out, std::string_view text, size_t size, int encoding) {
  if (size == 0) return 0;
  size_t room = size - 1;  // characters of output allowed
  size_t written = 0;
  float width = 0;
  // Appends one output unit (escape sequences are never split).
  auto put = [&](std::string_view unit, unsigned char measured) {
    // Refuses the whole unit, unwritten and unmeasured, and the false result ends the scan.
    if (written + unit.size() > room) return false;
    out.append(unit);
    written += unit.size();
    width += ps_char_width(encoding, measured);
    return true;
  };
  // The width is that of c itself, so a parenthesis written as two characters is measured as one.
  auto put_char = [&](unsigned char c) {
    if (c == '(' || c == ')' || c == '\\') {
      char u[2] = {'\\', static_cast<char>(c)};
      return put(std::string_view(u, 2), c);
    }
    if (c < 32 || c == 127) {
      char u[4] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                   static_cast<char>('0' + (c & 7))};
      return put(std::string_view(u, 4), c);
    }
    char u = static_cast<char>(c);
    return put(std::string_view(&u, 1), c);
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Braces are dropped from the output.
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (!put_char(c)) break;
      ++i;
      continue;
    }
    // A backslash.
    if (i + 1 >= text.size()) break;
    char n = text[i + 1];
    if (n == ' ') {
      if (!put_char(' ')) break;
      i += 2;
      continue;
    }
    if (n == '\\') {
      if (!put_char('\\')) break;
      i += 2;
      continue;
    }
    // A first digit up to 3 keeps the value within a byte: \351 is 3*64 + 5*8 + 1 = 233. The
    // escape is copied as it stands and measured as that character.
    if (n >= '0' && n <= '3' && i + 3 < text.size() && is_octal(text[i + 2]) &&
        is_octal(text[i + 3])) {
      unsigned char v = static_cast<unsigned char>((n - '0') * 64 + (text[i + 2] - '0') * 8 +
                                                   (text[i + 3] - '0'));
      if (!put(text.substr(i, 4), v)) break;
      i += 4;
      continue;
    }
    // An accent pair.
    char a = mapped_mark(n);
    char b = i + 2 < text.size() ? text[i + 2] : '\0';
    size_t used = 3;
    // These two need no following letter, so just two characters are consumed.
    if (n == 'O' || n == 'o') {
      b = '/';
      used = 2;
    } else if (n == 'c' && (b == 'c' || b == 'C')) {
      // The pair is looked up with the letter first and a comma as its mark.
      a = b;
      b = ',';
    } else {
      b = mapped_mark(b);
    }
    unsigned char hit = b ? char_of_mnemonic(encoding, a, b) : 0;
    if (hit) {
      if (!put_char(hit)) break;
      i += used;
    } else {
      // With no matching character, a is written alone and i stops before the next letter, which
      // is then read as ordinary text.
      if (!put_char(static_cast<unsigned char>(a))) break;
      i += 2;
    }
  }
  return width;
}

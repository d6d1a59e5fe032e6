/*
 * Reads words, names and numbers from a line by moving pos_ forward. The results are views into
 * the caller's text, which must outlive them. pos_ stays within the text, so the remaining length
 * can't wrap below zero, and a failed eat or number leaves it where it was.
 */
#include "engraver/text_scan.h"

bool TextScan::eat(std::string_view prefix, bool nocase) {
  if (text_.size() - pos_ < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text_[pos_ + i];
    char b = prefix[i];
    if (nocase ? ascii_lower(a) != ascii_lower(b) : a != b) return false;
  }
  pos_ += prefix.size();
  return true;
}

std::string_view TextScan::word() {
  skip_blanks();
  size_t start = pos_;
  while (!done() && !is_blank(text_[pos_])) ++pos_;
  return text_.substr(start, pos_ - start);
}

std::string_view TextScan::word_or_quoted(size_t max) {
  skip_blanks();
  std::string_view w;
  if (peek() == '"') {
    ++pos_;
    size_t start = pos_;
    while (!done() && text_[pos_] != '"') ++pos_;
    // An unclosed quote takes the rest of the text. The cut to max shortens only the result; the
    // cursor passes the whole text.
    w = text_.substr(start, pos_ - start);
    eat('"');
  } else {
    w = word();
  }
  return w.substr(0, max);
}

// Blanks are not skipped first, so a blank at the cursor gives an empty name.
std::string_view TextScan::name() {
  size_t start = pos_;
  while (!done() && (is_alpha(text_[pos_]) || is_digit(text_[pos_]) || text_[pos_] == '_')) ++pos_;
  return text_.substr(start, pos_ - start);
}

bool TextScan::number(int& value) {
  if (!is_digit(peek())) return false;
  long v = 0;
  int digits = 0;
  while (is_digit(peek())) {
    // Digits after the ninth are read but not added, so v can't overflow: "1234567890" gives
    // 999999999 with the cursor after the 0.
    if (digits < 9) v = v * 10 + (peek() - '0');
    ++digits;
    advance();
  }
  value = digits <= 9 ? static_cast<int>(v) : 999999999;
  return true;
}

std::string_view first_word(std::string_view text) { return TextScan(text).word(); }

bool has_word(std::string_view text, std::string_view word) {
  TextScan s(text);
  while (!s.done()) {
    std::string_view w = s.word();
    if (w == word) return true;
    // Blanks at the end of the text leave an empty last word.
    if (w.empty()) break;
  }
  return false;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

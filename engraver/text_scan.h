// A read cursor over one line of ABC or format text.
#pragma once

#include <cstddef>
#include <string_view>

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

class TextScan {
 public:
  explicit TextScan(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  void advance(size_t n = 1) { pos_ = pos_ + n < text_.size() ? pos_ + n : text_.size(); }
  size_t pos() const { return pos_; }
  void seek(size_t p) { pos_ = p < text_.size() ? p : text_.size(); }
  std::string_view rest() const { return text_.substr(pos_); }

  void skip_blanks() {
    while (!done() && is_blank(text_[pos_])) ++pos_;
  }
  bool eat(char c) {
    if (peek() != c || done()) return false;
    ++pos_;
    return true;
  }
  // Takes prefix (compared without case when nocase) when the text goes on with it.
  bool eat(std::string_view prefix, bool nocase = false);
  bool at_number() const {
    char c = peek();
    return is_digit(c) || ((c == '-' || c == '+' || c == '.') && is_digit(peek(1)));
  }
  // Up to the next blank (blanks before it skipped).
  std::string_view word();
  // A quoted text without its quotes, or a word; cut to max characters.
  std::string_view word_or_quoted(size_t max);
  // Letters, digits and '_'.
  std::string_view name();
  // Unsigned decimal number of at most 9 digits; false when none.
  bool number(int& value);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string_view first_word(std::string_view text);
// True when text holds word as a word of its own.
bool has_word(std::string_view text, std::string_view word);
std::string_view trim_blanks(std::string_view text);

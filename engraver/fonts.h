// Font registry: the fonts a document may select, in registration order, and
// the font choice of a format setting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Messages;

struct FontChoice {
  int index = 0;       // into the font registry
  float size = 0;      // points
  float width_factor = 1.0f;  // scales the Times-Roman width tables
};

constexpr int max_fonts = 20;
constexpr float max_font_size = 500;

// Width factor of a font name for the text measuring.
float font_width_factor(std::string_view name);

// A PostScript name: printable ASCII without blanks and delimiters.
bool is_ps_font_name(std::string_view name);

class FontRegistry {
 public:
  // Index of name, registering it when new. header_written: the document
  // header is out, so the font can no longer be defined in this file.
  int register_font(std::string_view name, bool header_written, Messages& msg);
  int size() const { return static_cast<int>(names_.size()); }
  const std::string& name(int i) const { return names_.at(static_cast<size_t>(i)); }
  bool used(int i) const { return i >= 0 && i < size() && used_[static_cast<size_t>(i)]; }
  void mark_used(int i) {
    if (i >= 0 && i < size()) used_[static_cast<size_t>(i)] = true;
  }

 private:
  std::vector<std::string> names_;
  std::vector<bool> used_;
};

// Sets the font choice to name (empty: keep the font) and size; marks it used
// while the header is not written.
void set_font_choice(FontChoice& font, FontRegistry& fonts, std::string_view name, float size,
                     bool header_written, Messages& msg);

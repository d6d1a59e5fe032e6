/*
 * Keeps the list of fonts a document may select and binds a font setting to an index in it, with
 * the width factor that goes with the name.
 */
#include "engraver/fonts.h"

#include <string>

#include "engraver/messages.h"

float font_width_factor(std::string_view name) {
  if (name == "Times-Bold") return 1.05f;
  if (name == "Helvetica-Bold") return 1.15f;
  if (name.find("Helvetica") != std::string_view::npos ||
      name.find("Palatino") != std::string_view::npos)
    return 1.1f;
  return 1.0f;
}

bool is_ps_font_name(std::string_view name) {
  if (name.empty() || name.size() > 80) return false;
  for (char c : name) {
    // Bytes above 126 are refused whether char is signed (then negative) or unsigned.
    if (c <= ' ' || c >= 127) return false;
    if (std::string_view("()<>[]{}/%").find(c) != std::string_view::npos) return false;
  }
  return true;
}

int FontRegistry::register_font(std::string_view name, bool header_written, Messages& msg) {
  for (int i = size() - 1; i >= 0; --i)
    if (names_[static_cast<size_t>(i)] == name) return i;
  if (size() >= max_fonts) {
    msg.say("Too many fonts");
    // With the registry full, the caller gets the first registered font instead.
    return 0;
  }
  if (header_written) msg.say("Cannot have a new font when the output file is opened");
  names_.emplace_back(name);
  used_.push_back(false);
  return size() - 1;
}

void set_font_choice(FontChoice& font, FontRegistry& fonts, std::string_view name, float size,
                     bool header_written, Messages& msg) {
  if (!name.empty()) font.index = fonts.register_font(name, header_written, msg);
  font.size = size;
  // The index may point past an empty registry, as an untouched choice has index 0; the factor is
  // then neutral.
  font.width_factor = font.index < fonts.size() ? font_width_factor(fonts.name(font.index)) : 1.0f;
  if (!header_written) fonts.mark_used(font.index);
}

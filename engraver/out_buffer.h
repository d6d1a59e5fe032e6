// The PostScript text of the music not yet written to the file: committed
// text, the line marks between pieces that may start a page, and the staff
// positions still to be filled in.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Room the layout keeps in view; past it the buffer is flushed early. The
// buffer itself grows as needed.
constexpr size_t BUFFSZ = 100000;
constexpr int BUFFLN = 100;  // line marks per flush

struct LineMark {
  size_t pos;  // committed bytes at the mark
  float y;     // buffer y at the mark
  float leftmargin;
  float scale;
};

class OutBuffer {
 public:
  // Width of the field a staff position is written into.
  static constexpr size_t staff_field_width = 12;

  void commit(std::string_view text) { text_.append(text); }
  std::string& text() { return text_; }
  const std::string& text() const { return text_; }
  size_t used() const { return text_.size(); }

  float y() const { return y_; }
  void lower(float h) { y_ -= h; }

  // False when BUFFLN marks are in use.
  bool mark(float leftmargin, float scale);
  const std::vector<LineMark>& marks() const { return marks_; }

  // Writes a field for the y of staff (plus offset), filled in by fix_staff_offsets.
  void staff_y_field(int staff, float offset);
  // Fills the fields written since the last mark; a staff outside staff_y stays 0.
  void fix_staff_offsets(std::span<const float> staff_y);

  void reset();

 private:
  struct StaffField {
    size_t pos;
    int staff;
    float offset;
  };
  std::string text_;
  std::vector<LineMark> marks_;
  std::vector<StaffField> fields_;
  float y_ = 0;
};

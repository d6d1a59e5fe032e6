/*
 * Holds growing PostScript text in which a staff position can be reserved as a blank field and
 * overwritten in place later. Overwriting keeps the length, so the byte positions held in marks_
 * and fields_ stay valid. A fill handles the fields from the last mark onward and then forgets
 * them.
 */
#include "engraver/out_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engraver/ps_format.h"

namespace {
// Keeps a position inside the field: 12 characters hold "-999999999.0".
constexpr double max_staff_y = 999999999.0;

void write_field(std::string& text, size_t pos, double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -max_staff_y, max_staff_y);
  // The width in the format must match staff_field_width, since the copy below takes that many
  // bytes from s.
  std::string s = ps_format("%12.1f", v);
  std::memcpy(text.data() + pos, s.data(), OutBuffer::staff_field_width);
}
}  // namespace

bool OutBuffer::mark(float leftmargin, float scale) {
  if (static_cast<int>(marks_.size()) >= BUFFLN) return false;
  marks_.push_back({text_.size(), y_, leftmargin, scale});
  return true;
}

void OutBuffer::staff_y_field(int staff, float offset) {
  size_t pos = text_.size();
  text_.append(staff_field_width, ' ');
  write_field(text_, pos, 0);
  fields_.push_back({pos, staff, offset});
}

void OutBuffer::fix_staff_offsets(std::span<const float> staff_y) {
  size_t from = marks_.empty() ? 0 : marks_.back().pos;
  for (const StaffField& f : fields_) {
    if (f.pos < from || f.staff < 0 || static_cast<size_t>(f.staff) >= staff_y.size()) continue;
    write_field(text_, f.pos, double{staff_y[static_cast<size_t>(f.staff)]} + f.offset);
  }
  std::erase_if(fields_, [from](const StaffField& f) { return f.pos >= from; });
}

void OutBuffer::reset() {
  text_.clear();
  marks_.clear();
  fields_.clear();
  y_ = 0;
}

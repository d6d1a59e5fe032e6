/*
 * Appends the PostScript of a music line's framework to a string: staff lines with names, bars,
 * clefs, key and time signatures, grace slurs, staff breaks and lyrics. The functions keep no
 * state between calls, so position and order of output are up to the caller. Those that span
 * several staves take a StaffSystem, whose staves are listed from top to bottom, while the others
 * take one staff's y. draw_staff_lines and draw_staff_break share draw_system_bar for the bar,
 * braces and brackets that join the staves.
 */
#include "engraver/draw_staves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engraver/internal_error.h"
#include "engraver/ps_format.h"
#include "engraver/ps_string.h"
#include "engraver/text_scan.h"

namespace {

constexpr float staff_height = 24;
constexpr int max_name_lines = 8;
constexpr float name_line_step = 18;
constexpr float sign_step = 5;
constexpr float sign_kind_gap = 3;
constexpr float wide_staff_break = 14.175f;
constexpr float hyphen_spacing = 40;
constexpr float max_hyphen_gap = 40000;

// Treble positions of the signs in the order they are added.
constexpr int sharp_pos[7] = {24, 15, 27, 18, 9, 21, 12};
constexpr int flat_pos[7] = {12, 21, 9, 18, 6, 15, 3};

// Positions of the standard order only come up from below the staff.
int raise_position(int pos) { return pos < -3 ? pos + 21 : pos; }

// Brings a position into -3 to 26 by steps of 21, which is seven diatonic steps of 3 and so keeps
// the note name: 27 becomes 6 and -4 becomes 17.
int wrap_position(int pos) {
  while (pos < -3) pos += 21;
  while (pos > 26) pos -= 21;
  return pos;
}

std::string bar_chars(int code) {
  std::string s;
  // The code packs up to eight characters, four bits each, the first in the highest bits used.
  // Leading zeros are skipped, so dots followed by thin gives ":|".
  for (int shift = 28; shift >= 0; shift -= 4) {
    int c = (code >> shift) & 0xf;
    if (c == 0 && s.empty()) continue;
    switch (c) {
      case bar_thin: s += '|'; break;
      case bar_open: s += '['; break;
      case bar_close: s += ']'; break;
      case bar_dots: s += ':'; break;
      default: break;
    }
  }
  return s;
}

// The characters a bar is drawn with.
std::string drawn_bar(const std::string& s) {
  // draw_bar draws brackets as thick lines, so repeat signs gain one here: "|:" becomes thick,
  // thin, dots. Strings not listed are drawn as they are.
  if (s == "|:") return "[|:";
  if (s == "]|") return "|";
  if (s == ":|" || s == "::|" || s == ":::|") return s + "]";
  if (s == "::") return ":][:";
  if (s == "|::") return "[|::";
  if (s == "|:::") return "[|:::";
  return s;
}

// One bar line piece per group of staves (a group ends at a staff whose bar
// lines stop below it, or at the last staff).
void bar_pieces(std::string& out, const StaffSystem& sys, float x, const char* name) {
  // top is the first staff of the current group. With staves at 0, -60 and -120 and a stop at the
  // second, the pieces are 84 high from -60 and 24 high from -120.
  size_t top = 0;
  for (size_t i = 0; i < sys.staves.size(); ++i) {
    bool last = i + 1 == sys.staves.size() || (sys.staves[i].flags & sf_bar_stop) != 0;
    if (!last) continue;
    float y = sys.staves[i].y;
    ps_append(out, "%.1f %.1f %.1f %s ", sys.staves[top].y + staff_height - y, x, y, name);
    top = i + 1;
  }
}

// Writes the signs from index from up to but not including to, and leaves x after the last one so
// that the caller can go on from there.
void write_signs(std::string& out, float& x, float staff_y, const int* pos, int from, int to,
                 int shift, const char* sign) {
  for (int i = from; i < to; ++i) {
    ps_append(out, "%.1f %.1f %s ", x, staff_y + static_cast<float>(raise_position(pos[i] + shift)),
              sign);
    x += sign_step;
  }
}

}  // namespace

void draw_system_bar(std::string& out, const StaffSystem& sys, float x) {
  const auto& st = sys.staves;
  if (st.empty()) return;
  ps_append(out, "%.1f %.1f %.1f bar\n", st.front().y - st.back().y + staff_height, x, st.back().y);
  for (size_t i = 0; i < st.size(); ++i) {
    float top = st[i].y + staff_height;
    // A brace joins exactly this staff and the next, so a start flag on the last staff draws
    // nothing.
    if ((st[i].flags & sf_brace_start) != 0 && i + 1 < st.size())
      ps_append(out, "%.1f %.1f %.1f brace\n", top - st[i + 1].y, x, top);
    if ((st[i].flags & sf_bracket_start) != 0) {
      // The bracket runs to the first staff with an end flag, which may be the starting staff
      // itself, or to the last staff if none has it.
      size_t end = i;
      while (end + 1 < st.size() && (st[end].flags & sf_bracket_end) == 0) ++end;
      ps_append(out, "%.1f %.1f %.1f bracket\n", top - st[end].y, x, top);
    }
  }
}

void draw_staff_lines(std::string& out, const StaffSystem& sys, std::span<const std::string> names,
                      float indent, float vocal_font_size, std::string_view font_selection) {
  const auto& st = sys.staves;
  if (indent > 0) {
    std::vector<std::vector<std::string_view>> slots(st.size());
    bool any = false;
    for (size_t i = 0; i < st.size() && i < names.size(); ++i) {
      // The name of a brace's lower staff joins the lines of the staff above it, and the limit of
      // eight lines then holds for both names together.
      size_t slot = (st[i].flags & sf_brace_end) != 0 && i > 0 ? i - 1 : i;
      std::string_view rest = names[i];
      while (!rest.empty() && slots[slot].size() < max_name_lines) {
        // The separator is the two characters backslash and n, not a newline, hence the step of 2
        // past it.
        size_t cut = rest.find("\\n");
        slots[slot].push_back(rest.substr(0, cut));
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 2);
        any = true;
      }
    }
    if (any) out += font_selection;
    for (size_t i = st.size(); i-- > 0;) {
      const auto& lines = slots[i];
      if (lines.empty()) continue;
      float base = st[i].y;
      if ((st[i].flags & sf_brace_start) != 0 && i + 1 < st.size())
        base = (st[i].y + st[i + 1].y) / 2;
      // Centres the block of lines on the staff's middle at 12, or midway between two braced
      // staves. With two lines the first goes 9 above that centre and the second 9 below, both
      // lowered by 0.3 of the font size for the baseline.
      float y = base + 12 + 9 * static_cast<float>(lines.size() - 1) - 0.3f * vocal_font_size;
      for (std::string_view line : lines) {
        std::string text;
        append_ps_escaped(text, line);
        ps_append(out, "%.1f %.1f M (%s) cshow\n", -indent / 2, y, text.c_str());
        y -= name_line_step;
      }
    }
  }
  for (size_t i = st.size(); i-- > 0;) ps_append(out, "%.1f 0 %.1f staff\n", sys.width, st[i].y);
  if (st.size() > 1) draw_system_bar(out, sys, 0);
}

void draw_bar(std::string& out, const StaffSystem& sys, float x, int code) {
  std::string s = bar_chars(code);
  // These bars have no visible form and leave the output untouched.
  if (s.empty() || s == "[" || s == "]" || s == "][") return;
  bool dashed = s == ":";
  std::string d = dashed ? "|" : drawn_bar(s);
  // x is the right edge, so the string is drawn from its end towards the left. For ":|" at x =
  // 100, drawn as ":|]", the thick line goes to 97, the thin one to 94 and the dots to 90.
  for (size_t i = d.size(); i-- > 0;) {
    char c = d[i];
    if (c == '|') {
      bar_pieces(out, sys, x, dashed ? "dabar" : "bar");
    } else if (c == '[' || c == ']') {
      x -= 3;
      bar_pieces(out, sys, x, "thbar");
    } else {
      x -= 2;
      // Dots are repeated on each staff, while the lines run through a whole group.
      for (const SystemStaff& staff : sys.staves) ps_append(out, "%.1f %.1f rdots ", x + 1, staff.y);
    }
    x -= 3;
  }
  out += '\n';
}

void draw_clef(std::string& out, float x, float staff_y, const ClefData& clef, bool small,
               Messages& msg) {
  if (clef.invisible) return;
  // Lines are 6 apart and each type subtracts its usual line, so treble on 2, C on 3 and bass on 4
  // stay at staff_y. The percussion clef ignores the line.
  float line = 6.0f * static_cast<float>(clef.line);
  float y = staff_y;
  char letter = 't';
  switch (clef.type) {
    case ClefType::treble: y += line - 12; break;
    case ClefType::c_clef: y += line - 18; letter = 'c'; break;
    case ClefType::bass: y += line - 24; letter = 'b'; break;
    case ClefType::perc: letter = 'p'; break;
    default:
      // An unknown type is reported and then drawn as a treble clef, so output goes on.
      internal_error(msg, "unknown clef type", false);
      y += line - 12;
      break;
  }
  ps_append(out, "%.1f %.1f %c%cclef\n", x, y, small ? 's' : ' ', letter);
  if (clef.octave != 0) ps_append(out, "%.1f %.1f oct%c\n", x, y, clef.octave < 0 ? 'l' : 'u');
}

void draw_time_signature(std::string& out, const StaffSystem& sys, float x, float left_width,
                         const MeterData& meter) {
  x = x - left_width + 3.5f;
  int n = std::clamp(meter.n_entries, 0, max_meter_entries);
  for (int i = 0; i < n; ++i) {
    const MeterEntry& e = meter.entries[i];
    // strnlen stops at the array's size, so an entry that fills it without a terminator is still
    // read within bounds.
    std::string_view top(e.top, strnlen(e.top, sizeof e.top));
    std::string_view bot(e.bot, strnlen(e.bot, sizeof e.bot));
    // A single space as top is just a gap of 6 between entries.
    if (top == " ") {
      x += 6;
      continue;
    }
    std::string ops;
    const char* proc = "stsig";
    size_t longest = std::max(top.size(), bot.size());
    if (!bot.empty()) {
      ops += '(';
      append_ps_escaped(ops, top.substr(0, 8));
      ops += ") (";
      append_ps_escaped(ops, bot.substr(0, 2));
      ops += ") ";
      proc = "tsig";
    } else if (top == "C") {
      proc = "csig";
    } else if (top == "C|") {
      proc = "ctsig";
    } else {
      ops += '(';
      append_ps_escaped(ops, top.substr(0, 8));
      ops += ") ";
    }
    // Each character of the longer row counts 7: for 12 over 8 the width is 14, the centre lies at
    // x + 7 and the next entry starts at x + 14.
    float width = 7.0f * static_cast<float>(longest);
    for (size_t s = sys.staves.size(); s-- > 0;)
      ps_append(out, "%s%.1f %.1f %s\n", ops.c_str(), x + width / 2, sys.staves[s].y, proc);
    x += width;
  }
}

int key_clef_shift(const ClefData& clef, bool sharps) {
  static constexpr int flat_shift[7] = {0, 6, -9, -3, 3, -12, -6};
  static constexpr int sharp_shift[7] = {0, -15, -9, -3, -18, -12, -6};
  int k = clef.line;
  if (clef.type == ClefType::bass) k += 2;
  else if (clef.type != ClefType::c_clef) k -= 2;
  k = ((k % 7) + 7) % 7;
  return sharps ? sharp_shift[k] : flat_shift[k];
}

void draw_key_signature(std::string& out, float x, float staff_y, const ClefData& clef,
                        const KeyData& old_key, const KeyData& new_key) {
  size_t start = out.size();
  int sharp_shift = key_clef_shift(clef, true);
  int flat_shift = key_clef_shift(clef, false);
  // An explicit list of accidentals takes precedence, and this branch writes no naturals for the
  // old key. Each sign is placed from its own pitch, and a change between sharp, flat and natural
  // signs adds a gap.
  if (new_key.n_acc > 0) {
    int n = std::min<int>(new_key.n_acc, max_key_accidentals);
    int last_kind = -1;
    for (int i = 0; i < n; ++i) {
      int acc = new_key.acc[i];
      bool flat = acc == acc_flat || acc == acc_dflat;
      const char* sign = flat ? "ft0" : acc == acc_natural ? "nt0" : "sh0";
      int kind = flat ? 1 : acc == acc_natural ? 2 : 0;
      if (last_kind >= 0 && kind != last_kind) x += sign_kind_gap;
      last_kind = kind;
      int pos = wrap_position(3 * new_key.acc_pitch[i] - 54 + (flat ? flat_shift : sharp_shift));
      ps_append(out, "%.1f %.1f %s ", x, staff_y + static_cast<float>(pos), sign);
      x += sign_step;
    }
  } else {
    int old_n = std::clamp<int>(std::abs(old_key.sharps), 0, 7);
    int new_n = std::clamp<int>(std::abs(new_key.sharps), 0, 7);
    bool old_sharp = old_key.sharps > 0;
    bool new_sharp = new_key.sharps > 0;
    const int* old_pos = old_sharp ? sharp_pos : flat_pos;
    int old_shift = old_sharp ? sharp_shift : flat_shift;
    if (old_n > 0) {
      // A change of kind, or to no signs, cancels the whole old key: three sharps to two flats
      // writes three naturals, a gap, then two flats.
      if (new_n == 0 || old_sharp != new_sharp) {
        write_signs(out, x, staff_y, old_pos, 0, old_n, old_shift, "nt0");
        // Signs are added in a fixed order, so going from three sharps to one cancels just indices
        // 1 and 2 before the remaining sharp is written.
        if (new_n > 0) x += sign_kind_gap;
      } else if (new_n < old_n) {
        write_signs(out, x, staff_y, old_pos, new_n, old_n, old_shift, "nt0");
        x += sign_kind_gap;
      }
    }
    write_signs(out, x, staff_y, new_sharp ? sharp_pos : flat_pos, 0, new_n,
                new_sharp ? sharp_shift : flat_shift, new_sharp ? "sh0" : "ft0");
  }
  if (out.size() > start) out += '\n';
}

// Builds one curve from the grace note (x0, y0) to the main note (x3, y3) and passes it to gsl as
// two control points, the end and the start. M and L are how far the first and second control
// points hang below the straight line between the ends.
void draw_grace_slur(std::string& out, const GraceSlurEnds& e, float staff_y) {
  float x0 = e.g_first ? e.g_x : e.g_x - 4;
  float y0 = e.g_first ? e.g_y_ref - 5 : e.g_y_ref - 4;
  float x3 = e.note_x - 1 - (e.note_stem_down ? 3.0f : 0.0f);
  float y3 = 0;
  float L = std::min(0.4f * (x3 - x0), 3.0f);
  float N = 0.2f;
  float M = L;
  // For a main note well below, the curve drops steeply and arrives flat. With y0 = 20 and y3 =
  // 10, M is 8 and L is 2, so the control points are at 12 and 10, and N = 0 puts the first one
  // right under the start.
  if (e.note_low_head_y + 7 < e.g_y_ref) {
    x0 = e.g_x - 1;
    y0 = e.g_y_ref - 4.5f;
    x3 = e.note_x - 5.5f;
    y3 = e.note_low_head_y + 1.5f;
    N = 0;
    L = 0.2f * (y0 - y3);
    M = 0.8f * (y0 - y3);
  } else {
    y3 = e.note_low_head_y - 5;
  }
  // For a main note far above, the end is held at 4 over the former start, so the slur doesn't
  // climb to the head. The old y0 has to be kept because it is replaced first.
  if (y3 > y0 + 4) {
    float former = y0;
    x0 = e.g_x + 2;
    y0 = e.g_y_ref - 4;
    y3 = former + 4;
  }
  ps_append(out, " %.1f %.1f %.1f %.1f", N * x3 + (1 - N) * x0, N * y3 + (1 - N) * y0 - M + staff_y,
            0.8f * x3 + 0.2f * x0, 0.8f * y3 + 0.2f * y0 - L + staff_y);
  ps_append(out, " %.1f %.1f %.1f %.1f gsl\n", x3, y3 + staff_y, x0, y0 + staff_y);
}

void draw_staff_break(std::string& out, const StaffSystem& sys, float x0, float x1, float width) {
  if (sys.staves.empty()) return;
  float bottom = sys.staves.back().y - 1;
  float top = sys.staves.front().y + staff_height + 2;
  // Paints a white box over the gap, so it must come after the staff lines it hides. The path uses
  // up width and height, leaving the saved gray on the stack for the last setgray to restore.
  ps_append(out,
            "currentgray 1.0 setgray %.1f %.1f %.1f %.1f M 2 copy 0 exch RL 0 RL 0 exch neg RL "
            "neg 0 RL fill setgray\n",
            x1 - x0, top - bottom, x0, bottom);
  if (sys.staves.size() > 1 && width > wide_staff_break) draw_system_bar(out, sys, x1);
}

void draw_hyphens(std::string& out, float end, float start, float y) {
  float g = start - end;
  // Written as a negation so that a NaN gap is refused along with zero and negative ones.
  if (!(g > 0) || !std::isfinite(g)) return;
  // A gap is never wider than a page; the cap keeps the cast defined.
  int k = static_cast<int>(std::min(g, max_hyphen_gap)) / static_cast<int>(hyphen_spacing) + 1;
  // The gap is cut into k equal slots with one hyphen near the middle of each: a gap of 100 gives
  // 100 / 40 + 1 = 3 slots of about 33.3.
  float step = g / static_cast<float>(k);
  float x = end + step / 2 - 1.5f;
  for (int i = 0; i < k; ++i, x += step) ps_append(out, "%.1f %.1f whf ", x, y);
}

void draw_lyric_line(std::string& out, std::span<const LyricItem> items, float y, float line_width,
                     const LyricMetrics& m) {
  // last_end is the right edge of the last syllable, from which a pending hyphen or extender is
  // drawn. Both wait until the next syllable, or the line's end, shows how far they reach; a
  // silence also ends an extender.
  float last_end = 0;
  bool hyphen = false;
  bool extender = false;
  float extender_last = 0;
  int font = -1;
  // The line starts 3 after the syllable and ends 3 past the last extender item's x.
  auto end_extender = [&](const char* tail) {
    ps_append(out, "%.1f %.1f %.1f wln%s", extender_last - last_end, last_end + 3, y, tail);
    extender = false;
  };
  for (const LyricItem& it : items) {
    switch (it.kind) {
      case LyricKind::extender:
        extender = true;
        extender_last = it.x;
        hyphen = false;
        continue;
      case LyricKind::hyphen_only:
        hyphen = true;
        continue;
      case LyricKind::silence:
        if (extender) end_extender(" ");
        continue;
      case LyricKind::syllable:
        break;
    }
    if (it.font != font) {
      ps_append(out, "%.1f F%d ", it.font_size, it.font);
      font = it.font;
    }
    float hang = 0;
    // The text starts left of the note by hang: a width of 30 with spaces of 5 gives 0.4 * 40 =
    // 16, and 20 is the most. Text that starts with a digit uses three digit widths instead.
    if (!it.text.empty() && is_digit(it.text[0]))
      hang = 3 * m.digit_width;
    else
      hang = std::min(0.4f * (it.width + 2 * m.space_width), 20.0f);
    float x = it.x - hang;
    // Hyphens and extender must be written before last_end moves on to this syllable's edge.
    if (hyphen) draw_hyphens(out, last_end, x, y);
    if (extender) end_extender(" ");
    std::string text;
    append_ps_escaped(text, it.text);
    ps_append(out, "%.1f %.1f M (%s) show ", x, y, text.c_str());
    last_end = x + it.width;
    hyphen = it.trailing_hyphen;
  }
  // A word that continues past the line gets its hyphens up to 10 before the right end.
  if (hyphen) draw_hyphens(out, last_end, line_width - 10, y);
  if (extender) end_extender("");
  out += '\n';
}

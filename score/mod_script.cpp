/*
 * Rewrites a script line by line so that its times follow columns inserted into or deleted from
 * the score. modify_script cuts the text into lines for mod_line, which copies commands and
 * comments and hands the options of set, add, take and take-nc to mod_times. There read_time turns
 * a time into a column, the column is shifted, and write_time puts it back as text. The helpers
 * share line, pos and w, so they must run in reading order, and w.sep, the delimiter last read,
 * decides what comes next.
 */
#include "score/mod_script.h"

#include <cstdio>
#include <cstring>

#include "score/msg.h"
#include "score/scan.h"
#include "score/score_hooks.h"
#include "score/script.h"

// A meter below 1 becomes 8, so the divisions by meter are defined. With from > to, the from - to
// - 1 columns between the two marks are deleted.
ModScript::ModScript(int from_, int to_, int meter_)
    : from(from_), to(to_), meter(meter_ >= 1 ? meter_ : 8), insert(from_ <= to_) {}

int ModScript::read_time() {
  word(" .,\n;#");
  // With meter 8, "3.2" gives 3 * 8 + 2 = column 26; write_time turns 26 back into "3.2" and 24
  // into "3".
  long long t = static_cast<long long>(leading_int(w.s)) * meter;
  if (w.sep == '.') {
    word(" ,\n;#");
    t += leading_int(w.s);
  }
  // The sum is made in long long and clamped, so that a huge number does not overflow the int.
  return t > (1 << 28) ? 1 << 28 : t < -(1 << 28) ? -(1 << 28) : static_cast<int>(t);
}

void ModScript::write_time(int t, std::string& out) const {
  char buf[32];
  if (t % meter == 0) std::snprintf(buf, sizeof buf, "%d", t / meter);
  else std::snprintf(buf, sizeof buf, "%d.%d", t / meter, t % meter);
  out += buf;
}

// The text from pos up to the first of stops (or the newline), which stays unread.
std::string ModScript::rest_of_line(const char* stops) {
  std::string s;
  while (pos < static_cast<int>(line.size()) && line[pos] != '\n' && !std::strchr(stops, line[pos]))
    s += line[pos++];
  return s;
}

bool ModScript::mod_times(bool copy_cmd, size_t cmd_start, std::string& out, bool& drop) {
  // A ';' does not end the command: the rest of the line is read as more of
  // its options, in the same mode. In a copy command, a ';' piece whose times
  // all went is left out, so no copy of it falls back to column 0.
  int times_in_cmd = 0, kept_in_cmd = 0;
  int times_in_piece = 0, kept_in_piece = 0;
  size_t piece_start = cmd_start;
  auto piece_gone = [&] { return copy_cmd && times_in_piece > 0 && kept_in_piece == 0; };
  drop = false;
  for (;;) {
    word(" :;\n#");
    if (w.cut) return false;
    if (w.sep == ':') {
      if (w == "time") {
        out += "time:";
        bool first = true;
        for (;;) {
          int t = read_time();
          if (w.cut) return false;
          bool keep = true;
          if (insert) {
            // Marks 8 and 15 insert 8 columns: time 7 stays and time 8 becomes 16.
            if (t >= from) t += to - from + 1;
          } else {
            if (score_hooks.debug) std::printf("tim=%d start=%d stop=%d\n", t, from, to);
            // Marks from = 16 and to = 7 delete columns 8 to 15: 16 becomes 8 and 7 stays. Column
            // 10 lies in the gap: a copy command loses that time, while a set command moves it to
            // 8, the first column after the cut.
            if (t >= from) t -= from - to - 1;
            else if (t > to) {
              if (copy_cmd) keep = false;
              else t = to + 1;
            }
          }
          ++times_in_piece;
          ++times_in_cmd;
          if (keep) {
            // Tests the times already written, so a dropped first time leaves no leading comma.
            if (!first) out += ',';
            write_time(t, out);
            first = false;
            ++kept_in_piece;
            ++kept_in_cmd;
          }
          if (w.sep != ',') break;
        }
      } else {
        out += w.s;
        out += ':';
        // The value runs to a blank, ';', the line's end or '#', commas included.
        word(" ;\n#");
        if (w.cut) return false;
        out += w.s;
      }
    } else {
      out += w.s;
    }
    if (w.sep == ' ' || w.sep == '\t') {
      out += ' ';
      continue;
    }
    if (w.sep != ';') break;  // the line's end, '#' or another delimiter ends the command
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (piece_gone()) out.resize(piece_start);
    else out += "; ";
    piece_start = out.size();
    times_in_piece = kept_in_piece = 0;
  }
  if (piece_gone()) {
    out.resize(piece_start);  // with the "; " that led to it
    while (out.size() > cmd_start && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // A command that names no time is kept; only a copy command whose times were all deleted is
  // dropped.
  drop = copy_cmd && times_in_cmd > 0 && kept_in_cmd == 0;
  return true;
}

bool ModScript::mod_line(const std::string& in, std::string& out) {
  // The newline is among the delimiters of the word scans and also stops rest_of_line, so they end
  // within the line.
  line = in + '\n';
  pos = 0;
  w.cmt = 0;
  w.sep = 0;
  out.clear();
  for (;;) {
    while (line[pos] == ' ' || line[pos] == '\t') ++pos;
    if (line[pos] == '#') {
      out += rest_of_line("");
      return true;
    }
    size_t cmd_start = out.size();
    word(" :;\n#");
    if (w.cut) return false;
    if (w.empty()) {
      if (w.sep == ';') continue;
      if (w.sep == ':') {  // an option with no command: nothing to keep it by
        report("modify script: unknown cmd '%s'", w.s);
        return false;
      }
      // A '#' goes on to the comment code below; any other delimiter here ends the line.
      if (w.sep != '#') return true;
    } else if (w == "put" || w == "in-par" || w == "out-par") {
      out += w.s;
      out += ' ';
      // Only a ';' or the line's end stops this copy, so a '#' stays part of the argument.
      out += rest_of_line(";");
      // The command's own delimiter follows.
      w.sep = line[pos] == ';' ? ';' : 0;
      if (line[pos] == ';') ++pos;
    } else if (w == "exit" || w == "extended-syntax") {
      out += w.s;
    } else if (w == "set" || w == "add" || w == "take" || w == "take-nc") {
      bool copy_cmd = w != "set";
      out += w.s;
      out += ' ';
      bool drop;
      if (!mod_times(copy_cmd, cmd_start, out, drop)) return false;
      if (drop) {
        out.resize(cmd_start);
        while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
      }
    } else {
      report("modify script: unknown cmd '%s'", w.s);
      return false;
    }
    char sep = w.sep;
    if (sep == '\n' || sep == 0) return true;
    if (sep == '#') {
      if (!out.empty()) out += ' ';
      out += '#';
      out += rest_of_line("");
      return true;
    }
    if (sep == ';') {
      if (!out.empty()) out += "; ";
      continue;
    }
    if (sep == ' ' || sep == '\t') {
      out += ' ';
      continue;
    }
    report("unexpected char (%c)", sep);
  }
}

bool modify_script(std::string& text, int from, int to, int meter) {
  if (to < 0) {
    report("mod times: no stop mark set");
    return false;
  }
  if (text.empty()) return true;
  ModScript ms(from, to, meter);
  std::string result, in, out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl;
    in.assign(text, at, end - at);
    // After a last line without a newline this exceeds text.size() and ends the loop.
    at = end + 1;
    if (in.size() >= static_cast<size_t>(script_line_max)) {
      report("modify_script: line > %d chars", script_line_max);
      return false;
    }
    bool ok = ms.mod_line(in, out);
    if (score_hooks.debug) std::printf("inl:[%s] outl:[%s]\n", in.c_str(), out.c_str());
    if (!ok) return false;
    // Trailing blanks of a dropped command go too.
    while (!out.empty() && out.back() == ' ') out.pop_back();
    result += out;
    // A line whose commands were all dropped still gets its newline, so the number of lines does
    // not change.
    result += '\n';
  }
  text = result;
  return true;
}

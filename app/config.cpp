/*
 * Reads the settings file into the global conf and collects messages for the caller instead of
 * printing them, or writes a default file when there is none. read_conf finds the path and opens
 * the file, and read_items then takes one key and one value at a time, storing each value as it
 * comes. Settings not reached or not accepted keep the value they had.
 */
#include "app/config.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "score/input_file.h"
#include "score/str.h"

Config conf;

// Must stay readable by read_items: an unknown key here, or a conf_version other than the string
// compared there, would stop the reading at that item on the next start.
const char* const default_conf_text =
    "# Configuration file for Lirn\n"
    "\n"
    "# Version of this configuration file\n"
    "conf_version = 1.7-A\n"
    "\n"
    "# Browser called for help menu\n"
    "help_browser = epiphany\n"
    "# help_browser = firefox\n"
    "\n"
    "# Nominal font size\n"
    "font_size = 10\n"
    "\n"
    "# MIDI keyboard input mode, choose 'jack' or 'dev'\n"
    "midi_mode = jack\n"
    "\n"
    "# MIDI device if midi_mode = dev\n"
    "midi_input = /dev/midi1\n"
    "\n"
    "# Audio output connection, choose 'jack' or 'alsa'\n"
    "output_port = jack\n"
    "\n"
    "# Output device if output_port = alsa, choose 'default' or e.g. 'hw:0,0'\n"
    "pcm_dev_name = default\n";

std::string conf_path() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.lirnrc";
}

namespace {

// Collects into the caller's array. Messages beyond room are dropped and not counted, so n is at
// most room and the caller can use it as the number of filled entries.
struct Messages {
  std::string* out;
  int room;
  int n = 0;
  void add(std::string m) {
    if (n < room) out[n++] = std::move(m);
  }
};

// Blanks and one optional '=' between a key and its value.
void skip_to_value(FILE* f, char sep) {
  // The key may have ended right at the '='. In "font_size = 10" it ended at the blank, so the
  // loop goes on to the '=' and swallows it. In "font_size 10" the '1' is put back, as it belongs
  // to the value.
  if (sep == '=') return;
  int c;
  while ((c = getc(f)) == ' ' || c == '\t') {
  }
  if (c != '=' && c != EOF) ungetc(c, f);
}

// O_EXCL: an existing file, even one we could not read, is never replaced.
bool write_default(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  const char* p = default_conf_text;
  size_t left = std::strlen(p);
  bool ok = true;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // A write may be interrupted or take only part of the text; the loop goes on from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  // A partial file would be taken for the user's own settings at the next start. O_EXCL ensures
  // that the file removed here is the one just created.
  if (!ok) ::unlink(path.c_str());
  return ok;
}

void read_items(FILE* f, Messages& msg) {
  Str key, val;
  key.cmt = val.cmt = '#';
  for (;;) {
    key.rword(f, " \t=\n");  // a newline ends a key too: no line breaks in messages
    if (key.empty()) {
      // An empty key ends the reading only at the end of the file; otherwise the next key is
      // tried.
      if (key.sep == Str::eof) return;
      continue;
    }
    skip_to_value(f, key.sep);
    val.rword(f, " \t\n");
    if (key == "conf_version") {
      // A wrong version ends the reading, but settings that stood above this line stay in force.
      if (val != "1.7-A") {
        msg.add("Warning: wrong version .lirnrc file (expected: conf_version = 1.7-A)");
        return;
      }
    } else if (key == "help_browser") {
      conf.help_browser = val.s;
    } else if (key == "midi_input") {
      conf.midi_input = val.s;
    } else if (key == "pcm_dev_name") {
      conf.pcm_dev_name = val.s;
    } else if (key == "font_size") {
      // Text that is no number gives 0 and so becomes 7; 20 becomes 12.
      conf.font_size = std::clamp(std::atoi(val.s), 7, 12);
    } else if (key == "output_port") {
      // A bad word only adds a warning: the former setting stays and the reading goes on, unlike
      // at an unknown key.
      if (val == "jack") conf.output_port = port_jack;
      else if (val == "alsa") conf.output_port = port_alsa;
      else msg.add("Warning: in .lirnrc: output_port must be 'jack' or 'alsa'");
    } else if (key == "midi_mode") {
      if (val == "dev") conf.midi_mode = midi_raw;
      else if (val == "jack") conf.midi_mode = midi_seq;
      else msg.add("Warning: in .lirnrc: midi_mode must be 'dev' or 'jack'");
    } else if (key == "ptr_adjust") {
      msg.add("Warning: obsolete in .lirnrc: ptr_adjust");
    } else {
      char buf[100];
      std::snprintf(buf, sizeof buf, "conf file .lirnrc: unexpected item '%s'", key.s);
      msg.add(buf);
      return;
    }
    // The last value may end without a newline; it has been stored by now.
    if (val.sep == Str::eof) return;
  }
}

}  // namespace

int read_conf(std::string* msgs, int room) {
  Messages msg{msgs, room};
  std::string path = conf_path();
  if (path.empty()) {
    msg.add("HOME not set: built-in settings, no .lirnrc");
    return msg.n;
  }
  InputOpen how;
  FILE* f = open_input_quiet(path.c_str(), &how);
  if (!f) {
    if (how == InputOpen::not_regular) {
      msg.add("conf file " + path + " is not a regular file: built-in settings");
    } else if (errno != ENOENT) {
      msg.add("conf file " + path + " not readable: built-in settings");
    } else if (write_default(path)) {
      // The new file is not read back in this run, so conf keeps its built-in values.
      msg.add("A default configuration file has been created:");
      msg.add(path);
    } else {
      msg.add("conf file " + path + " could not be created");
    }
    return msg.n;
  }
  read_items(f, msg);
  std::fclose(f);
  return msg.n;
}

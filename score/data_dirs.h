// Where lirn finds its shared data (the chords and scales, the synth patches,
// the samples, the manual): in share/ beside the folder of the running
// program, so that the build tree and every install prefix work, then under /usr.
#pragma once

#include <string>
#include <vector>

// The folders searched for a data file after the working one, in order:
// <folder of the program>/../share/lirn, then /usr/share/lirn (once when they
// are the same folder).
const std::vector<std::string>& shared_data_dirs();
// The first of them that exists, else /usr/share/lirn.
const std::string& shared_data_dir();
// The manual page: share/doc/lirn/lirn-man.html beside the program's folder
// when it is there, else /usr/share/doc/lirn/lirn-man.html.
const std::string& manual_page();
// Folders for a message: "a", "a or b", "a, b or c".
std::string dirs_text(const std::vector<std::string>& dirs);

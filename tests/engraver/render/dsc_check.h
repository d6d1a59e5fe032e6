// Test helper: the document structure of a PostScript file, checked.
#pragma once

#include <string>
#include <vector>

// Problems found in ps (none for a well-formed document): header comments,
// setup section, numbered pages each closed by a page trailer, trailer with
// the page count, balanced gsave/grestore per page, no stray bytes or
// non-finite numbers.
std::vector<std::string> dsc_problems(const std::string& ps);

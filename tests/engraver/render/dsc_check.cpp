/*
 * Walks a PostScript text line by line as a small state machine and gathers a message for each
 * structural rule it finds broken. The header runs up to %%EndComments; after that, the section
 * comments move the state between prolog, setup, page and trailer, and a comment met in the wrong
 * state is reported. Within pages, whole-word counts of the save and restore operators keep a
 * running depth. What can be judged only at the end, such as missing parts and the page count, is
 * checked after the loop.
 */
#include "tests/engraver/render/dsc_check.h"

#include <sstream>

namespace {

bool starts(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// Counts word as a whole PostScript token in line (outside strings, roughly).
int tokens(const std::string& line, const std::string& word) {
  int n = 0;
  for (size_t p = line.find(word); p != std::string::npos; p = line.find(word, p + 1)) {
    // The neighbours must be blanks, braces or a line end. This keeps "save" from being found
    // inside "gsave" and "restore" inside "grestore", which would count them twice in the depth.
    bool left = p == 0 || line[p - 1] == ' ' || line[p - 1] == '{' || line[p - 1] == '}';
    size_t e = p + word.size();
    bool right = e == line.size() || line[e] == ' ' || line[e] == '}' || line[e] == '{';
    if (left && right) ++n;
  }
  return n;
}

}  // namespace

std::vector<std::string> dsc_problems(const std::string& ps) {
  std::vector<std::string> bad;
  // Looks at the whole text, so it covers included documents too, unlike the checks in the loop.
  if (ps.find('\x01') != std::string::npos) bad.push_back("0x01 byte in the file");
  std::istringstream in(ps);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // Ends the check with this one problem. It also guarantees at least one line for lines.back()
  // below.
  if (lines.empty() || lines[0] != "%!PS-Adobe-3.0") return {"no %!PS-Adobe-3.0 first line"};

  enum Section { comments, prolog, setup, page, trailer } at = comments;
  bool title = false, creator = false, pages_atend = false, setup_seen = false;
  int page_no = 0, open_pages = 0, depth = 0, trailer_pages = -1;
  bool eof_last = lines.back() == "%%EOF";
  int embedded = 0;  // depth of included documents, whose comments are their own
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (starts(l, "%%BeginDocument")) ++embedded;
    // Included documents may nest, so a counter is needed rather than a flag. This closing line is
    // skipped as well, even when it brings the count back to 0.
    if (l == "%%EndDocument" && embedded > 0) {
      --embedded;
      continue;
    }
    if (embedded) continue;
    // The signed forms are listed separately because a minus sign is no word boundary for tokens:
    // "nan" is not found in "-nan".
    for (const char* w : {"nan", "inf", "-nan", "-inf"})
      if (tokens(l, w)) bad.push_back("non-finite number on line " + std::to_string(i + 1));
    // Without %%EndComments the state never leaves the header, and the document is then reported
    // as lacking its setup and trailer.
    if (at == comments) {
      if (starts(l, "%%Title: ")) title = true;
      if (l == "%%Creator: staffset") creator = true;
      if (l == "%%Pages: (atend)") pages_atend = true;
      if (l == "%%EndComments") at = prolog;
      continue;
    }
    if (l == "%%BeginSetup") {
      if (at != prolog || setup_seen) bad.push_back("misplaced %%BeginSetup");
      at = setup;
      setup_seen = true;
    } else if (l == "%%EndSetup") {
      if (at != setup) bad.push_back("%%EndSetup outside setup");
      // Back to prolog, from where %%Page: is accepted; setup_seen is what makes a second
      // %%BeginSetup an error.
      at = prolog;
    } else if (starts(l, "%%Page: ")) {
      if (at == setup || at == trailer) bad.push_back("%%Page: inside setup or trailer");
      if (open_pages) bad.push_back("page " + std::to_string(page_no) + " without %%PageTrailer");
      ++page_no;
      std::string n = std::to_string(page_no);
      // Both the label and the ordinal must equal the running count: the third page has to read
      // "%%Page: 3 3".
      if (l != "%%Page: " + n + " " + n) bad.push_back("page label '" + l + "'");
      open_pages = 1;
      depth = 0;
      at = page;
    } else if (l == "%%PageTrailer") {
      if (!open_pages) bad.push_back("%%PageTrailer outside a page");
      open_pages = 0;
    } else if (l == "%%Trailer") {
      if (open_pages) bad.push_back("last page without %%PageTrailer");
      at = trailer;
    } else if (at == trailer && starts(l, "%%Pages: ")) {
      // 9 is the length of "%%Pages: ". The initial -1 differs from any page count, so a trailer
      // without this line is reported too.
      trailer_pages = std::stoi(l.substr(9));
    }
    if (at == page) {
      // Counts are netted per line, so a gsave and grestore on one line leave the depth as it was.
      // The balance is checked at a line that is exactly "showpage", and the depth restarts at 0
      // with each page.
      depth += tokens(l, "gsave") + tokens(l, "save") - tokens(l, "grestore") - tokens(l, "restore");
      if (depth < 0) bad.push_back("grestore without gsave on line " + std::to_string(i + 1));
      if (l == "showpage" && depth != 0) bad.push_back("unbalanced gsave on page " + std::to_string(page_no));
    }
  }
  if (!title) bad.push_back("no %%Title:");
  if (!creator) bad.push_back("no %%Creator: staffset");
  if (!pages_atend) bad.push_back("no %%Pages: (atend)");
  if (!setup_seen) bad.push_back("no setup section");
  if (at != trailer) bad.push_back("no %%Trailer");
  if (trailer_pages != page_no)
    bad.push_back("trailer counts " + std::to_string(trailer_pages) + " pages, file has " +
                  std::to_string(page_no));
  if (!eof_last) bad.push_back("%%EOF is not the last line");
  return bad;
}

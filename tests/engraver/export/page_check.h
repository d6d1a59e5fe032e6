// Test helper: a PostScript file of sheet music as Ghostscript and a reader
// of its text see it, page by page.
#pragma once

#include <string>
#include <vector>

struct InkBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct SheetPages {
  std::vector<std::string> structure;  // of the document structure, nan and inf included
  bool gs = false;                     // Ghostscript is installed
  int png_status = -1;                 // the PNG rendering's exit status
  std::string png_err;                 // and what it wrote to stderr
  std::vector<std::string> pngs;       // page files written
  std::vector<InkBox> ink;             // per page, from the bbox device
  std::vector<int> stack_left;         // pages (from 1) that left operands on the stack
  std::vector<int> staves;             // staff line sets drawn on each page, from the text
};

// Checks ps and renders its pages at 100 dpi on letter paper (the format's
// default page) as png_dir/<stem>-<page>.png.
SheetPages check_pages(const std::string& ps, const std::string& png_dir, const std::string& stem);

// Problems of the pages: bad structure, a failed or noisy rendering, ink
// outside the margins of the default format, operands left on the stack.
// Empty when the sheet renders cleanly.
std::vector<std::string> page_faults(const SheetPages& p);

#include "engraver/prologue.h"

#include <string>

#include "engraver/ps_format.h"

void write_encoding_vector(std::string& out, int encoding) {
  // Until the vectors of the other ISO parts are written out, they share Latin-1.
  if (encoding >= 1 && encoding <= 6)
    ps_append(out, "/ISOLatin%dEncoding ISOLatin1Encoding def\n", encoding);
}

void write_mkfontext(std::string& out, int encoding) {
  ps_append(out,
            "/mkfontext{findfont dup length dict begin\n"
            " {1 index /FID ne {def} {pop pop} ifelse} forall\n"
            " /Encoding ISOLatin%dEncoding def currentdict end definefont pop}!\n",
            encoding == 0 ? 1 : encoding);
}

void write_font_definition(std::string& out, std::string_view name, int index) {
  std::string n(name);
  if (name == "Symbol") {
    ps_append(out, "/F%d{dup 0.8 mul /fh exch def /%s exch selectfont}!\n", index, n.c_str());
    return;
  }
  ps_append(out, "/%s-ISO /%s mkfontext\n", n.c_str(), n.c_str());
  ps_append(out, "/F%d{dup 0.8 mul /fh exch def /%s-ISO exch selectfont}!\n", index, n.c_str());
}

void write_procedures(std::string& out) {
  out +=
      "/xymove{2 copy /y exch def /x exch def M}!\n"
      "/cshow{dup stringwidth pop 2 div neg 0 RM show}!\n"
      "/lshow{dup stringwidth pop neg 0 RM show}!\n";
}

/*
 * Appends the PostScript prologue text for fonts and note stems to a string, and maps character
 * codes to glyph names. glyph_name and write_encoding_vector read the same name tables, so a code
 * looked up here and one shown through the written vector give the same glyph for encodings 1 to
 * 6. The output is read from top to bottom by the interpreter: the text of write_short_definitions
 * has to come first, because the later definitions end in its "!" operator. The encoding vector
 * and mkfontext must likewise stand before the font definitions that run them.
 */
#include "engraver/prologue.h"

#include <string>

#include "engraver/prologue_text.h"
#include "engraver/ps_format.h"

namespace {

// Glyph names of the lower half, 32 to 126.
const char* const ascii_names =
    "space exclam quotedbl numbersign dollar percent ampersand quoteright parenleft "
    "parenright asterisk plus comma hyphen period slash zero one two three four five six "
    "seven eight nine colon semicolon less equal greater question at A B C D E F G H I J K L "
    "M N O P Q R S T U V W X Y Z bracketleft backslash bracketright asciicircum underscore "
    "quoteleft a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright "
    "asciitilde";

// 144 to 159.
const char* const accent_names =
    "dotlessi grave acute circumflex tilde macron breve dotaccent dieresis .notdef ring "
    "cedilla .notdef hungarumlaut ogonek caron";

// Upper halves, 160 to 255, of ISO 8859-1, -2, -3 (unassigned as -1), -4, -9
// and of the Nordic set.
const char* const upper_halves[6] = {
    "space exclamdown cent sterling currency yen brokenbar section dieresis copyright "
    "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus "
    "twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior "
    "ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave "
    "Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
    "Edieresis Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex "
    "Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn "
    "germandbls agrave aacute acircumflex atilde adieresis aring ae ccedilla egrave "
    "eacute ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve "
    "oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex "
    "udieresis yacute thorn ydieresis ",
    "space Aogonek breve Lslash currency Lcaron Sacute section dieresis Scaron Scedilla "
    "Tcaron Zacute hyphen Zcaron Zdotaccent degree aogonek ogonek lslash acute lcaron "
    "sacute caron cedilla scaron scedilla tcaron zacute hungarumlaut zcaron zdotaccent "
    "Racute Aacute Acircumflex Abreve Adieresis Lacute Cacute Ccedilla Ccaron Eacute "
    "Eogonek Edieresis Ecaron Iacute Icircumflex Dcaron Dcroat Nacute Ncaron Oacute "
    "Ocircumflex Ohungarumlaut Odieresis multiply Rcaron Uring Uacute Uhungarumlaut "
    "Udieresis Yacute Tcedilla germandbls racute aacute acircumflex abreve adieresis "
    "lacute cacute ccedilla ccaron eacute eogonek edieresis ecaron iacute icircumflex "
    "dcaron dcroat nacute ncaron oacute ocircumflex ohungarumlaut odieresis divide "
    "rcaron uring uacute uhungarumlaut udieresis yacute tcedilla dotaccent ",
    "space Hbar breve sterling currency yen Hcircumflex section dieresis Idotaccent "
    "Scedilla Gbreve Jcircumflex hyphen registered Zdotaccent degree hbar twosuperior "
    "threesuperior acute mu hcircumflex periodcentered cedilla dotlessi scedilla gbreve "
    "jcircumflex onehalf threequarters zdotaccent Agrave Aacute Acircumflex Atilde "
    "Adieresis Cdotaccent Ccircumflex Ccedilla Egrave Eacute Ecircumflex Edieresis "
    "Igrave Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Gdotaccent "
    "Odieresis multiply Gcircumflex Ugrave Uacute Ucircumflex Udieresis Ubreve "
    "Scircumflex germandbls agrave aacute acircumflex atilde adieresis cdotaccent "
    "ccircumflex ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex "
    "idieresis eth ntilde ograve oacute ocircumflex gdotaccent odieresis divide "
    "gcircumflex ugrave uacute ucircumflex udieresis ubreve scircumflex dotaccent ",
    "space Aogonek kgreenlandic Rcedilla currency Itilde Lcedilla section dieresis "
    "Scaron Emacron Gcedilla Tbar hyphen Zcaron macron degree aogonek ogonek rcedilla "
    "acute itilde lcedilla caron cedilla scaron emacron gcedilla tbar Eng zcaron eng "
    "Amacron Aacute Acircumflex Atilde Adieresis Aring AE Iogonek Ccaron Eacute Eogonek "
    "Edieresis Edotaccent Iacute Icircumflex Imacron Dcroat Ncedilla Omacron Kcedilla "
    "Ocircumflex Otilde Odieresis multiply Oslash Uogonek Uacute Ucircumflex Udieresis "
    "Utilde Umacron germandbls amacron aacute acircumflex atilde adieresis aring ae "
    "iogonek ccaron eacute eogonek edieresis edotaccent iacute icircumflex imacron "
    "dcroat ncedilla omacron kcedilla ocircumflex otilde odieresis divide oslash uogonek "
    "uacute ucircumflex udieresis utilde umacron dotaccent ",
    "space exclamdown cent sterling currency yen brokenbar section dieresis copyright "
    "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus "
    "twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior "
    "ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave "
    "Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex "
    "Edieresis Igrave Iacute Icircumflex Idieresis Gbreve Ntilde Ograve Oacute "
    "Ocircumflex Otilde Odieresis multiply Oslash Ugrave Uacute Ucircumflex Udieresis "
    "Idotaccent Scedilla germandbls agrave aacute acircumflex atilde adieresis aring ae "
    "ccedilla egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
    "gbreve ntilde ograve oacute ocircumflex otilde odieresis divide oslash ugrave "
    "uacute ucircumflex udieresis dotlessi scedilla ydieresis ",
    "space Aogonek Emacron Gcedilla Imacron Itilde Kcedilla Lcedilla acute Rcedilla Scaron "
    "Tbar Zcaron hyphen kra Eng dbar aogonek emacron gcedilla imacron itilde kcedilla "
    "lcedilla nacute rcedilla scaron tbar zcaron section germandbls eng Amacron Aacute "
    "Acircumflex Atilde Adieresis Aring AE Iogonek Ccaron Eacute Eogonek Edieresis "
    "Edotaccent Iacute Icircumflex Idieresis Dbar Ncedilla Omacron Oacute Ocircumflex "
    "Otilde Odieresis Utilde Oslash Uogonek Uacute Ucircumflex Udieresis Yacute Thorn "
    "Umacron amacron aacute acircumflex atilde adieresis aring ae iogonek ccaron eacute "
    "eogonek edieresis edotaccent iacute icircumflex idieresis eth ncedilla omacron oacute "
    "ocircumflex otilde odieresis utilde oslash uogonek uacute ucircumflex udieresis yacute "
    "thorn umacron",
};

// The n-th blank-separated name of names, empty when there are fewer.
std::string_view nth_name(const char* names, int n) {
  // The views returned point into string literals, so they stay valid for the whole run.
  std::string_view all(names);
  size_t pos = 0;
  for (;;) {
    while (pos < all.size() && all[pos] == ' ') ++pos;
    // Some tables end in a blank, so the end is tested after skipping blanks; otherwise an empty
    // name would count as one more entry.
    if (pos >= all.size()) return {};
    size_t end = all.find(' ', pos);
    if (end == std::string_view::npos) end = all.size();
    // n counts down once per name passed, so 0 gives the first name.
    if (n-- == 0) return all.substr(pos, end - pos);
    pos = end;
  }
}

// Breaks the line after each eighth entry. A count that is not a multiple of 8 leaves the last
// line open, and the caller has to end it.
void append_notdef(std::string& out, int n) {
  for (int i = 0; i < n; ++i) out += i % 8 == 7 ? "/.notdef\n" : "/.notdef ";
}

// Writes the blank-separated names as PostScript names, about 8 to a line.
void append_names(std::string& out, const char* names) {
  // Counts all names written, not those on the current line; the remainder by 8 decides where a
  // line ends.
  int on_line = 0;
  for (const char* p = names; *p;) {
    while (*p == ' ') ++p;
    // Stops on trailing blanks. Without this a lone "/" would be written, which PostScript reads
    // as an empty name and so as an extra array element.
    if (!*p) break;
    const char* e = p;
    while (*e && *e != ' ') ++e;
    out += '/';
    out.append(p, static_cast<size_t>(e - p));
    out += ++on_line % 8 == 0 ? '\n' : ' ';
    p = e;
  }
  // Closes a partly filled line only; after a multiple of 8 names the newline is already there.
  if (on_line % 8 != 0) out += '\n';
}

}  // namespace

// Codes outside the three ranges, such as 127 to 143 or a negative value from a signed char, give
// ".notdef", so callers should pass bytes as unsigned values.
std::string_view glyph_name(int encoding, int c) {
  if (c >= 32 && c <= 126) return nth_name(ascii_names, c - 32);
  if (c >= 144 && c <= 159) return nth_name(accent_names, c - 144);
  if (c >= 160 && c <= 255) {
    // An encoding outside 1 to 6, 0 included, is read as 1, which keeps the table index in range.
    int e = encoding >= 1 && encoding <= 6 ? encoding : 1;
    // For example, encoding 2 and code 163 take entry 3 of the second table, counted from 0:
    // "Lslash".
    return nth_name(upper_halves[e - 1], c - 160);
  }
  return ".notdef";
}

void write_short_definitions(std::string& out) {
  // "!" is defined with a plain "bind def" since it cannot use itself yet. The load lines store
  // the operator itself under the short name, which saves a procedure call at each use.
  out +=
      "/!{bind def}bind def\n"
      "/bdef{bind def}!\n"
      "/T/translate load def\n"
      "/M/moveto load def\n"
      "/RM/rmoveto load def\n"
      "/RL/rlineto load def\n"
      "/RC/rcurveto load def\n"
      "/dlw{0.7 setlinewidth}!\n";
}

// An element's position in the array is its character code, so the pieces must follow in code
// order and fill 256 places: 32 + 95 + 17 + 16 + 96.
void write_encoding_vector(std::string& out, int encoding) {
  // Nothing is written for encoding 0. write_mkfontext then refers to ISOLatin1Encoding, a name
  // that PostScript Level 2 interpreters define themselves.
  if (encoding < 1 || encoding > 6) return;
  ps_append(out, "/ISOLatin%dEncoding [\n", encoding);
  append_notdef(out, 32);
  append_names(out, ascii_names);
  // Fills codes 127 to 143. As 17 is not a multiple of 8, the line is still open and the next
  // statement ends it.
  append_notdef(out, 17);
  out += '\n';
  append_names(out, accent_names);
  append_names(out, upper_halves[encoding - 1]);
  out += "] def\n";
}

// The PostScript procedure takes a new and an existing font name. It copies the font's dictionary
// without FID, which belongs to the original font, replaces Encoding and registers the copy under
// the new name.
void write_mkfontext(std::string& out, int encoding) {
  ps_append(out,
            "/mkfontext{findfont dup length dict begin\n"
            " {1 index /FID ne {def} {pop pop} ifelse} forall\n"
            " /Encoding ISOLatin%dEncoding def currentdict end definefont pop}!\n",
            encoding == 0 ? 1 : encoding);
}

// Defines F followed by index, which takes a size, sets fh to 0.8 of it and selects the font: "20
// F3" sets fh to 16.
void write_font_definition(std::string& out, std::string_view name, int index) {
  // A string_view need not end in a null character, which %s relies on, hence the copy.
  std::string n(name);
  // Symbol has its own encoding and glyph set, so it is selected directly; the Latin vectors name
  // letters that it does not contain.
  if (name == "Symbol") {
    ps_append(out, "/F%d{dup 0.8 mul /fh exch def /%s exch selectfont}!\n", index, n.c_str());
    return;
  }
  // This line runs mkfontext as soon as it is read, so that procedure and the encoding it names
  // must already be defined.
  ps_append(out, "/%s-ISO /%s mkfontext\n", n.c_str(), n.c_str());
  ps_append(out, "/F%d{dup 0.8 mul /fh exch def /%s-ISO exch selectfont}!\n", index, n.c_str());
}

void write_procedures(std::string& out) {
  // Appended directly instead of through ps_append, so a percent sign in this text is not taken as
  // a format.
  out += prologue_text;
  // Stems start beside the head centre; len is the stem length from the head.
  constexpr float stem_dx = 3.5f, stem_dy = 1.0f, grace_dx = 2.0f;
  // Flag spacing along the stem, for straight and curved flags. Example for sfs with n = 2 and len
  // = -20: the stem ends at y - 20 and the flags sit at y - 20 and y - 16.8.
  constexpr float flag_gap = 3.2f, curved_gap = 4.6f;
  // The start is raised by stem_dy and the line shortened by as much, so the tip stays at y + len:
  // for len 20 it runs from y + 1 to y + 20.
  ps_append(out, "/su{dlw x y M %.1f %.1f RM %.1f sub 0 exch RL stroke}!\n", stem_dx, stem_dy,
            stem_dy);
  // The same balance downwards: from y - 1 to y - len.
  ps_append(out, "/sd{dlw x y M %.1f %.1f RM neg %.1f add 0 exch RL stroke}!\n", -stem_dx,
            -stem_dy, stem_dy);
  // n len: the stem, then n flags from its end, each curved_gap nearer the head.
  ps_append(out,
            "/sfu{dlw x y M %.1f %.1f RM %.1f sub 0 exch RL currentpoint stroke 3 -1 roll"
            "{2 copy M cflagd %.1f sub}repeat pop pop}!\n",
            stem_dx, stem_dy, stem_dy, curved_gap);
  // currentpoint is taken before stroke, since stroke clears the path and the current point with
  // it. The roll then brings n to the top as the repeat count, leaving the stem end below it for
  // the flags. Here the step is added, as the head lies above the end of a down stem.
  ps_append(out,
            "/sfd{dlw x y M %.1f %.1f RM neg %.1f add 0 exch RL currentpoint stroke 3 -1 roll"
            "{2 copy M cflagu %.1f add}repeat pop pop}!\n",
            -stem_dx, -stem_dy, stem_dy, curved_gap);
  // Straight flags; a negative len is a down stem.
  ps_append(out,
            "/sfs{dup 0 lt{neg dup sd -1 x %.1f add}{dup su 1 x %.1f add}ifelse"
            " 2 index 2 index mul y add 4 -1 roll pop 4 -1 roll"
            "{2 copy M 2 index sflag 2 index %.1f mul sub}repeat pop pop pop}!\n",
            -stem_dx, stem_dx, flag_gap);
  // Grace stems are thinner, and start level with y, so len needs no correction here.
  ps_append(out, "/gu{0.5 setlinewidth x y M %.1f 0 RM 0 exch RL stroke}!\n", grace_dx);
  ps_append(out, "/gd{0.5 setlinewidth x y M %.1f 0 RM 0 exch neg RL stroke}!\n", -grace_dx);
  // Each flag is drawn at 0.6 size with the origin moved to its place on the stem. gsave and
  // grestore undo the move and scale between flags but leave the operand stack alone, so the
  // running position survives. The step shrinks by the same factor and is printed with one
  // decimal, as 2.8.
  ps_append(out,
            "/sgu{0.5 setlinewidth x y M %.1f 0 RM 0 exch RL currentpoint stroke 3 -1 roll"
            "{2 copy gsave T 0.6 dup scale 0 0 M cflagd grestore %.1f sub}repeat pop pop}!\n",
            grace_dx, curved_gap * 0.6f);
  ps_append(out,
            "/sgd{0.5 setlinewidth x y M %.1f 0 RM 0 exch neg RL currentpoint stroke 3 -1 roll"
            "{2 copy gsave T 0.6 dup scale 0 0 M cflagu grestore %.1f add}repeat pop pop}!\n",
            -grace_dx, curved_gap * 0.6f);
  // The sign of len picks gd or gu and leaves a direction of -1 or 1 on the stack. Multiplying by
  // it puts the first flag at the stem's end and moves later ones towards the head in both cases,
  // so one loop serves both. The three final pops remove the direction and the position.
  ps_append(out,
            "/sgs{dup 0 lt{neg dup gd -1 x %.1f add}{dup gu 1 x %.1f add}ifelse"
            " 2 index 2 index mul y add 4 -1 roll pop 4 -1 roll"
            "{2 copy gsave T 0.6 dup scale 0 0 M 2 index sflag grestore"
            " 2 index %.1f mul sub}repeat pop pop pop}!\n",
            -grace_dx, grace_dx, flag_gap * 0.6f);
}

// Field scanner for score-file words, in the manner of sscanf but without
// silent overflow. The format holds literal characters, "%d" (optionally signed
// int), "%u" (unsigned digits) and "%*d"/"%*u" (read and not stored); a blank
// skips white space. Values are counted from the left; scanning stops at the
// first mismatch and trailing text is ignored.
#pragma once

struct ScanResult {
  int count = 0;          // values stored
  bool overflow = false;  // a number did not fit an int; scanning stopped there
};

ScanResult scan_fields(const char* text, const char* fmt, int* vals, int max_vals);

// Decimal number at the start of text (optional sign), clamped to the int range;
// 0 when text does not begin with a number.
int leading_int(const char* text);

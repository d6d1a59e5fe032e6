// Small integer helpers used by all programs.
#pragma once

inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }
// hi is tested first, so with lo > hi the result is hi or lo.
inline int minmax(int lo, int value, int hi) { return value >= hi ? hi : value < lo ? lo : value; }

const char* find_char(const char* text, char c);
// The four bytes of a multi-character tag as text, leading zero bytes dropped.
// Returns a static buffer that the next call overwrites.
const char* tag2str(int tag);

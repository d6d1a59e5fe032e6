/*
 * Passes result texts to an optional display hook and turns a measure length into a time
 * signature.
 */
#include "midifiles/file_hooks.h"

#include <numeric>

FileHooks file_hooks;

void show_result(const char* text) {
  if (file_hooks.show_label) file_hooks.show_label(text);
}

MeterFraction meter_fraction(int meter, int nupq) {
  if (meter < 1 || nupq < 1) return {1, 4};
  if (meter % nupq == 0) return {meter / nupq, 4};
  int g = std::gcd(meter, 4 * nupq);
  return {meter / g, 4 * nupq / g};
}

/*
 * Looks up colour words by exact, case-sensitive comparison; the index in the table is the colour
 * number, so the order of the names matters.
 */
#include "score/colour_name.h"

#include <cstring>

#include "score/msg.h"

const char* const colour_names[nr_colours] = {"black", "red", "blue", "green", "purple", "brown"};

int name2col(const char* word, bool* found) {
  for (int i = 0; i < nr_colours; ++i) {
    if (word && std::strcmp(word, colour_names[i]) == 0) {
      if (found) *found = true;
      return i;
    }
  }
  // A null word also ends here, as unknown.
  if (found)
    *found = false;
  else
    report("unknown color %s", word ? word : "");
  return note_colour::black;
}

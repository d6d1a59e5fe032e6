/*
 * Formats the info panel's lines and lays out the score display's bars from summaries of the
 * frames around the selected one. Both walk their window in frame order and leave out frames that
 * do not exist, so at either end of a recording the rest closes up.
 */
#include "tonescan/info_text.h"

#include <cstdio>
#include <cstring>

void info_text(int frame, int score_time, int max_peak, const FrameSummary (&near)[5],
               InfoText& out) {
  snprintf(out.line[0], sizeof out.line[0], "fft-sample %d", frame);
  snprintf(out.line[1], sizeof out.line[1], "measure %d", score_time / 8);
  snprintf(out.line[2], sizeof out.line[2], "midi-numbers:");
  char* p = out.line[3];
  size_t room = sizeof out.line[3];
  p[0] = 0;
  for (int k = 0; k < 5; ++k) {
    const FrameSummary& f = near[k];
    if (!f.exists) continue;
    char value[16];
    if (f.quiet)
      snprintf(value, sizeof value, "-");
    else if (f.midi <= 0)
      snprintf(value, sizeof value, "?");
    else
      snprintf(value, sizeof value, "%d", f.midi);
    size_t used = strlen(out.line[3]);
    // The separator depends on text already present: with the first two frames missing the line
    // starts "[60] 62" without a blank.
    snprintf(p + used, room - used, k == 2 ? "%s[%s]" : "%s%s", used ? " " : "", value);
  }
  snprintf(out.line[4], sizeof out.line[4], "max peak %d", max_peak);
}

int score_display_items(const FrameSummary (&window)[score_display_slots],
                        ScoreDisplayItem (&items)[2 * score_display_slots]) {
  int count = 0, x = 0;
  for (int k = 0; k < score_display_slots; ++k) {
    const FrameSummary& f = window[k];
    if (!f.exists) continue;
    if (k == score_display_reach)
      items[count++] = {ScoreDisplayItem::selected, {x, 0, 5, score_display_height}};
    // Midi 60 lies 90 pixels above score_display_height, and a step of one midi number is 3
    // pixels.
    if (f.midi > 0)
      items[count++] = {ScoreDisplayItem::note, {x, score_display_height - 3 * f.midi + 90, 5, 3}};
    else if (!f.quiet)
      items[count++] = {ScoreDisplayItem::no_pitch, {x, 120, 5, 1}};
    x += 5;
  }
  return count;
}

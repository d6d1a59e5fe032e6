// Hand-built note lists for the writers.
#pragma once

#include <memory>
#include <vector>

#include "sound/note_bufs.h"

// One note-list event as a test writes it.
struct EvRow {
  int voice;
  int cat;
  int colour, group;
  int start, dur;  // columns
  int line = 27, sign = 0;
  int key = 60, instr = 5, velocity = 100;
};

// Note lists of the rows, one event each, every voice ended by an eSleep.
std::unique_ptr<NoteBufs> make_bufs(std::initializer_list<EvRow> rows);
std::unique_ptr<NoteBufs> make_bufs(const std::vector<EvRow>& rows);

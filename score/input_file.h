// Opening a file to read. Only a regular file is opened: a pipe, device,
// socket or folder is refused before it is opened, so that no reader waits
// for a writer that never comes or reads a stream that never ends.
#pragma once

#include <cstdio>

enum class InputOpen {
  opened,
  cannot_open,  // missing or not readable; errno tells why
  not_regular,
};

// The message for a refused path (one %s, the path).
constexpr const char* not_regular_fmt = "'%s' is not a regular file: not read";

// Opens path to read ("rb"), without a message; how, when given, tells what happened.
FILE* open_input_quiet(const char* path, InputOpen* how = nullptr);

// The same with the message: not_regular_fmt for a refused path, missing_fmt
// (one %s, the path; none when null) for a file that cannot be opened.
FILE* open_input(const char* path, const char* missing_fmt);

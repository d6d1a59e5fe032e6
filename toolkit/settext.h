// Fills the small value texts that slider callbacks hand back (20 characters,
// allocated on first use).
#pragma once

constexpr int set_text_len = 20;

void set_text(char** txt, const char* fmt, int a, int b);
void set_text(char** txt, const char* fmt, int a);
// The number as "%f"-like text with trailing zeros (and a bare '.') removed.
void set_text(char** txt, const char* fmt, float x);
void set_text(char** txt, const char* src);
// The trimming of the float form: zeros go only after a '.'.
void trim_float_text(char* text);

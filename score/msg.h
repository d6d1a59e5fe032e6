// Message sink shared by the score code: lirn and tonescan route it to the
// Alert window, notemod to its own line printer. Messages are cut to 99 characters.
#pragma once

using MsgSink = void (*)(const char* text);

void set_msg_sink(MsgSink sink);  // null restores the default (stdout)
void report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
